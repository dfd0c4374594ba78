#pragma once
// Reading record files for replay (formats in record_format.h). Whatever
// is read goes into a temporary first; nothing changes unless all of it
// could be read. No widgets.
#include <filesystem>
#include <optional>

#include "tools/recorder/record_format.h"
#include "tools/recorder/recorder_state.h"

struct RecordFileInfo {
    std::filesystem::path Path;
    bool Csv = false;
    int Total = 0;  // records
    // The CSV header counts only when its first line has exactly 12 fields.
    std::optional<RecordHeader> Header;
};

// The file's kind, header and number of records; nothing when it cannot
// be read, is not a regular file, or is refused: a binary file shorter
// than its header, a CSV file without even a first line, or a CSV first
// line of 12 fields that are not all pairs of hex digits.
std::optional<RecordFileInfo> OpenRecordFile(const std::filesystem::path& Path);

// Records First .. First + Count - 1 (as many as there are) into Cache,
// which then holds from First. False, with Cache as it was, when they
// cannot be read or a value or time field cannot be read: a value is
// "ErrorRecord" (the dropped marker, held as 0x80A5) or tenths as the
// writer writes them, from "-3276.8" to "3276.7", and the time
// "hh:mm:ss.zzz".
bool LoadRecords(const RecordFileInfo& File, int First, int Count, ReplayCache& Cache);
