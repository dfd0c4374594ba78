#pragma once
// A file written whole or not at all: the bytes go into a new temporary
// file beside the target (created exclusively under a unique name, never
// through a link) and it is renamed over the target only when all went
// well. A file that is never committed leaves the target as it was and no
// temporary behind.
#include <filesystem>
#include <string_view>

class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile() { Discard(); }

    // Starts the temporary for Target; false when it cannot be made or
    // Target is there but may not be written (write-protected).
    bool Create(const std::filesystem::path& Target);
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
