#pragma once
// One sweep of the recorder over its devices, on its module state: which
// device comes next, the rings of samples with their running range, and
// the record of the sweep. No widgets.
#include <cstdint>

#include "tools/recorder/recorder_state.h"

// The first device after From (-1: from the start) with an address;
// RecEnd when none is left.
int NextUsedDevice(const RecorderState& S, int From);
inline int FirstUsedDevice(const RecorderState& S) { return NextUsedDevice(S, -1); }

// Keeps Value (tenths) of Device at the column of RecSampleCount, and its
// running range: set at sample 0, widened after, and recomputed for all
// devices over the whole ring every 60th sample once the ring has wrapped,
// so that values that scrolled out are forgotten.
void StoreSample(RecorderState& S, int Device, int Value);

// The device's word in the sweep's record, high byte first.
void PutRecordWord(RecorderState& S, int Device, uint16_t Word);

// Counts a failure of device Index; true when that was its third, in which
// case it is dropped: its address is 0, it is marked dropped at this
// sample, and its word is the dropped marker.
bool CountFailure(RecorderState& S, int Index);

// The sweep's time in its record (bytes 20-24) and in the time ring, and
// the marker word of every dropped device.
void StampSweep(RecorderState& S, SampleTime4 Time);

// A new recording: failure counts cleared and no device dropped.
void ClearFailures(RecorderState& S);
