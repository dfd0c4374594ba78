/*
 * Checks that the switch-control message text holds exactly its expected bytes.
 */
#include "app/message_strings.h"

#include <gtest/gtest.h>

#include <string_view>

TEST(MessageStrings, FullWidthBracketsAreUtf8) {
    EXPECT_EQ(std::string_view(MsgSwitchSvControl),
              "Please switch\xE3\x80\x90SV control\xE3\x80\x91to Const or Slope");
}
