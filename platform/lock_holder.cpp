/*
 * Finds the other process holding a lock on a file: stat gives the file's device and inode, and
 * the text of /proc/locks is scanned for a line on that same file. LockHolderIn matches plain text
 * only, so any table in that format can be fed to it.
 */
#include "platform/lock_holder.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
std::string FileText(const std::string& Path) {
    std::ifstream in(Path);
    // An unreadable file gives empty text, which matches no line.
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

// A line reads "1: FLOCK  ADVISORY  WRITE 4242 00:1b:3 0 EOF", the device
// numbers in hex; a waiter's line has "->" after the number and holds nothing.
std::optional<pid_t> LockHolderIn(const std::string& Table, unsigned Major, unsigned Minor, ino_t Inode,
                                  pid_t Self) {
    std::istringstream lines(Table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, kind, mode, access, file;
        pid_t pid;
        // Skips blank or short lines and waiter lines, whose second field is the arrow.
        if (!(fields >> id >> kind) || kind == "->") continue;
        if (!(fields >> mode >> access >> pid >> file)) continue;
        unsigned major, minor;
        unsigned long long inode;
        char tail;
        // Exactly three conversions are wanted: a fourth, the tail character, means extra text
        // after the inode. With "00:1b:3" this gives major 0, minor 27, inode 3.
        if (std::sscanf(file.c_str(), "%x:%x:%llu%c", &major, &minor, &inode, &tail) != 3) continue;
        if (major == Major && minor == Minor && inode == Inode && pid != Self) return pid;
    }
    return std::nullopt;
}

std::optional<LockHolder> OtherLockHolder(const std::string& Path) {
    struct stat st;
    if (stat(Path.c_str(), &st) != 0) return std::nullopt;
    const auto pid = LockHolderIn(FileText("/proc/locks"), major(st.st_dev), minor(st.st_dev), st.st_ino, getpid());
    if (!pid) return std::nullopt;
    std::string program = FileText("/proc/" + std::to_string(*pid) + "/comm");
    if (!program.empty() && program.back() == '\n') program.pop_back();
    return LockHolder{*pid, program};
}
