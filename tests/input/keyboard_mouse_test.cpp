/*
 * Checks how FlushKeyboard empties the BIOS keyboard buffer and how InitMouse, ShowMouse and
 * HideMouse treat a mouse driver, all on a simulated PC with a scripted host. Each case builds its
 * own HeadlessPc, so buffer, interrupt vectors and driver start fresh. The tests put keys or
 * cursor state straight into the simulated devices, call the function, then read the BIOS data
 * area or the driver back. Order matters for the mouse: ShowMouse and HideMouse reach the driver
 * only after InitMouse has found it.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "headless/headless_host.h"
#include "input/keyboard_mouse.h"
#include "screen/direct_video.h"

namespace orvante {
namespace {

TEST(FlushKeyboard, EmptiesTheBufferWithHeadAndTailAtTheFirstSlot) {
    struct Case {
        const char* what;
        int advance;  // keys typed and read before, moving head and tail on
        int waiting;  // keys left waiting
    };
    const Case cases[] = {
        {"empty", 0, 0},
        {"several keys waiting", 0, 5},
        {"head and tail moved on, buffer empty", 7, 0},
        {"waiting keys wrapped round the end of the buffer", 12, 6},
    };
    for (const auto& c : cases) {
        HeadlessPc pc;
        auto& keyboard = pc.machine.Keyboard();
        // Each key stored and read moves head and tail on by one slot together. After 12 of them,
        // the six waiting keys take slots 12 to 15 and then 0 and 1, so the tail lies below the
        // head when the flush starts.
        for (int i = 0; i < c.advance; ++i) {
            ASSERT_TRUE(keyboard.Store({'a', 30})) << c.what;
            keyboard.Read();
        }
        for (int i = 0; i < c.waiting; ++i)
            ASSERT_TRUE(keyboard.Store({static_cast<uint8_t>('b' + i), 48})) << c.what;
        ASSERT_EQ(keyboard.Peek().has_value(), c.waiting > 0) << c.what;
        // This is a running count, so only what is added from here on is held against the one
        // hold-off expected.
        const uint64_t cli = pc.machine.Ports().CliCount();

        FlushKeyboard(pc.machine);

        EXPECT_FALSE(keyboard.Peek().has_value()) << c.what;
        EXPECT_EQ(pc.machine.Bda().Read16(BiosDataArea::kKeyboardHead), 0x001E) << c.what;
        EXPECT_EQ(pc.machine.Bda().Read16(BiosDataArea::kKeyboardTail), 0x001E) << c.what;
        // Interrupts were held off once, and are on again.
        EXPECT_EQ(pc.machine.Ports().CliCount() - cli, 1u) << c.what;
        EXPECT_TRUE(pc.machine.Ports().InterruptsEnabled()) << c.what;

        // The buffer works as before: the next key typed is the next one read.
        ASSERT_TRUE(keyboard.Store({'z', 44})) << c.what;
        EXPECT_EQ(keyboard.Read(), (Keystroke{'z', 44})) << c.what;
    }
}

TEST(FlushKeyboard, TakesTheKeysTypedAheadWithItButNotTheKeysTypedLater) {
    struct Case {
        const char* what;
        bool polled;  // whether the host was asked for input before the flush
    };
    for (const Case& c :
         {Case{"held back by the full buffer", true}, Case{"not handed over yet", false}}) {
        SCOPED_TRACE(c.what);
        HeadlessPc pc;
        auto& keyboard = pc.machine.Keyboard();
        // A paste of 40 keys at once, more than the 15 slots hold.
        for (int i = 0; i < 40; ++i)
            pc.host.KeyAt(0, {static_cast<uint8_t>('a' + i % 26), 0});
        pc.host.KeyAt(1'000'000, {'z', 44});
        // Peek makes the host hand over its keys: 15 fill the buffer and 25 of the paste stay held
        // back. Without it all 40 are still with the host when the flush comes.
        if (c.polled) {
            ASSERT_TRUE(keyboard.Peek().has_value());
        }

        FlushKeyboard(pc.machine);

        // The read has to wait for the virtual clock to reach one second; a paste key that
        // survived the flush would come back at time 0.
        EXPECT_EQ(keyboard.Read(), (Keystroke{'z', 44}));
        EXPECT_EQ(pc.host.NowMicros(), 1'000'000u) << "nothing came before the later key";
        EXPECT_TRUE(keyboard.Empty());
    }
}

TEST(InitMouse, FindsAndResetsADriverOrReportsNone) {
    struct Case {
        const char* what;
        bool driver;
        bool vectorSet;
        int16_t present;
    };
    const Case cases[] = {
        {"driver installed", true, true, -1},
        {"empty vector", false, false, 0},
        {"something at the vector that answers 0", false, true, 0},
    };
    for (const auto& c : cases) {
        HeadlessPc pc(MachineConfig{.mouseDriver = c.driver});
        // The empty vector still has a non-zero offset: the segment word of 0 alone must count as
        // no driver.
        pc.machine.Vectors().Set(InterruptVectors::kMouse,
                                 c.vectorSet ? FarPointer{0xC800, 0x10} : FarPointer{0, 0x10});
        // 123 is neither possible answer, so a call that leaves present unwritten fails the check.
        int16_t present = 123;
        InitMouse(pc.machine, present);
        EXPECT_EQ(present, c.present) << c.what;
        EXPECT_EQ(VideoState(pc.machine).MousePresent, c.present ? 0xFF : 0) << c.what;
    }
}

TEST(InitMouse, ResetsTheDriverSoItsCursorIsHidden) {
    HeadlessPc pc;
    auto& mouse = pc.machine.Mouse();
    mouse.ShowCursor();
    ASSERT_TRUE(mouse.CursorVisible());
    int16_t present = 0;
    InitMouse(pc.machine, present);
    EXPECT_EQ(mouse.Visibility(), -1);
}

TEST(InitMouse, AnEmptyVectorIsNeverCalled) {
    // An installed driver behind an empty vector (the segment word decides):
    // the driver must not be reset, so its shown cursor stays.
    HeadlessPc pc;
    pc.machine.Vectors().Set(InterruptVectors::kMouse, FarPointer{0, 0x1234});
    auto& mouse = pc.machine.Mouse();
    mouse.ShowCursor();
    int16_t present = -1;
    InitMouse(pc.machine, present);
    EXPECT_EQ(present, 0);
    EXPECT_TRUE(mouse.CursorVisible());
}

TEST(MouseCursor, ShowAndHideStepTheDriversCounterOnlyOnceAMouseWasFound) {
    HeadlessPc pc;
    auto& mouse = pc.machine.Mouse();
    mouse.Reset();

    // Before InitMouse nothing reaches the driver.
    ShowMouse(pc.machine);
    EXPECT_EQ(mouse.Visibility(), -1);
    mouse.ShowCursor();
    HideMouse(pc.machine);
    EXPECT_EQ(mouse.Visibility(), 0);

    int16_t present = 0;
    InitMouse(pc.machine, present);
    ASSERT_EQ(present, -1);
    // The counter stands at -1 after the reset in InitMouse. One show gives 0, which is visible,
    // two hides give -2, and it then takes two shows to reach 0 again.
    ShowMouse(pc.machine);
    EXPECT_TRUE(mouse.CursorVisible());
    HideMouse(pc.machine);
    HideMouse(pc.machine);
    EXPECT_EQ(mouse.Visibility(), -2);
    ShowMouse(pc.machine);
    ShowMouse(pc.machine);
    EXPECT_TRUE(mouse.CursorVisible());
}

TEST(MouseCursor, ADriverThatInitMouseDidNotFindIsLeftAlone) {
    HeadlessPc pc;
    pc.machine.Vectors().Set(InterruptVectors::kMouse, FarPointer{0, 0});
    auto& mouse = pc.machine.Mouse();
    mouse.Reset();
    int16_t present = -1;
    InitMouse(pc.machine, present);
    ASSERT_EQ(present, 0);
    ShowMouse(pc.machine);
    EXPECT_EQ(mouse.Visibility(), -1);
    mouse.ShowCursor();
    HideMouse(pc.machine);
    EXPECT_TRUE(mouse.CursorVisible());
}

}  // namespace
}  // namespace orvante
