/*
 * Scripts keys into a headless PC and checks when its keyboard delivers them: untimed keys wait
 * for a blocking read, timed ones for the machine's clock.
 */
#include <gtest/gtest.h>

#include "headless/headless_host.h"

namespace orvante {
namespace {

TEST(HeadlessHost, UntimedKeysArriveOneAtEachWait) {
    HeadlessPc pc;
    pc.host.Key('a', 30);
    pc.host.Key('b', 48);
    // A poll between units of work does not take scripted keys.
    pc.machine.NoteWork();
    EXPECT_FALSE(pc.machine.Keyboard().Peek().has_value());
    EXPECT_EQ(pc.machine.Keyboard().Read().character, 'a');
    // 'b' is still in the script, not the buffer; the next Read brings it in.
    EXPECT_TRUE(pc.machine.Keyboard().Empty());
    EXPECT_EQ(pc.machine.Keyboard().Read().character, 'b');
    EXPECT_TRUE(pc.host.ScriptDone());
}

TEST(HeadlessHost, TimedEventsWaitForTheirTimeWhileTheProgramWaits) {
    HeadlessPc pc;
    pc.host.KeyAt(500'000, {'x', 45});
    uint32_t polls = 0;
    while (!pc.machine.Keyboard().Peek())
        ++polls;
    EXPECT_EQ(pc.host.NowMicros(), 500'000u);
    // At about 54.9 ms a tick, 500 ms holds nine whole ticks.
    EXPECT_GE(pc.machine.UpdateTickCount(), 9u);
    EXPECT_GT(polls, 0u);
}

TEST(HeadlessHost, AFullKeyboardBufferHoldsTheRestBack) {
    HeadlessPc pc;
    // The BIOS ring holds 15 keys, so 20 due at once cannot all fit.
    for (int i = 0; i < 20; ++i)
        pc.host.KeyAt(0, {static_cast<uint8_t>('a' + i), 0});
    pc.machine.Keyboard().Peek();
    std::string typed;
    for (int i = 0; i < 20; ++i)
        typed += static_cast<char>(pc.machine.Keyboard().Read().character);
    EXPECT_EQ(typed, "abcdefghijklmnopqrst");
}

}  // namespace
}  // namespace orvante
