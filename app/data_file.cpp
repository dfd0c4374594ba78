#include "app/data_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {
constexpr int kTempTries = 32;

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

bool WriteAll(int Fd, std::span<const uint8_t> Bytes) {
    while (!Bytes.empty()) {
        const ssize_t n = ::write(Fd, Bytes.data(), Bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        Bytes = Bytes.subspan(static_cast<size_t>(n));
    }
    return true;
}

// A file that is there and says it may not be written to.
bool WriteProtected(const std::filesystem::path& File) {
    struct stat st {};
    if (::stat(File.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Without any write permission bit it is protected even for a user
    // whom the system would let write anyway.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(File.c_str(), W_OK) != 0;
}

// A new file beside Target under a unique name, opened for writing; never
// an existing file and never a link.
int CreateTemporary(const std::filesystem::path& Target, std::filesystem::path& Temp) {
    std::random_device random;
    for (int i = 0; i < kTempTries; ++i) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
        Temp = Target;
        Temp += suffix;
        const int fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}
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

bool WriteDataFile(const std::filesystem::path& Target, std::span<const uint8_t> Bytes) {
    if (WriteProtected(Target)) return false;
    std::filesystem::path temp;
    Fd fd(CreateTemporary(Target, temp));
    if (fd.Get() < 0) return false;
    const bool written = WriteAll(fd.Get(), Bytes) && ::fsync(fd.Get()) == 0;
    if (!fd.Close() || !written || ::rename(temp.c_str(), Target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}
