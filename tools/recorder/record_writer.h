#pragma once
// The record file, written as the recording goes. It is made with its
// header beside the chosen name, so that an older file of that name stays
// whole until the recording has really started; from then on it has the
// name, and each record is appended and flushed to the disc at once, so
// that whatever ends the program, every record written is in the file and
// the file can be replayed. No widgets.
#include <filesystem>
#include <string_view>

#include "app/atomic_file.h"

class RecordWriter {
public:
    RecordWriter() = default;
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;
    ~RecordWriter() { Close(); }

    // The file with its header, ready to take File's place; false when it
    // cannot be made (File write-protected, folder not writable, disc full).
    bool Prepare(const std::filesystem::path& File, std::string_view Header);
    // The prepared file replaces any older one and stays open for records;
    // false when it could not.
    bool Begin();
    bool IsOpen() const { return fd_ >= 0; }
    // Appends Record and flushes it; false when it could not be written
    // whole, the file then ending with the record before it.
    bool Append(std::string_view Record);
    // Closes the file with all it holds; a file prepared but never begun is
    // dropped, and an older file stays as it was.
    void Close();

private:
    std::filesystem::path file_;
    AtomicFile start_;
    int fd_ = -1;
    // The length of the file up to its last whole record.
    off_t size_ = 0;
};
