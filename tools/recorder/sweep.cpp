/*
 * Keeps the recorder's per-sweep bookkeeping on RecorderState: the order of devices through
 * RecAddress, the plot rings indexed by RecSampleCount modulo TrendWidth, and the 25-byte record
 * of the sweep (ten big-endian words, four time bytes, then 'Z'). StoreSample and StampSweep
 * derive the same column from RecSampleCount, so a sweep's samples and its time share one column
 * only while that count is unchanged. CountFailure drops a device by zeroing its address, which
 * NextUsedDevice then skips.
 */
#include "tools/recorder/sweep.h"

#include <algorithm>

namespace {
constexpr int kRescanEvery = 60;
// Byte 20: the time follows the ten two-byte words.
constexpr size_t kTimeAt = 2 * RecDevices;
constexpr uint8_t kRecordEnd = 'Z';

// For example, with TrendWidth 720, sample 725 goes to column 5.
int Column(const RecorderState& S) { return S.RecSampleCount % S.TrendWidth; }
}  // namespace

int NextUsedDevice(const RecorderState& S, int From) {
    int i = From + 1;
    while (i < RecEnd && S.RecAddress[static_cast<size_t>(i)] == 0) ++i;
    // Clamps a From at or past RecEnd: From = RecEnd gives i = 11, the loop does not run, and
    // RecEnd is returned.
    return std::min(i, RecEnd);
}

void StoreSample(RecorderState& S, int Device, int Value) {
    const auto d = static_cast<size_t>(Device);
    S.RecRing[d][static_cast<size_t>(Column(S))] = Value;
    // Sample 0 resets only this device's range to its first value.
    if (S.RecSampleCount == 0) {
        S.TrendMax[d] = S.TrendMin[d] = Value;
    } else if (S.RecSampleCount >= S.TrendWidth && S.RecSampleCount % kRescanEvery == 0) {
        for (size_t k = 0; k < RecDevices; ++k) {
            const auto first = S.RecRing[k].begin();
            const auto [lo, hi] = std::minmax_element(first, first + S.TrendWidth);
            S.TrendMin[k] = *lo;
            S.TrendMax[k] = *hi;
        }
    } else {
        S.TrendMax[d] = std::max(S.TrendMax[d], Value);
        S.TrendMin[d] = std::min(S.TrendMin[d], Value);
    }
}

void PutRecordWord(RecorderState& S, int Device, uint16_t Word) {
    // Device d's word is at bytes 2d and 2d+1.
    S.RecordBuffer[static_cast<size_t>(2 * Device)] = static_cast<uint8_t>(Word >> 8);
    S.RecordBuffer[static_cast<size_t>(2 * Device + 1)] = static_cast<uint8_t>(Word & 0xFF);
}

bool CountFailure(RecorderState& S, int Index) {
    const auto i = static_cast<size_t>(Index);
    // The count is raised first, so the third failure reaches RecMostFailures.
    if (++S.RecFailCount[i] < RecMostFailures) return false;
    S.RecFailCount[i] = 0;
    S.RecAddress[i] = 0;
    S.RecDroppedAt[i] = S.RecSampleCount;
    PutRecordWord(S, Index, RecDroppedWord);
    return true;
}

void StampSweep(RecorderState& S, SampleTime4 Time) {
    auto& r = S.RecordBuffer;
    r[kTimeAt] = Time.Hour;
    r[kTimeAt + 1] = Time.Minute;
    r[kTimeAt + 2] = Time.Second;
    r[kTimeAt + 3] = Time.Milli;
    r[kTimeAt + 4] = kRecordEnd;
    S.RecTimeRing[static_cast<size_t>(Column(S))] = Time;
    // Rewrites the marker of every dropped device in each sweep until ClearFailures.
    for (int d = 0; d < RecDevices; ++d)
        if (S.RecDroppedAt[static_cast<size_t>(d)] != -1) PutRecordWord(S, d, RecDroppedWord);
}

void ClearFailures(RecorderState& S) {
    S.RecFailCount.fill(0);
    S.RecDroppedAt.fill(-1);
}
