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

TEST(KeyboardBios, KeysOnlyTheEnhancedFunctionsGiveAreTakenAwayUnseenByTheOldOnes) {
    const Keystroke altRight{0, 0x9D}, altComma{0, 0x33}, f11{0, 0x85}, down{0, 0x50};
    const Keystroke alt9{0, 0x80}, ctrlPgUp{0, 0x84}, comma{',', 0x33};
    for (const Keystroke k : {altRight, altComma, f11})
        EXPECT_TRUE(KeyboardBios::EnhancedOnly(k)) << int{k.scan};
    for (const Keystroke k : {down, alt9, ctrlPgUp, comma})
        EXPECT_FALSE(KeyboardBios::EnhancedOnly(k)) << int{k.scan};

    HeadlessPc pc;
    auto& keyboard = pc.machine.Keyboard();
    for (const Keystroke k : {altRight, down, altComma, f11, comma})
        ASSERT_TRUE(keyboard.Store(k));
    // Functions 01h and 00h: the enhanced keys go, the others come in order.
    EXPECT_EQ(keyboard.Peek(), down);
    EXPECT_EQ(keyboard.Read(), down);
    EXPECT_EQ(keyboard.Read(), comma);
    EXPECT_TRUE(keyboard.Empty());

    // Functions 11h and 10h: every key, in order.
    for (const Keystroke k : {altRight, down, altComma})
        ASSERT_TRUE(keyboard.Store(k));
    EXPECT_EQ(keyboard.PeekEnhanced(), altRight);
    EXPECT_EQ(keyboard.ReadEnhanced(), altRight);
    EXPECT_EQ(keyboard.ReadEnhanced(), down);
    EXPECT_EQ(keyboard.ReadEnhanced(), altComma);
    EXPECT_TRUE(keyboard.Empty());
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

// A menu that waits by asking for the keyboard, the mouse and the clock in
// turn sees a key when it comes, whichever of them was waiting then: the
// poll after the wait does not sleep again (that held the answer to a key
// back until the next tick).
TEST(KeyboardBios, AKeyIsSeenWhenItComesByAProgramPollingInTurn) {
    for (const uint64_t at : {uint64_t{1'000'000}, uint64_t{1'030'000}, uint64_t{2'500'000}}) {
        HeadlessPc pc;
        pc.host.KeyAt(at, {13, 28});
        auto& kb = pc.machine.Keyboard();
        while (!kb.Peek()) {
            pc.machine.Mouse().GetStatus();
            pc.machine.TickCount();
        }
        EXPECT_EQ(pc.host.NowMicros(), at);
        EXPECT_EQ(kb.Read(), (Keystroke{13, 28}));
        // With the key read, polls with nothing between them sleep again.
        const uint64_t idleCalls = pc.host.IdleCalls();
        pc.host.KeyAt(at + 1'000'000, {27, 1});
        pc.machine.TickCount();
        pc.machine.TickCount();
        EXPECT_GT(pc.host.IdleCalls(), idleCalls);
    }
}

TEST(KeyboardBios, WaitingForAKeyThatNeverComesIsReported) {
    HeadlessPc pc;
    EXPECT_THROW(pc.machine.Keyboard().Read(), ScriptExhausted);
}

}  // namespace
}  // namespace orvante
