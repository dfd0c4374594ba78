#pragma once
// The selected slot's parameters as last read by its page, one 16-bit value
// per parameter, by meaning: model 'A' reads some of them from other
// registers than models 'B', 'C' and 'G' (named here). The page decoders
// fill it; the writes, the download and the ramp/soak editor read it.
//
// It holds one controller's values only: a selection change starts it
// afresh, and nothing is built from it until that controller's page has
// been read whole.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "monitor/edit_values.h"
#include "monitor/monitor_constants.h"

struct ParameterMirror {
    // The slot whose page the values are from; NoSlot before any is read.
    uint16_t Slot = NoSlot;
    // A whole page pass of that slot has been read.
    bool Complete = false;
    // Stage 15.
    uint16_t LockCode = 0;                    // 0x471E ('A': from 0x4731)
    std::array<uint16_t, 3> AlarmMode{};      // 0x4720-0x4722 ('A': 0x4715, 0x4716)
    uint16_t Unit = 0;                        // 0x4724 ('A': 0x4717)
    uint16_t DecimalPoint = 0;                // 0x4725
    // Stages 16-18.
    uint16_t InputType = 0;       // 0x4718 ('A': 0x4710)
    uint16_t ControlMethod = 0;   // 0x4719 ('A': 0x4711)
    uint16_t ControlPeriod1 = 0;  // 0x471B ('A': 0x4712)
    uint16_t PvOffset = 0;        // 0x471D ('A': 0x4714)
    uint16_t PdOffset = 0;        // 0x4710 ('A': 0x4713, whole units)
    uint16_t Hysteresis1 = 0;     // 0x4713 ('A': 0x470B)
    uint16_t TuneOutHigh = 0;     // 0x4715 ('A': 0x470C)
    uint16_t TuneOutLow = 0;      // 0x4716 ('A': 0x470D)
    uint16_t ExecBits = 0;        // 0x4717, model 'G'
    uint16_t Pb = 0;              // 0x470C ('A': 0x4708)
    uint16_t Ti = 0;              // 0x470D ('A': 0x4709)
    uint16_t Td = 0;              // 0x470E ('A': 0x470A)
    uint16_t IOffset = 0;         // 0x470F ('A': 0x470E, whole units)
    uint16_t Alarm2High = 0;      // 0x4708
    uint16_t Alarm2Low = 0;       // 0x4709
    // Model 'G' extension pages.
    std::array<uint8_t, 3> AlarmOptionBits{};  // low bytes of 0x1108-0x110A
    std::array<uint16_t, 3> AlarmDelay{};      // 0x110B-0x110D
    std::array<uint16_t, 6> OutputTuning{};    // 0x1116-0x111B
    uint16_t SvControl = 0;                    // 0x1120
    uint16_t RemoteOffset = 0;                 // 0x1121
    uint16_t RemoteGain = 0;                   // 0x1122
    uint16_t FuzzyGain = 0;                    // 0x1127
    uint16_t PvGain = 0;                       // 0x1100
    uint16_t PvFilterRange = 0;                // 0x1101
    uint16_t PvFilter = 0;                     // 0x1102
    uint16_t OutputInverse = 0;                // 0x1103
    uint16_t SvSlope = 0;                      // 0x1104
    uint16_t TuneMode = 0;                     // 0x1106
    uint16_t PidSet = 0;                       // 0x4756
    uint16_t FuzzyDeadband = 0;                // 0x1128
    std::array<uint16_t, 2> CtRange{};         // 0x112C, 0x112D as 0 or 1
    uint16_t RemoteHigh = 0;                   // 0x112E
    uint16_t RemoteLow = 0;                    // 0x112F
    uint16_t RampStartStep = 0;                // 0x4760
    uint16_t RampStartPattern = 0;             // 0x4767
    uint16_t WaitValue = 0;                    // 0x1112
    uint16_t WaitTime = 0;                     // 0x1113
    uint16_t StartSlope = 0;                   // 0x1114
    // What the page shows in its numeric edits, by the edit's name.
    std::map<std::string, EditValue, std::less<>> Edits;
};
