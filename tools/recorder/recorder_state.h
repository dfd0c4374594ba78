#pragma once
// The recorder's module state: it outlives the window and is seen again
// when the window is next opened. One instance, owned by the application.
#include <array>
#include <cstdint>
#include <filesystem>

#include <QColor>

#include "app/trend_scale.h"
#include "tools/tools_constants.h"

// The time of day of one sample: hour, minute, second, millisecond low byte.
struct SampleTime4 {
    uint8_t Hour = 0;
    uint8_t Minute = 0;
    uint8_t Second = 0;
    uint8_t Milli = 0;
    bool operator==(const SampleTime4&) const = default;
};

// Replay: playing, paused, stopped.
enum class PlayState { Playing, Paused, Stopped };

// A window of consecutive records of the replay file: record n is at n - RecCacheStart.
struct ReplayCache {
    static constexpr int Capacity = 4096;
    std::array<std::array<int, Capacity>, RecDevices> Values{};
    std::array<SampleTime4, Capacity> Times{};
    int RecCacheStart = 0;
    int RecCacheEnd = 0;
};

struct RecorderState {
    RecorderState() {
        RecAddress[RecEnd] = 1;
        RecDroppedAt.fill(-1);
        RecShown.fill(true);
    }

    bool RecRecording = false;
    std::array<uint8_t, RecDevices + 1> RecAddress{};
    int RecDeviceIndex = 0;
    std::array<int, RecDevices> RecFailCount{};
    // The sample at which each device was dropped; -1 while it is recorded.
    std::array<int, RecDevices> RecDroppedAt{};
    // The record of the sweep being gathered: ten words, then the time and 'Z'.
    std::array<uint8_t, 25> RecordBuffer{};
    int RecSampleCount = 0;
    // The newest sample is being plotted and stored.
    bool RecInSweep = false;
    // The code of the last exchange: 0 good, 1-4 and 11-14 the device's
    // exception, 15 time-out, 30 no match, 32 checksum, 33 device fail.
    int RecorderErrorCode = 0;

    // The window's address boxes and sample time (seconds, 0 for half a
    // second), kept while it is closed.
    std::array<uint8_t, RecDevices> RecBoxAddress{};
    int RecSampleTime = 1;

    // Save: the file chosen, the Save button down with a name accepted, the
    // file open for writing, and created by a recording since it was chosen.
    std::filesystem::path RecFilePath;
    bool RecSaveOn = false;
    bool RecFileOpen = false;
    bool RecFileWritten = false;

    // Per device, the samples in tenths by plot column, and their running range.
    std::array<std::array<int, RecRingColumns>, RecDevices> RecRing{};
    std::array<SampleTime4, RecRingColumns> RecTimeRing{};
    std::array<int, RecDevices> TrendMax{};
    std::array<int, RecDevices> TrendMin{};
    // Sample columns in the plot, the modulus of every ring index.
    int TrendWidth = 720;

    // The chart: traces shown, some device with an address shown, each
    // trace's last point, the column drawn next, the scale mode and range,
    // the scale, the colours.
    std::array<bool, RecDevices> RecShown{};
    bool TrendShown = false;
    std::array<int, RecDevices> RecLastY{};
    int TrendColumn = 0;
    bool RecAutoScale = true;
    int RecScaleMax = 0;
    int RecScaleMin = 0;
    TrendScale Scale;
    QColor RecBackColor{Qt::white};
    QColor RecForeColor{Qt::black};

    // Replay: the file, its records and those held, the next to show.
    std::filesystem::path RecReplayPath;
    int RecTotal = 0;
    ReplayCache Cache;
    PlayState RecPlayState = PlayState::Stopped;
    // The replay step of the timer is active (also while paused).
    bool RecPlaying = false;
    // A jump to the record number shown is due.
    bool TrendRedrawFlag = false;
};
