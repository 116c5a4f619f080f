#include <gtest/gtest.h>

#include "headless/headless_host.h"

namespace orvante {
namespace {

TEST(KeyboardBios, KeysComeOutInOrderAndTheBufferHoldsFifteen) {
    HeadlessPc pc;
    auto& kb = pc.machine.Keyboard();
    for (uint8_t i = 0; i < 16; ++i) {
        EXPECT_EQ(kb.Store({static_cast<uint8_t>('a' + i), 30}), i < 15) << int(i);
    }
    for (uint8_t i = 0; i < 15; ++i)
        EXPECT_EQ(kb.Read().character, 'a' + i);
    EXPECT_FALSE(kb.Peek().has_value());
}

TEST(KeyboardBios, NoKeyIsStoredWhileInterruptsAreHeldOff) {
    HeadlessPc pc;
    pc.machine.Ports().DisableInterrupts();
    EXPECT_FALSE(pc.machine.Keyboard().Store({'x', 45}));
    pc.machine.Ports().EnableInterrupts();
    EXPECT_TRUE(pc.machine.Keyboard().Store({'x', 45}));
}

TEST(KeyboardBios, ReadWaitsForTheScriptedKeyOnTheVirtualClock) {
    HeadlessPc pc;
    pc.host.KeyAt(2'000'000, {13, 28});
    EXPECT_EQ(pc.machine.Keyboard().Read(), (Keystroke{13, 28}));
    EXPECT_EQ(pc.host.NowMicros(), 2'000'000u);
}

TEST(KeyboardBios, WaitingForAKeyThatNeverComesIsReported) {
    HeadlessPc pc;
    EXPECT_THROW(pc.machine.Keyboard().Read(), ScriptExhausted);
}

}  // namespace
}  // namespace orvante
