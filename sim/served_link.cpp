#include "sim/served_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {
// Where pseudo-terminals live, as the line names them.
constexpr char PtyFolder[] = "/dev/pts/";

// What the symbolic link at Path points at; nothing when Path is no link.
std::optional<std::string> LinkTarget(const std::string& Path) {
    struct stat st{};
    if (lstat(Path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
    std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
    const ssize_t n = readlink(Path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<size_t>(n));
    return target;
}

// A link an earlier run left: to a pseudo-terminal that no longer exists.
bool LeftBehind(const std::string& Target) {
    struct stat st{};
    return Target.rfind(PtyFolder, 0) == 0 && stat(Target.c_str(), &st) != 0 && errno == ENOENT;
}

std::runtime_error Refusal(const std::string& Path, const std::string& Why) {
    return std::runtime_error("cannot link " + Path + ": " + Why);
}
}  // namespace

ServedLink::ServedLink(std::string Path, std::string Target) : path_(std::move(Path)), target_(std::move(Target)) {
    struct stat st{};
    if (lstat(path_.c_str(), &st) == 0) {
        const std::optional<std::string> old = LinkTarget(path_);
        if (!old) throw Refusal(path_, "something other than a symbolic link is there");
        if (!LeftBehind(*old)) throw Refusal(path_, "it already points at " + *old + ", which is still there");
        if (unlink(path_.c_str()) != 0) throw Refusal(path_, std::strerror(errno));
    }
    if (symlink(target_.c_str(), path_.c_str()) != 0) throw Refusal(path_, std::strerror(errno));
}

ServedLink::~ServedLink() {
    if (LinkTarget(path_) == target_) unlink(path_.c_str());
}
