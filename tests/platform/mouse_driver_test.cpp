#include <gtest/gtest.h>

#include <string>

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

TEST(MouseDriver, ResetPutsTheMouseInTheCentreWithNoButtonDown) {
    struct Case {
        uint8_t columns, rows;
        MouseState centre;
    };
    // The virtual screen is 640 units wide in every text mode, 8 a row high.
    for (const Case& c :
         {Case{80, 25, {0, 320, 100}}, Case{40, 25, {0, 320, 100}}, Case{80, 50, {0, 320, 200}}}) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        HeadlessPc pc(MachineConfig{.columns = c.columns, .rows = c.rows});
        auto& mouse = pc.machine.Mouse();
        mouse.GetStatus();
        mouse.Report({1, 8, 8});
        mouse.Report({3, 16, 8});
        mouse.Reset();
        EXPECT_EQ(mouse.GetStatus(), c.centre) << "what waited went with the reset";
        EXPECT_EQ(mouse.GetStatus(), c.centre);
    }
}

// A program polling the mouse: a press and release that come between two
// reads, or in the poll of one read, are both seen, in order.
TEST(MouseDriver, APressAndReleaseArrivingTogetherAreBothSeen) {
    HeadlessPc pc;
    auto& mouse = pc.machine.Mouse();
    mouse.GetStatus();
    mouse.Report({1, 80, 48});
    mouse.Report({0, 80, 48});
    EXPECT_EQ(mouse.GetStatus(), (MouseState{1, 80, 48}));
    EXPECT_EQ(mouse.GetStatus(), (MouseState{0, 80, 48}));
    EXPECT_EQ(mouse.GetStatus(), (MouseState{0, 80, 48}));
}

TEST(MouseDriver, AClickWhileTheProgramReadsElsewhereOnlyMovesTheMouse) {
    struct Case {
        const char* what;
        uint64_t awayMicros;  // from the last read to the click
    };
    for (const Case& c : {Case{"never read before", 0}, Case{"a second later", 1000000},
                          Case{"just past two ticks", MouseDriver::kReadingMicros + 1}}) {
        SCOPED_TRACE(c.what);
        HeadlessPc pc;
        auto& mouse = pc.machine.Mouse();
        if (c.awayMicros != 0) mouse.GetStatus();
        pc.host.Advance(c.awayMicros);
        mouse.Report({2, 80, 48});
        mouse.Report({0, 80, 48});
        mouse.Report({1, 88, 56});
        mouse.Report({0, 96, 56});
        pc.host.Advance(2000000);
        EXPECT_EQ(mouse.GetStatus(), (MouseState{0, 96, 56}));
        EXPECT_EQ(mouse.GetStatus(), (MouseState{0, 96, 56}));
    }
}

TEST(MouseDriver, AClickJustBeforeTheProgramLookedAwayIsNotKeptForItsReturn) {
    HeadlessPc pc;
    auto& mouse = pc.machine.Mouse();
    mouse.GetStatus();
    pc.host.Advance(20000);  // still reading: the reports wait in the queue
    mouse.Report({2, 80, 48});
    mouse.Report({0, 80, 48});
    pc.host.Advance(3000000);  // then the program did other things
    EXPECT_EQ(mouse.GetStatus(), (MouseState{0, 80, 48}));
    // A button still held when it comes back is held now.
    mouse.Report({1, 8, 8});
    pc.host.Advance(3000000);
    EXPECT_EQ(mouse.GetStatus(), (MouseState{1, 8, 8}));
}

TEST(MouseDriver, AClickThatArrivesInTheFirstReadAfterAPauseIsSeen) {
    HeadlessPc pc;
    auto& mouse = pc.machine.Mouse();
    mouse.GetStatus();
    // Made while the program was busy, but taken in by the read itself.
    pc.host.MouseAt(5000000, {1, 80, 48});
    pc.host.MouseAt(5000000, {0, 80, 48});
    pc.host.Advance(5000000);
    EXPECT_EQ(mouse.GetStatus(), (MouseState{1, 80, 48}));
    EXPECT_EQ(mouse.GetStatus(), (MouseState{0, 80, 48}));
}

TEST(MouseDriver, ThePointerIsUnknownUntilTheFirstReport) {
    HeadlessPc pc;
    auto& mouse = pc.machine.Mouse();
    mouse.Reset();
    EXPECT_FALSE(mouse.Pointer().has_value());
    mouse.Report({0, 24, 16});
    pc.host.Advance(1000000);
    mouse.Report({1, 32, 16});
    ASSERT_TRUE(mouse.Pointer().has_value());
    EXPECT_EQ(*mouse.Pointer(), (MouseState{1, 32, 16})) << "the newest report, read or not";
}

}  // namespace
}  // namespace orvante
