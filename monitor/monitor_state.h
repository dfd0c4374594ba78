#pragma once
// The parameter monitor's module state: the request engine, the four device
// slots, the poll scheduler, and the request flags through which the other
// windows (parameter edits, password, upload and download, ramp/soak and
// menu editors) use the engine. One instance, owned by the application and
// handed by reference; everything here lives on the user-interface thread.
//
// The other windows only fill a pending request and return: the scheduler
// serves it ahead of polling, one request at a time.
#include <array>
#include <cstdint>
#include <string>

#include "monitor/monitor_constants.h"
#include "monitor/parameter_mirror.h"
#include "monitor/trend_state.h"

template <class T>
using PerSlot = std::array<T, SlotCount>;

// What the request in flight was sent for: its answer is taken as that, and
// a late answer to something else never is.
enum class RequestKind : uint8_t {
    None,
    Poll,        // a poll stage
    Unlock,      // the unlock write
    Write,       // the pending single write
    Upload,      // one read of the parameter upload
    RampRead,    // one read of the ramp/soak programs
    MenuSelect,  // menu transfer: the item selection write
    MenuLevel,   // menu transfer: the level read
    MenuHide,    // menu transfer: the hide read
    MenuWrite,   // menu write-all: one hide or level word
};

struct MonitorState {
    // ---- Request engine ----
    std::array<uint8_t, TxBufSize> TxBuf{};  // the request frame being sent
    int TxCount = 0;                          // its length
    std::array<uint8_t, RxBufSize> MonitorRxBuf{};
    int MonitorRxCount = 0;
    uint8_t LastRxChar = 0;
    int RequestReplyLength = 0;
    int MonitorReplyTicks = ReplyTicksAscii;
    uint16_t ReplyTimerHandle = 0;
    bool RequestOutstanding = false;
    bool CloseDeferred = false;
    bool RtuExtensionUsed = false;
    // The words of the last poll answer, each high byte first on the line.
    std::array<uint32_t, RxWordsSize> RxWords{};
    int CommErrorCode = 0;
    // Exchanges in a row of each slot that brought no sound answer (time-out,
    // bad format or checksum, another station's or another function's
    // answer): the fourth stops the slot as one that does not answer.
    // Counted apart for each slot, so that the others answering in between
    // clear nothing.
    PerSlot<int> NoAnswerRun{};
    // The poll stages (bit n: stage n) each slot's controller has refused
    // since it last took a request: a stage refused again means it has
    // refused every read of a whole round.
    PerSlot<uint64_t> RefusedStages{};
    PerSlot<uint32_t> ExecCount{};
    PerSlot<uint32_t> ErrorCount{};
    // Characters of the reply that came after MonitorRxBuf was full: the
    // reply is dropped as a format error at its time-out.
    int RxDiscardCount = 0;
    // The request in flight: what for, and the slot charged with its errors.
    RequestKind SentKind = RequestKind::None;
    uint16_t AddressedSlot = NoSlot;

    // ---- Device slots ----
    PerSlot<bool> SlotRunning{};
    PerSlot<bool> SlotNeedsIdent{};
    PerSlot<uint16_t> SlotAddress{1, 1, 1, 1};
    PerSlot<uint8_t> ModelLetter{ModelUnknown, ModelUnknown, ModelUnknown, ModelUnknown};
    PerSlot<uint16_t> FirmwareVersion{};
    // Decimals of value texts: 0-3, 255 = tenths shown rounded.
    PerSlot<uint16_t> DecimalPoint{};
    // Model 'C' holds no decimal point: the user picked the slot's in the
    // window, and it stays while that controller is in the slot.
    PerSlot<bool> DecimalPointChosen{};
    // Model 'C': bits 3-6 and bits 0-2 of the security word.
    PerSlot<int> SecurityState{};
    PerSlot<int> SecurityKeys{};
    PerSlot<uint16_t> ProgramFlag{};
    PerSlot<uint16_t> OutputMode{};
    // 255: unknown, the next status answer redraws.
    PerSlot<uint8_t> StatusByte{255, 255, 255, 255};
    PerSlot<uint16_t> EditAllowed{255, 255, 255, 255};

    // ---- Live values of each slot (raw register words) ----
    PerSlot<uint16_t> SlotPV{};
    PerSlot<uint16_t> SlotSV{};
    PerSlot<uint16_t> Out1Level{};  // gauges, 0-1000
    PerSlot<uint16_t> Out2Level{};
    PerSlot<uint16_t> SensorStatus{};  // a PV word of 0x80nn: the input's state
    PerSlot<uint16_t> Out1Type{};      // model 'C' output types
    PerSlot<uint16_t> Out2Type{};
    PerSlot<uint16_t> InputValue{};
    PerSlot<uint16_t> ColdJunction{};
    PerSlot<uint16_t> ColdJunctionMv{};
    PerSlot<uint16_t> ProgramSV{};
    // When one changes on the selected slot its page is read again.
    PerSlot<uint16_t> ParamChangeWord{};
    PerSlot<uint16_t> ParamChangeWord2{};
    PerSlot<uint16_t> CT1Value{};
    PerSlot<uint16_t> CT2Value{};
    PerSlot<uint16_t> RemoteValue{};

    // ---- The parameter page's values of each slot ----
    PerSlot<uint16_t> Output1Select{};  // model 'C' output assignments
    PerSlot<uint16_t> Output2Select{};
    PerSlot<uint16_t> RunStopState{};
    PerSlot<uint16_t> ComWriteState{};
    PerSlot<uint16_t> OutputPercent1{};  // as read: tenths ('A': whole percent)
    PerSlot<uint16_t> OutputPercent2{};
    PerSlot<uint32_t> SlotSetValue{};
    // Auto-tuning runs: bit 7 of the status byte.
    PerSlot<uint16_t> AutoTuneState{};
    // Model 'G'.
    PerSlot<uint32_t> ModelGOptions{};
    // The option word (0x471F) and the remote input's type (0x1105), as the
    // slot's page last read them: they decide its own row's gauge and text.
    PerSlot<uint16_t> OptionWord{};
    PerSlot<uint16_t> RemoteType{};
    PerSlot<std::array<uint16_t, 3>> EventMode{};
    // Output 1 high and low, output 2 high and low limits.
    PerSlot<std::array<uint16_t, 4>> OutputLimit{};
    // The set value of PID sets 0-5 and AUTO.
    PerSlot<std::array<uint16_t, PidSetCount>> PidSetValues{};
    ParameterMirror Mirror;
    // Model 'C': the key states shown in Pass1-Pass3 (0 "Disable", 1 "Enable").
    std::array<uint8_t, 3> KeyStateShown{};
    // A key list is open, or the password dialog asks for its change: the
    // level and key lists keep the user's choice, not the controller's.
    bool KeyChoiceHeld = false;
    // Model 'C': the level the user picked in SLevel, which the next
    // security check asks the controller for; -1 none. A level the
    // controller comes to by itself is only shown.
    int SecurityLevelPicked = -1;
    // The option word for which HeatCoolX was last adjusted.
    uint16_t OptionWordSeen = 0;
    // The alarm 3 group is offered.
    bool Alarm3Shown = false;

    // ---- The PV trend ----
    TrendState Trend;

    // ---- Poll scheduler ----
    // The slots running: set from SlotRunning wherever a slot starts or stops.
    uint16_t RunningCount = 0;
    uint16_t PollStage = 0;
    uint16_t PolledSlot = 0;
    uint16_t SelectedSlot = NoSlot;
    uint16_t StationAddress = 0;
    bool ReidentifySelected = false;
    bool RefreshPage = true;
    bool ServiceMode = false;
    bool AdjustShown = false;
    bool ParaPanelShown = false;
    bool Unlocked = false;
    bool UnlockPending = false;

    // ---- Request flags ----
    // The pending single write (parameter edits, keys, download and
    // ramp/soak steps, menu combos).
    int WriteRegister = 0;
    int WriteValue = 0;
    bool WritePending = false;
    // The pending write carries a password for a security register: a model
    // 'C' takes it as done whatever its echo holds.
    bool SecurityWrite = false;
    // The security register a password is for; the password dialog takes it
    // when it opens, and its close turns it into the pending write.
    int PasswordRegister = 0;
    bool UploadRequest = false;
    bool UploadActive = false;
    int UploadIndex = 0;
    int UploadRegister = 0;  // the next register the upload reads
    bool DownloadActive = false;
    int DownloadStep = 0;  // the download's step
    bool BroadcastActive = false;
    bool RampReadRequest = false;
    bool RampReadActive = false;
    int RampReadIndex = 0;
    int RampReadRegister = 0;  // the next register the program read reads
    bool RampWriteRequest = false;
    int32_t RampWriteStep = 0;
    bool MenuLoadRequest = false;
    bool MenuReadAllRequest = false;
    int MenuReadIndex = 0;
    bool MenuWriteAllRequest = false;
    int MenuWriteIndex = 0;
    int MenuItemNumber = 0;  // the menu item being transferred (101-126, 201-235, 301-332)
    bool MenuStepSent = false;
    bool MenuSelectDone = false;
    bool MenuLevelDone = false;
    bool MenuHideDone = false;
    bool MenuLevelPhase = false;

    // ---- What the transfers fill ----
    std::array<uint8_t, ParameterBufferSize> ParameterBuffer{};
    std::string BufferVersionText = "RUR V1.00";
    bool FileNameKnown = false;
    // The monitor's own parameter file: the full path last chosen in SAVE
    // AS, whose extension gives the format SAVE writes. Opening a file
    // leaves it alone.
    std::string DataFileName;
    // The station the buffer was uploaded from, which a package names; 0
    // for a buffer opened from a file (the selected slot's is taken then).
    uint16_t BufferStation = 0;
    std::array<uint8_t, RampRawBufferSize> RampRawBuffer{};
    std::array<int, MenuItemCount> MenuLevelTable{};
    std::array<int, MenuItemCount> MenuHideTable{};
};

inline bool IsSlot(int Slot) { return Slot >= 0 && Slot < SlotCount; }

// The model letter of a slot; ModelUnknown for none (255).
inline uint8_t ModelOf(const MonitorState& S, int Slot) { return IsSlot(Slot) ? S.ModelLetter[Slot] : ModelUnknown; }

inline bool SlotRuns(const MonitorState& S, int Slot) { return IsSlot(Slot) && S.SlotRunning[Slot]; }

// A controller that comes to a slot (started, or another address) takes
// nothing from the one that was there before it: every value read from a
// controller goes back to what it is before the first read. The model
// letter stays until the identification, which comes first.
inline void ForgetController(MonitorState& S, int Slot) {
    if (!IsSlot(Slot)) return;
    static const MonitorState fresh;
    auto reset = [&](auto MonitorState::*Field) { (S.*Field)[Slot] = (fresh.*Field)[Slot]; };
    reset(&MonitorState::RefusedStages);
    reset(&MonitorState::FirmwareVersion);
    reset(&MonitorState::DecimalPoint);
    reset(&MonitorState::DecimalPointChosen);
    reset(&MonitorState::SecurityState);
    reset(&MonitorState::SecurityKeys);
    reset(&MonitorState::ProgramFlag);
    reset(&MonitorState::OutputMode);
    reset(&MonitorState::StatusByte);
    reset(&MonitorState::EditAllowed);
    reset(&MonitorState::SlotPV);
    reset(&MonitorState::SlotSV);
    reset(&MonitorState::Out1Level);
    reset(&MonitorState::Out2Level);
    reset(&MonitorState::SensorStatus);
    reset(&MonitorState::Out1Type);
    reset(&MonitorState::Out2Type);
    reset(&MonitorState::InputValue);
    reset(&MonitorState::ColdJunction);
    reset(&MonitorState::ColdJunctionMv);
    reset(&MonitorState::ProgramSV);
    reset(&MonitorState::ParamChangeWord);
    reset(&MonitorState::ParamChangeWord2);
    reset(&MonitorState::CT1Value);
    reset(&MonitorState::CT2Value);
    reset(&MonitorState::RemoteValue);
    reset(&MonitorState::Output1Select);
    reset(&MonitorState::Output2Select);
    reset(&MonitorState::RunStopState);
    reset(&MonitorState::ComWriteState);
    reset(&MonitorState::OutputPercent1);
    reset(&MonitorState::OutputPercent2);
    reset(&MonitorState::SlotSetValue);
    reset(&MonitorState::AutoTuneState);
    reset(&MonitorState::ModelGOptions);
    reset(&MonitorState::OptionWord);
    reset(&MonitorState::RemoteType);
    reset(&MonitorState::EventMode);
    reset(&MonitorState::OutputLimit);
    reset(&MonitorState::PidSetValues);
}

// A transfer with the selected controller runs or waits to start: they
// share the engine's cursors, so one goes at a time.
inline bool TransferRunning(const MonitorState& S) {
    return S.UploadRequest || S.UploadActive || S.DownloadActive || S.BroadcastActive || S.RampReadRequest ||
           S.RampReadActive || S.RampWriteRequest || S.MenuLoadRequest || S.MenuReadAllRequest ||
           S.MenuWriteAllRequest;
}

// The number of slots running, which RunningCount always holds.
inline uint16_t CountRunning(const MonitorState& S) {
    uint16_t n = 0;
    for (bool running : S.SlotRunning) n += running ? 1 : 0;
    return n;
}

// The selected controller takes parameter writes over the line: a model 'C'
// says so in its communication-write register, read with its page (it has
// no polled word for it); the others in the word the monitor polls.
inline bool WriteGateOpen(const MonitorState& S) {
    if (!IsSlot(S.SelectedSlot)) return false;
    const int slot = S.SelectedSlot;
    return S.ModelLetter[slot] == ModelC ? S.ComWriteState[slot] == 1 : S.EditAllowed[slot] == 1;
}

// A model 'C' slot below security state 4.
inline bool LockedC(const MonitorState& S, int Slot) {
    return ModelOf(S, Slot) == ModelC && S.SecurityState[Slot] < SecurityUnlockedState;
}

// Model 'C''s decimal point as it starts for a controller in the slot: one
// decimal, until the user picks another.
inline void StartDecimalPointC(MonitorState& S, int Slot) {
    if (IsSlot(Slot) && !S.DecimalPointChosen[Slot]) S.DecimalPoint[Slot] = 1;
}

// Model 'C''s security word (0x4751): its state and keys. Whether it takes
// communication writes was read under the lock it had: once the lock
// changes that is not known until its page is read again.
inline void TakeSecurityWord(MonitorState& S, int Slot, uint32_t Word) {
    if (!IsSlot(Slot)) return;
    const int state = static_cast<int>(Word >> 3 & 15);
    if (state != S.SecurityState[Slot]) {
        S.ComWriteState[Slot] = 0;
        if (Slot == S.SelectedSlot) S.RefreshPage = true;
    }
    S.SecurityState[Slot] = state;
    S.SecurityKeys[Slot] = static_cast<int>(Word & 7);
}
