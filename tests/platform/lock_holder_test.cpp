/*
 * Tests finding which other process holds a flock on a device file. LockHolderIn parses lock-table
 * text for one device number and inode, and OtherLockHolder checks a real pseudo-terminal held by
 * a DeviceHolder.
 */
#include "platform/lock_holder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "sim/pty_line.h"
#include "tests/support/device_holder.h"

TEST(LockHolder, ReadsTheHolderOfTheFileFromTheLockTable) {
    // The file is on device 0:27 (00:1b), inode 3; this process is 100.
    struct Case {
        const char* table;
        std::optional<pid_t> holder;
    } cases[] = {
        {"1: FLOCK  ADVISORY  WRITE 4242 00:1b:3 0 EOF\n", 4242},
        {"1: FLOCK  ADVISORY  WRITE 100 00:1b:3 0 EOF\n", std::nullopt},       // this process itself
        {"1: FLOCK  ADVISORY  WRITE 4242 00:1b:33 0 EOF\n", std::nullopt},     // another inode
        {"1: FLOCK  ADVISORY  WRITE 4242 00:1c:3 0 EOF\n", std::nullopt},      // another device
        {"1: POSIX  ADVISORY  WRITE 77 08:01:9 0 EOF\n"
         "2: FLOCK  ADVISORY  WRITE 4242 00:1b:3 0 EOF\n", 4242},              // among others
        {"1: FLOCK  ADVISORY  WRITE 100 00:1b:3 0 EOF\n"
         "1: -> FLOCK  ADVISORY  WRITE 555 00:1b:3 0 EOF\n", std::nullopt},    // a waiter holds nothing
        {"", std::nullopt},
        {"garbage\n1: FLOCK\n", std::nullopt},
    };
    // The arguments are the table text, device major 0 and minor 27 (hex 1b), inode 3, and the
    // caller's pid 100. Only an entry on that exact device and inode, held rather than waited for
    // by another pid, yields a holder.
    for (const Case& c : cases) EXPECT_EQ(LockHolderIn(c.table, 0, 27, 3, 100), c.holder) << c.table;
}

TEST(LockHolder, NamesAnotherProgramThatHoldsADeviceButNotThisOne) {
    PtyLine line;
    EXPECT_FALSE(OtherLockHolder(line.SlavePath()));
    {
        DeviceHolder other(line.SlavePath());
        ASSERT_TRUE(other.Holding());
        const auto holder = OtherLockHolder(line.SlavePath());
        ASSERT_TRUE(holder);
        EXPECT_EQ(holder->Pid, other.Pid());
        EXPECT_EQ(holder->Program, DeviceHolder::Program());
    }
    // A lock taken by this process itself must not be reported, because OtherLockHolder leaves out
    // the caller's own locks.
    const int fd = open(line.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(OtherLockHolder(line.SlavePath()));
    close(fd);
    // A path that does not exist yields no holder rather than an error.
    EXPECT_FALSE(OtherLockHolder("/nonexistent/ttyNONE"));
}
