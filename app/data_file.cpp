#include "app/data_file.h"

#include "app/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {
// Closes the descriptor when it goes.
class Fd {
public:
    explicit Fd(int Fd) : fd_(Fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    int Get() const { return fd_; }
    bool Close() {
        if (fd_ < 0) return true;
        const bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

}  // namespace

DataFileContents ReadDataFile(const std::filesystem::path& File, size_t MostBytes) {
    DataFileContents contents;
    // Looked at before it is opened: opening a FIFO or a device could wait
    // or act on the device.
    struct stat st {};
    if (::stat(File.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return contents;
    Fd fd(::open(File.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return contents;
    // One byte more than allowed tells a file that is too long.
    std::vector<uint8_t> bytes(MostBytes + 1);
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            contents.Status = DataFileStatus::ReadFailed;
            return contents;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got > MostBytes) {
        contents.Status = DataFileStatus::TooLong;
        return contents;
    }
    bytes.resize(got);
    contents.Status = DataFileStatus::Read;
    contents.Bytes = std::move(bytes);
    return contents;
}

bool WriteDataFile(const std::filesystem::path& Target, std::span<const uint8_t> Bytes, LinkAtTarget Link) {
    AtomicFile file;
    return file.Create(Target, Link) &&
           file.Write(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size())) && file.Commit();
}
