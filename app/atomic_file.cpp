#include "app/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {
constexpr int kTempTries = 32;
// Links followed before a chain counts as a loop, as the system counts.
constexpr int kMostLinks = 40;

// The name a chain of links at File ends at (File itself when it is no
// link); it need not exist. Nothing for a loop.
std::optional<std::filesystem::path> LinkedFile(std::filesystem::path File) {
    for (int i = 0; i <= kMostLinks; ++i) {
        struct stat st {};
        if (::lstat(File.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return File;
        std::error_code error;
        const std::filesystem::path to = std::filesystem::read_symlink(File, error);
        if (error) return std::nullopt;
        File = to.is_absolute() ? to : File.parent_path() / to;
    }
    return std::nullopt;
}

// A file that is there and says it may not be written to.
bool WriteProtected(const std::filesystem::path& File) {
    struct stat st {};
    if (::stat(File.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Without any write permission bit it is protected even for a user
    // whom the system would let write anyway.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(File.c_str(), W_OK) != 0;
}
}  // namespace

bool AtomicFile::Create(const std::filesystem::path& Target, LinkAtTarget Link) {
    Discard();
    const std::optional<std::filesystem::path> linked =
        Link == LinkAtTarget::WriteThrough ? LinkedFile(Target) : std::optional(Target);
    if (!linked) return false;
    const std::filesystem::path& file = *linked;
    // The rename needs only the folder to be writable: keep a protected file's meaning.
    if (WriteProtected(file)) return false;
    // The file replaced keeps its permissions (a private file stays private).
    struct stat old {};
    const bool replaces = ::lstat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::random_device random;
    for (int i = 0; i < kTempTries; ++i) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
        std::filesystem::path temp = file;
        temp += suffix;
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST) return false;
            continue;
        }
        fd_ = fd;
        target_ = file;
        temp_ = std::move(temp);
        if (replaces && ::fchmod(fd_, old.st_mode & 0777) != 0) {
            Discard();
            return false;
        }
        return true;
    }
    return false;
}

bool AtomicFile::Write(std::string_view Bytes) {
    if (fd_ < 0) return false;
    while (!Bytes.empty()) {
        const ssize_t n = ::write(fd_, Bytes.data(), Bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        Bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool AtomicFile::Commit() {
    if (fd_ < 0) return false;
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (synced && closed && ::rename(temp_.c_str(), target_.c_str()) == 0) {
        temp_.clear();
        return true;
    }
    ::unlink(temp_.c_str());
    temp_.clear();
    return false;
}

void AtomicFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}
