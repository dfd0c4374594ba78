/*
 * Prepare writes the header into an AtomicFile beside the target. Begin commits that file into
 * place, reopens the named file for appending and notes its length. Append writes each record
 * whole; if a write fails it truncates the file back to the last whole record, and otherwise it
 * syncs the data. Close discards any preparation that was never committed and closes the
 * descriptor.
 */
#include "tools/recorder/record_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool RecordWriter::Prepare(const std::filesystem::path& File, std::string_view Header) {
    Close();
    file_ = File;
    if (start_.Create(File) && start_.Write(Header)) return true;
    start_.Discard();
    return false;
}

bool RecordWriter::Begin() {
    if (!start_.IsOpen() || !start_.Commit()) return false;
    fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0) {
        // size_ starts at the committed header's length, so a failed first record is cut back to
        // the header alone.
        size_ = st.st_size;
        return true;
    }
    Close();
    return false;
}

bool RecordWriter::Append(std::string_view Record) {
    if (fd_ < 0) return false;
    std::string_view rest = Record;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A record cut short would spoil the file for reading: it goes.
            while (::ftruncate(fd_, size_) != 0 && errno == EINTR) {
            }
            return false;
        }
        rest.remove_prefix(static_cast<size_t>(n));
    }
    size_ += static_cast<off_t>(Record.size());
    return ::fdatasync(fd_) == 0;
}

void RecordWriter::Close() {
    start_.Discard();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}
