/*
 * Tests how PortCatalog numbers serial ports, either from a fake sysfs tree of tty entries or only
 * from a given list, with refused list entries gathered in Error(). FakeSys builds the tree in a
 * per-process temporary directory and removes it afterwards. Listed renders the catalog as
 * space-separated number=path pairs so it can be compared as one string.
 */
#include "platform/port_catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

std::string Listed(const PortCatalog& catalog) {
    std::string out;
    for (const PortEntry& p : catalog.Ports())
        out += (out.empty() ? "" : " ") + std::to_string(p.Number) + "=" + p.Path;
    return out;
}

// A sysfs tree with devices behind some tty entries.
class FakeSys : public testing::Test {
protected:
    void SetUp() override {
        // The pid in the name keeps test processes running at once from sharing a tree. Removing
        // first clears anything left by a run that ended before TearDown.
        root = fs::path(testing::TempDir()) / ("tccomm-sys-" + std::to_string(getpid()));
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // type: the UART type file's text, or nullptr for none.
    void Tty(const std::string& name, bool device, const char* type = nullptr) {
        const fs::path dir = root / "class" / "tty" / name;
        fs::create_directories(dir);
        // The device subdirectory is what makes an entry count. For example, ttyS3 below has a
        // type but no device, so it is left out.
        if (device) fs::create_directories(dir / "device");
        if (type) std::ofstream(dir / "type") << type;
    }

    fs::path root;
};

TEST_F(FakeSys, NumbersDevicesByKindThenNumber) {
    Tty("console", false);
    Tty("ptmx", false);
    Tty("tty0", false);
    Tty("ttyS0", true, "4\n");
    Tty("ttyS1", true, "0\n");  // no UART behind it
    Tty("ttyS10", true, "4\n");
    Tty("ttyS2", true, "1\n");
    Tty("ttyS3", false, "4\n");
    Tty("ttyS4", true);  // no type given
    Tty("ttyUSB1", true);
    Tty("ttyUSB0", true);
    Tty("ttyACM0", true);
    Tty("ttyAMA0", true);
    Tty("rfcomm0", true);
    Tty("ttySAC0", true);  // not a ttyS<n>: among the rest, no UART check
    // With no list, ports come from the tree at root, and their paths are built under the given
    // device directory.
    const PortCatalog catalog(std::nullopt, root.string(), "/fakedev");
    // The order is ttyS<n> by number, then ttyUSB, ttyACM, rfcomm, ttyAMA, and then the rest.
    // ttyS1 (type 0) and ttyS4 (no type) are dropped, and ttyS10 sorts after ttyS2 by number, not
    // as text.
    EXPECT_EQ(
        "1=/fakedev/ttyS0 2=/fakedev/ttyS2 3=/fakedev/ttyS10 4=/fakedev/ttyUSB0 "
        "5=/fakedev/ttyUSB1 6=/fakedev/ttyACM0 7=/fakedev/rfcomm0 8=/fakedev/ttyAMA0 "
        "9=/fakedev/ttySAC0",
        Listed(catalog));
    EXPECT_EQ("", catalog.Error());
    EXPECT_EQ("/fakedev/ttyUSB1", catalog.PathOf(5));
    EXPECT_TRUE(catalog.Exists(9));
    EXPECT_FALSE(catalog.Exists(10));
}

TEST_F(FakeSys, NoTreeNoPorts) {
    const PortCatalog catalog(std::nullopt, (root / "absent").string(), "/dev");
    EXPECT_TRUE(catalog.Ports().empty());
    EXPECT_EQ("", catalog.Error());
}

// The list, when given, is the whole truth: the devices found are ignored.
TEST_F(FakeSys, ListReplacesTheDevicesFound) {
    Tty("ttyUSB0", true);
    const std::string refused = "TCCOMM_PORTS entry ";
    struct Case {
        const char* list;
        const char* ports;
        std::string error;
    } cases[] = {
        {"1=/dev/ttyUSB0,3=/tmp/sim/com3", "1=/dev/ttyUSB0 3=/tmp/sim/com3", ""},
        {" 12 = /tmp/x , 2=/tmp/y,", "2=/tmp/y 12=/tmp/x", ""},
        {"", "", ""},
        {"/dev/ttyS0", "", refused + "\"/dev/ttyS0\" refused: it is not <number>=<path>"},
        {"0=/a,256=/b,x=/c,=/d,1=/e",
         "1=/e",
         refused + "\"0=/a\" refused: the port number must be 1 to 255\n" + refused +
             "\"256=/b\" refused: the port number must be 1 to 255\n" + refused +
             "\"x=/c\" refused: the port number must be 1 to 255\n" + refused +
             "\"=/d\" refused: the port number must be 1 to 255"},
        {"1=/a,1=/b", "1=/a", refused + "\"1=/b\" refused: port 1 is listed twice"},
        {"2=,3=/c", "3=/c", refused + "\"2=\" refused: the device path is empty"},
        {"2=dev/ttyS0,255=/z", "255=/z",
         refused + "\"2=dev/ttyS0\" refused: the device path must be absolute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Only listed entries appear, even though the tree holds ttyUSB0. Entries are trimmed and
        // sorted by number, and a trailing comma adds nothing. Each bad entry adds one line to
        // Error(), while good entries beside it are kept.
        const PortCatalog catalog(std::string(c.list), root.string(), "/dev");
        EXPECT_EQ(c.ports, Listed(catalog));
        EXPECT_EQ(c.error, catalog.Error());
    }
}

// A program that offers fewer ports refuses the others like any bad entry.
TEST(PortCatalog, NumbersAboveTheMostAskedForAreRefused) {
    // The fourth argument caps the port number, so 13 is refused and the cap appears in the
    // message.
    const PortCatalog catalog(std::string("12=/a,13=/b"), "/nonexistent", "/dev", 12);
    EXPECT_EQ("12=/a", Listed(catalog));
    EXPECT_EQ("TCCOMM_PORTS entry \"13=/b\" refused: the port number must be 1 to 12", catalog.Error());
}

TEST(PortCatalog, LookUpByNumber) {
    const PortCatalog catalog(std::string("1=/dev/ttyUSB0,3=/tmp/sim/com3"), "/nonexistent",
                              "/dev");
    EXPECT_EQ("/tmp/sim/com3", catalog.PathOf(3));
    // An unlisted number gives an empty path, and Exists is false for it and for 0.
    EXPECT_EQ("", catalog.PathOf(2));
    EXPECT_TRUE(catalog.Exists(1));
    EXPECT_FALSE(catalog.Exists(2));
    EXPECT_FALSE(catalog.Exists(0));
}
}  // namespace
