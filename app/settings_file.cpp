#include "app/settings_file.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "app/atomic_file.h"

namespace {
// Longer than any number the file can hold with blanks around it.
constexpr size_t kMostRead = 64;
constexpr char kBlanks[] = " \t\r\n";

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

std::optional<int32_t> ParseWord(std::string_view Text) {
    const size_t first = Text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return std::nullopt;
    Text = Text.substr(first, Text.find_last_not_of(kBlanks) - first + 1);
    if (Text.starts_with('+')) Text.remove_prefix(1);
    int32_t value = 0;
    const char* end = Text.data() + Text.size();
    const auto [stop, error] = std::from_chars(Text.data(), end, value);
    if (Text.empty() || Text.front() == '-' || error != std::errc() || stop != end) return std::nullopt;
    return value;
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

std::optional<int32_t> ReadSettingsFile(const std::filesystem::path& Dir) {
    const std::filesystem::path file = Dir / SettingsFileName;
    // Looked at before it is opened: opening a FIFO or a device could wait
    // or act on the device.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    Fd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string text(kMostRead + 1, '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd.Get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got > kMostRead) return std::nullopt;
    text.resize(got);
    return ParseWord(text);
}

bool WriteSettingsFile(const std::filesystem::path& Dir, int32_t Code) {
    const std::filesystem::path target = Dir / SettingsFileName;
    if (WriteProtected(target)) return false;
    AtomicFile file;
    return file.Create(target) && file.Write(std::to_string(Code)) && file.Commit();
}
