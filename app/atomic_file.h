#pragma once
// A file written whole or not at all: the bytes go into a new temporary
// file beside the target (created exclusively under a unique name, never
// through a link) and it is renamed over the target only when all went
// well. A file that is never committed leaves the target as it was and no
// temporary behind.
#include <filesystem>
#include <string_view>

// What a save does when the target's name is a symbolic link.
enum class LinkAtTarget {
    // The file the link points to is written (created when it is not
    // there), beside itself; the link stays. What a user who saves over a
    // name expects.
    WriteThrough,
    // The link itself is replaced by the new file; the file it points to is
    // left alone. For a fixed name that anyone could have planted a link at.
    Replace,
};

class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile() { Discard(); }

    // Starts the temporary for Target; false when it cannot be made, when
    // Target is there but may not be written (write-protected), and when
    // its links lead nowhere (a loop). The new file gets the permissions of
    // the file it replaces.
    bool Create(const std::filesystem::path& Target, LinkAtTarget Link = LinkAtTarget::WriteThrough);
    bool IsOpen() const { return fd_ >= 0; }
    // False when not all bytes could be written.
    bool Write(std::string_view Bytes);
    // Flushes and closes the temporary and renames it over the target;
    // false, with the temporary removed, when any step fails.
    bool Commit();
    // Drops the temporary.
    void Discard();

private:
    int fd_ = -1;
    std::filesystem::path target_;
    std::filesystem::path temp_;
};
