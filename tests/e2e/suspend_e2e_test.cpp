// The real program stopped and continued as a job: while it is stopped the
// terminal is as it was before the program started; continued, it has its
// modes again and the whole screen is drawn anew. Ctrl+Z typed at the
// keyboard is a key like any other.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "headless/host_temp_folder.h"
#include "menu_steps.h"
#include "pty_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

bool SameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

bool IsRaw(const termios& t) {
    return !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_iflag & (ICRNL | IXON));
}

bool SameCell(const VtermScreen::Cell& a, const VtermScreen::Cell& b) {
    return a.character == b.character && a.blink == b.blink &&
           vterm_color_is_equal(&a.foreground, &b.foreground) &&
           vterm_color_is_equal(&a.background, &b.background);
}

class SuspendAndResume : public ::testing::Test {
protected:
    PtyOptions Options() const { return ProgramIn(folder.Root()); }
    HostTempFolder folder;
};

TEST_F(SuspendAndResume, StoppedTheTerminalIsAsBeforeContinuedEveryCellIsBack) {
    PtySession session(Options(), PtyParent::TestAsJobShell);
    FromSplashToMenu(session);
    session.Type("\x1b[B");  // the bar on the second item, so the screen is this one
    session.Read();
    ASSERT_TRUE(session.WaitForText("ORVANTE(c) MENU", 1s));
    std::this_thread::sleep_for(100ms);
    session.Read();
    std::vector<VtermScreen::Cell> shown;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column)
            shown.push_back(session.Screen().At(row, column));
    }
    ASSERT_TRUE(IsRaw(session.Settings()));

    session.Mark();
    ::kill(session.Program(), SIGTSTP);
    ASSERT_EQ(session.WaitForStop(5s), SIGTSTP);
    EXPECT_TRUE(SameSettings(session.Settings(), session.SettingsBefore()))
        << "the terminal's settings from before the start";
    session.Read();
    for (std::string_view mode :
         {"\x1b[?1003l", "\x1b[?1006l", "\x1b[?1000l", "\x1b[?25h", "\x1b[?7h", "\x1b[0m"}) {
        EXPECT_NE(session.OutputSinceMark().find(mode), std::string::npos)
            << "not given back: " << mode.substr(1);
    }

    session.Mark();
    ::kill(session.Program(), SIGCONT);
    // Drawn anew on a terminal whose contents the program cannot know.
    int differences = -1;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (differences != 0 && std::chrono::steady_clock::now() < until) {
        session.Read();
        VtermScreen fresh(25, 80);
        fresh.Feed(std::string(2000, '#'));
        fresh.Feed(session.OutputSinceMark());
        differences = 0;
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column)
                differences += !SameCell(fresh.At(row, column), shown[row * 80 + column]);
        }
    }
    EXPECT_EQ(differences, 0) << "cells not drawn again after the resume";
    EXPECT_TRUE(IsRaw(session.Settings()));
    EXPECT_NE(session.OutputSinceMark().find("\x1b[?1003h"), std::string::npos)
        << "mouse tracking again";
    EXPECT_NE(session.OutputSinceMark().find("\x1b[?7l"), std::string::npos);

    // And it goes on where it was: Up puts the bar on the first item, and
    // Ctrl+Z there is a key that runs it, no suspend.
    session.Type("\x1b[A");
    std::this_thread::sleep_for(100ms);
    session.Type("\x1a");
    ASSERT_TRUE(session.WaitForText("[Enter To Accept Default]", 5s)) << session.Picture();
    EXPECT_FALSE(session.WaitForStop(200ms));
}

}  // namespace
}  // namespace orvante::e2e
