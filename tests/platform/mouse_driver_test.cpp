/*
 * Drives the mouse driver directly through reset, cursor visibility and reported states, with and
 * without a driver installed.
 */
#include <gtest/gtest.h>

#include "headless/headless_host.h"

namespace orvante {
namespace {

TEST(MouseDriver, ResetLeavesTheCursorHiddenAndShowNeverGoesAboveZero) {
    HeadlessPc pc;
    auto& mouse = pc.machine.Mouse();
    EXPECT_EQ(mouse.Reset(), 0xFFFF);
    EXPECT_FALSE(mouse.CursorVisible());
    mouse.ShowCursor();
    EXPECT_TRUE(mouse.CursorVisible());
    // Visibility stops at 0, so this second show is not saved up: the two hides below lead to -2,
    // one show to -1, still hidden, and the next back to 0.
    mouse.ShowCursor();
    EXPECT_EQ(mouse.Visibility(), 0);
    mouse.HideCursor();
    mouse.HideCursor();
    mouse.ShowCursor();
    EXPECT_FALSE(mouse.CursorVisible());
    mouse.ShowCursor();
    EXPECT_TRUE(mouse.CursorVisible());
}

TEST(MouseDriver, WithoutADriverNothingAnswersAndTheVectorIsEmpty) {
    HeadlessPc pc(MachineConfig{.mouseDriver = false});
    EXPECT_EQ(pc.machine.Mouse().Reset(), 0);
    pc.machine.Mouse().ShowCursor();
    EXPECT_FALSE(pc.machine.Mouse().CursorVisible());
    EXPECT_EQ(pc.machine.Vectors().Get(InterruptVectors::kMouse).segment, 0);
}

TEST(MouseDriver, APressAndReleaseArrivingTogetherAreBothSeen) {
    HeadlessPc pc;
    auto& mouse = pc.machine.Mouse();
    // Both reports arrive before any poll, so they must be queued; keeping just the latest state
    // would lose the press. Once the queue is empty, the last state repeats.
    mouse.Report({1, 80, 48});
    mouse.Report({0, 80, 48});
    EXPECT_EQ(mouse.GetStatus(), (MouseState{1, 80, 48}));
    EXPECT_EQ(mouse.GetStatus(), (MouseState{0, 80, 48}));
    EXPECT_EQ(mouse.GetStatus(), (MouseState{0, 80, 48}));
}

}  // namespace
}  // namespace orvante
