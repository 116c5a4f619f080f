/*
 * Checks the BIOS tick count against a clock that the test moves by hand.
 */
#include <gtest/gtest.h>

#include "headless/headless_host.h"

namespace orvante {
namespace {

TEST(Timer, TicksAtAboutEighteenPointTwoAHertz) {
    HeadlessPc pc;
    EXPECT_EQ(pc.machine.UpdateTickCount(), 0u);
    pc.host.Advance(1'000'000);
    EXPECT_EQ(pc.machine.UpdateTickCount(), 18u);
    // The clock now stands at 10 seconds, or 182.07 ticks. Fractions must carry over: ten separate
    // seconds of 18 would give just 180.
    pc.host.Advance(9'000'000);
    EXPECT_EQ(pc.machine.UpdateTickCount(), 182u);
    EXPECT_EQ(pc.machine.Bda().Read32(BiosDataArea::kTickCount), 182u);
}

TEST(Timer, NextTickIsWhenTheCountChanges) {
    HeadlessPc pc;
    const uint64_t next = pc.machine.NextTickMicros();
    pc.host.Advance(next - 1);
    EXPECT_EQ(pc.machine.UpdateTickCount(), 0u);
    pc.host.Advance(1);
    EXPECT_EQ(pc.machine.UpdateTickCount(), 1u);
}

}  // namespace
}  // namespace orvante
