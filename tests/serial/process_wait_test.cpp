#include "serial/process_wait.h"

#include <gtest/gtest.h>

TEST(ExecAndWait, ArgumentsArriveAsGiven) {
    // test(1) compares its arguments: each must arrive whole, spaces and
    // quotes untouched, with nothing a shell would make of them.
    struct Case {
        std::vector<std::string> args;
        int32_t status;
    } cases[] = {
        {{"a b", "=", "a b"}, 0},
        {{"say \"hi\"", "=", "say \"hi\""}, 0},
        {{"it's", "=", "it's"}, 0},
        {{"$(false)", "=", "$(false)"}, 0},
        {{"*", "=", "*"}, 0},
        {{"a b", "=", "a"}, 1},
        {{"a b c"}, 0},  // one argument, not three
    };
    for (const Case& c : cases) EXPECT_EQ(ExecAndWait("/usr/bin/test", c.args), c.status) << c.args[0];
}

TEST(ExecAndWait, StatusOfTheProgram) {
    EXPECT_EQ(ExecAndWait("/bin/false", {}), 1);
    EXPECT_EQ(ExecAndWait("/bin/true", {}), 0);
    EXPECT_EQ(ExecAndWait("/no/such/program", {}), -1);
    EXPECT_EQ(ExecAndWait("true", {}), -1);  // no search along the path
}
