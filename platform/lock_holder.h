#pragma once
// Who holds a device: the system's table of file locks names the process
// that has locked it, as every port of ours is locked while open.
#include <optional>
#include <string>
#include <sys/types.h>

struct LockHolder {
    pid_t Pid = 0;
    std::string Program;  // the process's command name; empty when unknown
};

// The process, other than this one, that holds a lock on the file at Path;
// nothing when none does or it cannot be told.
std::optional<LockHolder> OtherLockHolder(const std::string& Path);

// The same from the text of a lock table in the format of /proc/locks, for
// the file on device Major:Minor with inode Inode.
std::optional<pid_t> LockHolderIn(const std::string& Table, unsigned Major, unsigned Minor, ino_t Inode,
                                  pid_t Self);
