/*
 * Tests the two key readers of the console, one that returns an empty string when no key is stored
 * and one that waits until a key comes.
 */
#include <gtest/gtest.h>

#include <string>

#include "console_test_support.h"

namespace orvante {
namespace {

TEST(ReadKeyNoWait, GivesNothingOneCharacterOrZeroAndTheScanCode) {
    HeadlessPc pc;
    EXPECT_EQ(ReadKeyNoWait(pc.machine), "");
    pc.machine.Keyboard().Store({'q', 16});
    pc.machine.Keyboard().Store({0, 72});  // Up
    pc.machine.Keyboard().Store({13, 28});
    EXPECT_EQ(ReadKeyNoWait(pc.machine), "q");
    // The length is given because the string starts with a zero byte, which would otherwise end
    // it.
    EXPECT_EQ(ReadKeyNoWait(pc.machine), std::string("\0\x48", 2));
    EXPECT_EQ(ReadKeyNoWait(pc.machine), "\r");
    EXPECT_EQ(ReadKeyNoWait(pc.machine), "");
}

TEST(WaitKey, WaitsForAKeyAndDropsAnExtendedKeysScanCode) {
    HeadlessPc pc;
    pc.host.KeyAt(3'000'000, {0, 59});  // F1
    pc.host.KeyAt(4'000'000, {'z', 44});
    EXPECT_EQ(WaitKey(pc.machine), std::string(1, '\0'));
    EXPECT_GE(pc.host.NowMicros(), 3'000'000u);
    EXPECT_EQ(WaitKey(pc.machine), "z");  // not the 59 of F1
    EXPECT_EQ(ReadKeyNoWait(pc.machine), "");
}

}  // namespace
}  // namespace orvante
