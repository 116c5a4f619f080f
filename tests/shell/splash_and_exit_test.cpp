/*
 * These tests run the start-up code on a headless machine and compare the screen, the keyboard and
 * the clock with what is expected. The first groups call the mouse set-up, the splash and the exit
 * screen one at a time; the last ones run the program from start-up to its exit code. Keys are
 * scripted at set times before the code runs, so the schedule decides which screen receives each
 * of them. Both screens end their wait on a key, but the splash consumes it while the exit screen
 * leaves it in the keyboard buffer.
 */
#include <gtest/gtest.h>

#include <string>

#include "expected_screen.h"
#include "headless/headless_host.h"
#include "platform/program_exit.h"
#include "screen/console.h"
#include "shell/credits.h"
#include "shell/exit_screen.h"
#include "shell/shell_state.h"
#include "shell/splash_screen.h"
#include "shell/start_up.h"

namespace orvante {
namespace {

using shell_test::ExpectedScreen;

constexpr uint64_t kSecond = 1'000'000;

MachineConfig WithMouse(bool mouse) {
    MachineConfig config;
    config.mouseDriver = mouse;
    return config;
}

// The splash screen as its pieces draw it: shade on blue over rows 1 to 23,
// row 24 blank blue, row 25 black; stars; the title box; the texts.
ExpectedScreen Splash() {
    // Later pieces overwrite earlier ones, so the order matters. Row 25 is not filled again and
    // keeps this grey on black.
    ExpectedScreen screen(' ', 0x07);
    screen.Fill(1, 1, 23, 80, 176, 0x10);
    screen.Fill(24, 1, 24, 80, ' ', 0x10);
    for (int column : {7, 20, 33, 46, 59, 72})
        screen.Put(4, column, 15, 0x04);
    for (int column : {13, 66})
        screen.Put(9, column, 15, 0x04);
    // The stars stand 13 columns apart; 33 and 46 are missing here because the title box covers
    // columns 25 to 54.
    for (int column : {7, 20, 59, 72})
        screen.Put(14, column, 15, 0x04);
    for (int column : {13, 26, 39, 52, 65})
        screen.Put(19, column, 15, 0x04);
    screen.DialogBox("   ORVANTE(c) FILE VIEWER", 6, 25, 30, 9, 0, 11);
    screen.Text(10, 27, "  The Text File Viewing ", 0x30);
    screen.Text(11, 27, " And Printing Utility v.4", 0x30);
    // The separator stops one cell short of each side, leaving the frame in columns 25 and 54
    // whole.
    screen.Fill(13, 26, 13, 53, 205, 0x30);
    screen.Text(14, 27, SplashCreditLine, 0x30);
    screen.Text(22, 32, " Please Wait... ", 0x1B);
    return screen;
}

TEST(SetUpColorsAndMouse, WithoutAMouseSaysSoOnRowOne) {
    for (bool mouse : {true, false}) {
        HeadlessPc pc(WithMouse(mouse));
        SetUpColorsAndMouse(pc.machine);
        EXPECT_EQ(Shell(pc.machine).MouseFlag, mouse ? -1 : 0);
        ExpectedScreen expected;
        if (!mouse) expected.Text(1, 1, "Mouse not present but will continue anyway", 0x07);
        expected.ExpectOn(pc.machine);
        // The message ends its line, so the cursor moves on to row 2.
        EXPECT_EQ(CursorRow(pc.machine), mouse ? 1 : 2);
    }
}

TEST(ShowSplash, DrawsTheSameScreenWithAndWithoutAMouse) {
    for (bool mouse : {true, false}) {
        SCOPED_TRACE(mouse ? "with a mouse" : "without a mouse");
        HeadlessPc pc(WithMouse(mouse));
        ClearScreen(pc.machine);
        // Without a mouse this leaves a message on row 1, which the splash must cover completely
        // for both runs to match.
        SetUpColorsAndMouse(pc.machine);
        ShowSplash(pc.machine);
        Splash().ExpectOn(pc.machine);
    }
}

TEST(ShowSplash, WaitsFourSecondsWithoutAKey) {
    HeadlessPc pc;
    const uint32_t start = pc.machine.UpdateTickCount();
    ShowSplash(pc.machine);
    // At about 18.2 ticks a second, 73 ticks are roughly 4.01 seconds.
    EXPECT_EQ(pc.machine.UpdateTickCount() - start, 73u);
}

TEST(ShowSplash, AKeyEndsTheWaitAndIsThrownAway) {
    HeadlessPc pc;
    pc.host.KeyAt(kSecond, {'a', 30});
    ShowSplash(pc.machine);
    // The key comes at 1 second, so ending before 2 shows that the wait of four seconds was cut
    // short.
    EXPECT_LT(pc.host.NowMicros(), 2 * kSecond);
    EXPECT_TRUE(pc.machine.Keyboard().Empty());
}

// The exit screen as the menu loop enters it: cleared in white on black.
ExpectedScreen ExitScreen() {
    ExpectedScreen screen(' ', 0x07);
    screen.Text(9, 2, ExitCreditLine, 0x1F);
    return screen;
}

TEST(ShowExitScreen, CentresTheCreditLineOnRow9AndLeavesAKeyForDos) {
    HeadlessPc pc;
    pc.host.KeyAt(kSecond, {'q', 16});
    // The exit screen does not clear for itself: the cells around the credit line keep the colours
    // set here.
    SetColor(pc.machine, 7, 0);
    ClearScreen(pc.machine);
    ShowExitScreen(pc.machine);
    ExitScreen().ExpectOn(pc.machine);
    EXPECT_LT(pc.host.NowMicros(), 2 * kSecond);
    EXPECT_EQ(ReadKeyNoWait(pc.machine), "q");
}

TEST(ShowExitScreen, WaitsFourSecondsAndLeavesTheColoursForTheBlueScreen) {
    HeadlessPc pc;
    ClearScreen(pc.machine);
    const uint32_t start = pc.machine.UpdateTickCount();
    ShowExitScreen(pc.machine);
    EXPECT_EQ(pc.machine.UpdateTickCount() - start, 73u);
    ClearScreen(pc.machine);
    // Clearing after the exit screen shows which colours it left in effect, bright white on blue.
    ExpectedScreen(' ', 0x1F).ExpectOn(pc.machine);
}

TEST(Credits, HaveTheFormTheirScreensExpect) {
    EXPECT_EQ(SplashCreditLine.front(), ' ');
    EXPECT_TRUE(SplashCreditLine.ends_with("(c)"));
    EXPECT_TRUE(ExitCreditLine.starts_with("  ") && ExitCreditLine.ends_with("  "));
    EXPECT_NE(ExitCreditLine[2], ' ');
    // With the line printed from column 2, indexes 2 and 72 fall in columns 4 and 74.
    EXPECT_NE(ExitCreditLine[72], ' ');
    EXPECT_NE(ExitCreditLine.find("(555)"), std::string_view::npos);
    // The maker's name is the same in all three.
    const std::string_view name = SplashCreditLine.substr(1, SplashCreditLine.size() - 4);
    // The name is the splash line without its leading blank and the three characters of "(c)",
    // hence the 4 taken off its size.
    EXPECT_TRUE(ExitCreditLine.substr(2).starts_with(name));
    EXPECT_EQ(MenuCreditLine.substr(0, 2), "  ");
    EXPECT_EQ(MenuCreditLine.substr(2, name.size()), name);
    EXPECT_TRUE(MenuCreditLine.ends_with("(c) 91,94"));
}

// --- The whole run --------------------------------------------------------------

struct StartUpRun {
    // Stays empty if start-up returns without throwing ProgramExit, so a comparison with 0 then
    // fails.
    std::optional<int> exitCode;
    uint64_t endMicros = 0;
};

StartUpRun RunStartUp(HeadlessPc& pc) {
    StartUpRun run;
    try {
        StartUp(pc.machine);
    } catch (const ProgramExit& exit) {
        run.exitCode = exit.code;
    }
    // Read after the catch, so the time is recorded whichever way the run ended.
    run.endMicros = pc.host.NowMicros();
    return run;
}

// "Exit To DOS", the fourth item of the main menu, chosen from a moment on.
void ChooseExitAt(HeadlessHost& host, uint64_t micros) {
    // Three Downs take the bar from item 1 to item 4, and Enter follows 300 ms after the first.
    // The moment must lie after the splash has ended, or the splash would swallow the first Down.
    for (int i = 0; i < 3; ++i)
        host.KeyAt(micros + i * 100'000, {0, 80});  // Down
    host.KeyAt(micros + 300'000, {13, 28});
}

TEST(StartUp, RunsSplashMenuAndExitScreenToABlueScreenAndExitCode0) {
    for (bool mouse : {true, false}) {
        SCOPED_TRACE(mouse ? "with a mouse" : "without a mouse");
        HeadlessPc pc(WithMouse(mouse));
        pc.host.KeyAt(kSecond, {'a', 30});  // during the splash: thrown away
        ChooseExitAt(pc.host, 2 * kSecond);
        pc.host.KeyAt(3 * kSecond, {'b', 48});  // during the exit screen: left
        const StartUpRun run = RunStartUp(pc);
        EXPECT_EQ(run.exitCode, 0);
        // Enter comes at 2.3 seconds, so a full exit wait would last until about 6.3; the key at 3
        // seconds must have ended it.
        EXPECT_LT(run.endMicros, 4 * kSecond);
        ExpectedScreen(' ', 0x1F).ExpectOn(pc.machine);
        EXPECT_EQ(ReadKeyNoWait(pc.machine), "b");
        // A second read finds nothing, so the splash's key did not linger behind the "b".
        EXPECT_EQ(ReadKeyNoWait(pc.machine), "");
        // The cursor as the program found it, at row 1, column 1.
        EXPECT_EQ(pc.machine.Bda().Read16(BiosDataArea::kCursorShape), 0x0607);
        const CursorInfo cursor = pc.machine.Video().GetCursor(0);
        EXPECT_EQ(cursor.row, 0);
        EXPECT_EQ(cursor.column, 0);
        EXPECT_EQ(Shell(pc.machine).ScreenBuffer.size(), 2002u);
        EXPECT_EQ(Shell(pc.machine).MouseFlag, mouse ? -1 : 0);
    }
}

TEST(StartUp, WithoutAKeyTheExitScreenWaitsItsFourSeconds) {
    HeadlessPc pc;
    // No key comes before 10 seconds, so the splash runs out its own four seconds and the menu is
    // already waiting.
    ChooseExitAt(pc.host, 10 * kSecond);
    const StartUpRun run = RunStartUp(pc);
    EXPECT_EQ(run.exitCode, 0);
    const uint64_t exitScreenFrom = 10 * kSecond + 300'000;
    // The pause counts 73 changes of the tick count, the first of which
    // may come at once: at least 72 ticks (of about 54.9 ms) go by.
    EXPECT_GE(run.endMicros, exitScreenFrom + 72 * 54'925);
    // The window runs from about 14.25 to 14.5 seconds; 73 full ticks after Enter end near 14.31.
    EXPECT_LT(run.endMicros, exitScreenFrom + 4 * kSecond + 200'000);
    EXPECT_TRUE(pc.machine.Keyboard().Empty());
}

}  // namespace
}  // namespace orvante
