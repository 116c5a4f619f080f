#include "terminal/terminal_host.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "input/keyboard_mouse.h"
#include "platform/machine.h"
#include "platform/program_exit.h"
#include "platform/scan_codes.h"
#include "vterm_screen.h"

namespace orvante {
namespace {

// A pseudo-terminal: the host runs on its terminal side, the test plays the
// terminal emulator on the other.
class Pty {
public:
    explicit Pty(int rows = 25, int columns = 80) {
        winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
        if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
            throw std::runtime_error("openpty");
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~Pty() {
        CloseMaster();
        ::close(slave_);
    }
    int Slave() const { return slave_; }
    // The terminal emulator goes away: the terminal side is hung up.
    void CloseMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    void Type(std::string_view bytes) const {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the host wrote, until it has been quiet for a moment.
    std::string Output() const {
        std::string text;
        char buffer[8192];
        for (;;) {
            pollfd fd{master_, POLLIN, 0};
            if (::poll(&fd, 1, 50) <= 0) break;
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }
    void Resize(int rows, int columns) const {
        winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
        ::ioctl(master_, TIOCSWINSZ, &size);
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

termios SettingsOf(int fd) {
    termios t{};
    ::tcgetattr(fd, &t);
    return t;
}

// Compares flags and control characters one by one, because a byte comparison of the structs could
// trip over padding.
bool SameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// The shell's screen as the test's terminal shows it before the program
// starts: a prompt, a command's output, the cursor after the last prompt.
void FeedShellScreen(VtermScreen& term) {
    term.Feed("$ ls\r\nnotes.txt  other.txt\r\n$ orvante notes.txt");
}

void ExpectShellScreen(const VtermScreen& term) {
    EXPECT_EQ(term.RowText(0, 20), "$ ls                ");
    EXPECT_EQ(term.RowText(1, 20), "notes.txt  other.txt");
    EXPECT_EQ(term.RowText(2, 20), "$ orvante notes.txt ");
    EXPECT_EQ(term.RowText(3, 20), std::string(20, ' '));
    EXPECT_EQ(term.Cursor().row, 2);
    EXPECT_EQ(term.Cursor().col, 19);
}

// Output is drained between the steps, so the closing sequences are looked for only in what
// Restore wrote.
TEST(TerminalHostTest, TakesRawModeWithMouseTrackingAndGivesEverythingBack) {
    Pty pty;
    const termios before = SettingsOf(pty.Slave());
    TerminalHost host(pty.Slave(), pty.Slave(), TerminalProfile{true, ColorDepth::Ansi16});
    host.Start();
    const termios raw = SettingsOf(pty.Slave());
    EXPECT_FALSE(raw.c_lflag & ISIG) << "Ctrl+C must arrive as a key";
    EXPECT_FALSE(raw.c_lflag & ICANON);
    EXPECT_FALSE(raw.c_lflag & ECHO);
    EXPECT_FALSE(raw.c_iflag & IXON) << "Ctrl+S and Ctrl+Q are keys too";
    EXPECT_FALSE(raw.c_iflag & ICRNL) << "Enter must arrive as 13";
    const std::string start = pty.Output();
    EXPECT_TRUE(Contains(start, "\x1b[?1003h")) << "any-motion tracking";
    EXPECT_TRUE(Contains(start, "\x1b[?1006h")) << "SGR reports";
    EXPECT_FALSE(Contains(start, "\x1b[?1049h")) << "no alternate screen";

    host.Restore();
    EXPECT_TRUE(SameSettings(SettingsOf(pty.Slave()), before));
    const std::string end = pty.Output();
    // Mouse modes off, colours reset, cursor shown in its default shape, line wrapping on. The
    // failure message drops the leading escape byte so that it prints as plain text.
    for (std::string_view mode : {"\x1b[?1003l", "\x1b[?1006l", "\x1b[?1000l", "\x1b[0m",
                                  "\x1b[?25h", "\x1b[0 q", "\x1b[?7h"}) {
        EXPECT_TRUE(Contains(end, mode)) << "mode not given back: " << mode.substr(1);
    }
    host.Restore();  // a second time changes nothing
    EXPECT_EQ(pty.Output(), "");
}

TEST(TerminalHostTest, NoMouseTrackingOnATerminalWithoutAMouse) {
    Pty pty;
    TerminalHost host(pty.Slave(), pty.Slave(), TerminalProfile{false, ColorDepth::Ansi16});
    host.Start();
    // The prefix matches modes 1000 to 1009, so one search rules out both the tracking modes and
    // the SGR reports.
    EXPECT_FALSE(Contains(pty.Output(), "\x1b[?100"));
}

// A pipe can be read and written but has no terminal settings, so raw mode cannot be taken and
// Start must throw.
TEST(TerminalHostTest, StartFailsClearlyWithoutATerminal) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    TerminalHost host(fds[0], fds[1], TerminalProfile{});
    EXPECT_THROW(host.Start(), std::runtime_error);
    ::close(fds[0]);
    ::close(fds[1]);
}

class TerminalHostRun : public testing::Test {
protected:
    explicit TerminalHostRun(TerminalProfile profile = {true, ColorDepth::Ansi16}, int rows = 25,
                             int columns = 80)
        : pty(rows, columns), host(pty.Slave(), pty.Slave(), profile) {
        host.Start();
        pty.Output();
    }
    Pty pty;
    TerminalHost host;
    Machine pc{MachineConfig{}, host};
};

TEST_F(TerminalHostRun, TypedKeysReachTheKeyboardBufferAsBiosPairs) {
    pty.Type("\x1b[Ax\x03\r\x1a");
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{0, scan::kUp}));
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{'x', 45}));
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{3, scan::kLetterC}));
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{13, scan::kEnter}));
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{26, 44})) << "Ctrl+Z is a key, not a suspend";
}

TEST_F(TerminalHostRun, KeysBeyondAFullBufferWaitTheirTurn) {
    const std::string typed = "abcdefghijklmnopqrst";  // more than the 15 slots
    pty.Type(typed);
    // One idle call takes in the typing while nobody reads the keyboard. Of the 20 letters 15 fit;
    // the other five must be held back, not dropped, and follow in order as the reads free slots.
    host.Idle(pc, host.NowMicros() + 20000);
    EXPECT_FALSE(pc.Keyboard().Empty());
    std::string got;
    for (size_t i = 0; i < typed.size(); ++i)
        got += static_cast<char>(pc.Keyboard().Read().character);
    EXPECT_EQ(got, typed);
}

TEST_F(TerminalHostRun, LoneEscapeArrivesAfterItsWait) {
    pty.Type("\x1b");
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{27, scan::kEscape}));
    EXPECT_TRUE(pc.Keyboard().Empty());
}

TEST_F(TerminalHostRun, MouseReportsReachTheDriver) {
    pc.Mouse().Reset();
    // SGR reports count cells from 1 and the driver counts pixels from 0, 8 to a cell: column 10
    // gives (10 - 1) * 8 = 72, row 5 gives (5 - 1) * 8 = 32. The final M is a press, the m a
    // release.
    pty.Type("\x1b[<0;10;5M\x1b[<0;10;5m");
    std::vector<MouseState> seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls as a DOS program would, keeping the first state with the button down and then the
    // first with it up. The five-second limit turns a lost report into a failure instead of a
    // hang.
    while (seen.size() < 2 && std::chrono::steady_clock::now() < until) {
        const MouseState s = pc.Mouse().GetStatus();
        if (seen.empty() ? s.buttons == 1 : s.buttons == 0) seen.push_back(s);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (MouseState{1, 72, 32}));
    EXPECT_EQ(seen[1], (MouseState{0, 72, 32}));
}

TEST_F(TerminalHostRun, TheWheelTypesUpAndDownAndButton8IsNoClick) {
    pc.Mouse().Reset();
    pc.Mouse().GetStatus();
    pty.Type("\x1b[<65;10;5M\x1b[<65;10;5M\x1b[<64;10;5M\x1b[<128;10;5M");
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{0, scan::kDown}));
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{0, scan::kDown}));
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{0, scan::kUp}));
    EXPECT_EQ(pc.Mouse().GetStatus().buttons, 0);
    EXPECT_TRUE(pc.Keyboard().Empty());
}

// Waits until the terminal side has bytes to read, unread.
void WaitForInput(int fd) {
    pollfd wait{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, 5000), 1);
}

TEST_F(TerminalHostRun, AFlushTakesTheKeysTypedAheadWithItButKeepsTheMouse) {
    pc.Mouse().Reset();
    // A paste of 40 keys: 15 fill the buffer, the host holds the rest.
    pty.Type(std::string(40, 'p'));
    host.Idle(pc, host.NowMicros() + 20000);
    ASSERT_FALSE(pc.Keyboard().Empty());
    FlushKeyboard(pc);
    for (int i = 0; i < 3; ++i)
        host.Idle(pc, host.NowMicros() + 5000);
    EXPECT_TRUE(pc.Keyboard().Empty());

    // Keys the terminal sent that were not read yet go too; the mouse report
    // among them still tells where the pointer is.
    pty.Type("qqq\x1b[<35;10;5Mqqq");
    WaitForInput(pty.Slave());
    FlushKeyboard(pc);
    for (int i = 0; i < 3; ++i)
        host.Idle(pc, host.NowMicros() + 5000);
    EXPECT_TRUE(pc.Keyboard().Empty());
    ASSERT_TRUE(pc.Mouse().Pointer().has_value());
    EXPECT_EQ(*pc.Mouse().Pointer(), (MouseState{0, 72, 32}));

    // What is typed after the flush arrives.
    pty.Type("z");
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{'z', 44}));
}

TEST_F(TerminalHostRun, TheMouseCursorIsDrawnOnlyWhereTheTerminalReportedThePointer) {
    pc.Mouse().Reset();
    pc.Mouse().ShowCursor();
    // The power-on screen is blanks in white on black: an inverted cell
    // shows a white background.
    auto whiteCells = [](const VtermScreen& term) {
        std::vector<std::pair<int, int>> cells;
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column)
                if (term.At(row, column).background.indexed.idx == 7)
                    cells.emplace_back(row, column);
        return cells;
    };
    VtermScreen term(25, 80);
    host.Idle(pc, host.NowMicros() + 1000);
    term.Feed(pty.Output());
    EXPECT_TRUE(whiteCells(term).empty()) << "no pointer reported: no mouse cursor";

    pty.Type("\x1b[<35;10;5M");
    for (int i = 0; i < 3; ++i)
        host.Idle(pc, host.NowMicros() + 20000);
    term.Feed(pty.Output());
    EXPECT_EQ(whiteCells(term), (std::vector<std::pair<int, int>>{{4, 9}}));
}

TEST_F(TerminalHostRun, TheScreenReachesTheTerminalAndTheCursorStaysAtTheEnd) {
    const FarPointer base = pc.Video().PageAddress(0);
    const std::string text = "ORVANTE";
    for (size_t i = 0; i < text.size(); ++i) {
        // A cell is two bytes, the character low and the attribute high. Row 3, column 5 starts at
        // (3 * 80 + 5) * 2 = 490; attribute 0x1F is background 1 with foreground 15.
        pc.Memory().WriteCell(
            FarPointer{base.segment, static_cast<uint16_t>(base.offset + (3 * 80 + 5 + i) * 2)},
            static_cast<uint16_t>(0x1F00 | static_cast<uint8_t>(text[i])));
    }
    pc.Video().SetCursorPosition(0, 8, 2);
    host.Idle(pc, host.NowMicros() + 1000);
    // The same emulator takes both outputs, so the text must survive whatever Finish writes on top
    // of the earlier drawing.
    VtermScreen term(25, 80);
    term.Feed(pty.Output());
    EXPECT_EQ(term.RowText(3, 80).substr(5, 7), "ORVANTE");
    // The PC palette numbers blue 1, the ANSI palette 4, as their red and blue bits are swapped;
    // 15 is bright white in both.
    EXPECT_EQ(term.At(3, 5).background.indexed.idx, 4) << "blue background";
    EXPECT_EQ(term.At(3, 5).foreground.indexed.idx, 15) << "bright white";

    // The program ends with the cursor elsewhere: the last screen stays and
    // the terminal's cursor goes where the BIOS cursor is.
    pc.Video().SetCursorPosition(0, 12, 30);
    host.Finish(pc);
    term.Feed(pty.Output());
    EXPECT_EQ(term.RowText(3, 80).substr(5, 7), "ORVANTE");
    EXPECT_EQ(term.Cursor().row, 12);
    EXPECT_EQ(term.Cursor().col, 30);
    EXPECT_TRUE(term.CursorVisible());
}

TEST(TerminalHostTest, OnTheAlternateScreenTheShellsScreenComesBackWhenTheProgramEnds) {
    Pty pty;
    VtermScreen term(25, 80);
    FeedShellScreen(term);
    TerminalHost host(pty.Slave(), pty.Slave(), TerminalProfile{true, ColorDepth::Ansi16}, {},
                      {.alternateScreen = true});
    host.Start();
    Machine pc{MachineConfig{}, host};
    const FarPointer base = pc.Video().PageAddress(0);
    pc.Memory().WriteCell(base, 0x1F00 | 'P');
    host.Idle(pc, host.NowMicros() + 1000);
    const std::string shown = pty.Output();
    // Taken before anything is drawn, so no cell of the shell's is touched.
    ASSERT_EQ(shown.rfind("\x1b[?1049h", 0), 0u) << "the alternate screen first";
    term.Feed(shown);
    EXPECT_EQ(term.At(0, 0).character, U'P');
    EXPECT_EQ(term.RowText(1, 9), std::string(9, ' ')) << "the program's screen alone";

    pc.Video().SetCursorPosition(0, 12, 30);
    host.Finish(pc);
    const std::string end = pty.Output();
    const size_t leave = end.find("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos);
    EXPECT_LT(end.find("\x1b[?1003l"), leave) << "modes given back on the program's screen";
    EXPECT_EQ(end.size(), leave + 8) << "nothing after it moves the shell's cursor";
    term.Feed(end);
    ExpectShellScreen(term);
    EXPECT_TRUE(term.CursorVisible());
}

TEST(TerminalHostTest, WithInterruptEndsCtrlCEndsTheProgramWithTwoAndOtherKeysStayKeys) {
    Pty pty;
    TerminalHost host(pty.Slave(), pty.Slave(), TerminalProfile{true, ColorDepth::Ansi16}, {},
                      {.interruptEnds = true});
    host.Start();
    Machine pc{MachineConfig{}, host};
    pty.Type("a\x1b[B");
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{'a', 30}));
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{0, scan::kDown}));
    pty.Type("x\x03y");
    std::optional<int> code;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!code && std::chrono::steady_clock::now() < until) {
        try {
            host.Idle(pc, host.NowMicros() + 10000);
        } catch (const ProgramExit& exit) {
            code = exit.code;
        }
    }
    EXPECT_EQ(code, 2);
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{'x', 45})) << "what came before it stays";
    EXPECT_FALSE(pc.Keyboard().Peek()) << "nothing after it arrives";
}

// Inside a long service the program may be half way through drawing: the
// screen goes out only once the work has lasted a while (100 ms), so the
// answer to a key that takes a few milliseconds is shown whole, at once,
// when the program next polls.
TEST_F(TerminalHostRun, WorkInsideAServiceIsShownOnlyOnceItHasLastedAWhile) {
    using namespace std::chrono_literals;
    const FarPointer base = pc.Video().PageAddress(0);
    const auto write = [&](int column, char c) {
        pc.Memory().WriteCell(
            FarPointer{base.segment, static_cast<uint16_t>(base.offset + (2 * 80 + column) * 2)},
            static_cast<uint16_t>(0x1F00 | static_cast<uint8_t>(c)));
    };
    host.Poll(pc);  // the program polls: its screen is whole
    const uint64_t polled = host.NowMicros();
    pty.Output();
    write(0, 'H');
    std::this_thread::sleep_for(30ms);  // past the frame rate, not past 100 ms
    host.Busy(pc);
    const uint64_t busyAt = host.NowMicros();
    const std::string early = pty.Output();
    if (busyAt - polled < 100000) {
        EXPECT_EQ(early, "") << "a half-drawn screen went out";
    }

    std::this_thread::sleep_for(110ms);
    write(1, 'I');
    host.Busy(pc);
    VtermScreen term(25, 80);
    term.Feed(pty.Output());
    EXPECT_EQ(term.RowText(2, 80).substr(0, 2), "HI") << "long work is shown";

    write(2, '!');
    std::this_thread::sleep_for(20ms);
    host.Poll(pc);
    term.Feed(pty.Output());
    EXPECT_EQ(term.RowText(2, 80).substr(0, 3), "HI!") << "a poll shows the screen at once";
}

// The host on a clock the test moves by hand, so that "before the next
// frame may go out" holds by construction: the clock stands still inside
// one frame's slot unless the test moves it.
class PacedHostRun : public testing::Test {
protected:
    PacedHostRun()
        : host(pty.Slave(), pty.Slave(), TerminalProfile{true, ColorDepth::Ansi16},
               [this] { return clock; }) {
        host.Start();
        host.Idle(pc, clock + 1000);  // the first frame
        shown.Feed(pty.Output());
    }
    void Draw(int column, char c) {
        const FarPointer base = pc.Video().PageAddress(0);
        pc.Memory().WriteCell(
            FarPointer{base.segment, static_cast<uint16_t>(base.offset + (6 * 80 + column) * 2)},
            static_cast<uint16_t>(0x1F00 | static_cast<uint8_t>(c)));
    }
    // Types a key and waits until the host's side of the terminal can read it.
    void Type(std::string_view key) {
        pty.Type(key);
        pollfd fd{pty.Slave(), POLLIN, 0};
        ASSERT_EQ(::poll(&fd, 1, 5000), 1);
    }
    // The program waits for its next key: the host may show the screen.
    std::string Wait() {
        host.Idle(pc, clock + 1000);
        std::string out = pty.Output();
        shown.Feed(out);
        return out;
    }
    char Shown(int column) { return static_cast<char>(shown.At(6, column).character); }

    uint64_t clock = 5'000'000;
    Pty pty;
    TerminalHost host;
    Machine pc{MachineConfig{}, host};
    VtermScreen shown{25, 80};
};

TEST_F(PacedHostRun, AKeysAnswerGoesOutAsSoonAsItIsDrawnAndOtherChangesKeepTheFrameRate) {
    clock += 2000;  // a key typed as soon as the first frame arrived
    Type("x");
    EXPECT_EQ(pc.Keyboard().Read().character, 'x');
    Draw(0, 'X');
    EXPECT_NE(Wait(), "") << "the answer waited for the next frame";
    EXPECT_EQ(Shown(0), 'X');

    // A change the program makes by itself (a clock, arriving text) waits
    // for its slot.
    clock += 1000;
    Draw(1, 'T');
    EXPECT_EQ(Wait(), "");
    clock += 16667;
    Wait();
    EXPECT_EQ(Shown(1), 'T');

    // A key that comes when the slot has not passed since that frame is
    // answered at once again.
    clock += 1000;
    Type("y");
    EXPECT_EQ(pc.Keyboard().Read().character, 'y');
    Draw(2, 'Y');
    Wait();
    EXPECT_EQ(Shown(2), 'Y');
}

TEST_F(PacedHostRun, KeysThatArriveWhileTheProgramDrawsAreAnsweredByOneFrame) {
    clock += 2000;
    const std::string keys = "abcdefgh";
    Type(keys.substr(0, 1));
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        ASSERT_EQ(pc.Keyboard().Read().character, keys[i]);
        Draw(0, static_cast<char>(keys[i] - 'a' + 'A'));
        // The next key comes while this one's answer is drawn: the answer
        // is stale before it could go out.
        if (i + 1 < keys.size()) {
            Type(keys.substr(i + 1, 1));
            EXPECT_EQ(Wait(), "") << "a frame went out for a key already answered again";
        }
    }
    EXPECT_NE(Wait(), "");
    EXPECT_EQ(Shown(0), 'H');

    // A flood that lasts still shows the screen at the frame rate.
    Type("i");
    ASSERT_EQ(pc.Keyboard().Read().character, 'i');
    Draw(0, 'I');
    clock += 16667;
    Type("j");
    EXPECT_NE(Wait(), "");
    EXPECT_EQ(Shown(0), 'I');
}

TEST_F(TerminalHostRun, ARepaintSendsEveryCellAgainAndOtherwiseNothingIsResent) {
    const FarPointer base = pc.Video().PageAddress(0);
    const std::string text = "ORVANTE";
    for (size_t i = 0; i < text.size(); ++i) {
        pc.Memory().WriteCell(
            FarPointer{base.segment, static_cast<uint16_t>(base.offset + (3 * 80 + 5 + i) * 2)},
            static_cast<uint16_t>(0x1F00 | static_cast<uint8_t>(text[i])));
    }
    host.Idle(pc, host.NowMicros() + 1000);
    pty.Output();
    // Nothing changed: nothing goes out.
    host.Idle(pc, host.NowMicros() + 1000);
    EXPECT_EQ(pty.Output(), "");
    // Asked to repaint: the whole screen again, on a terminal that lost it.
    host.RepaintDisplay();
    host.Idle(pc, host.NowMicros() + 1000);
    VtermScreen term(25, 80);
    term.Feed(pty.Output());
    EXPECT_EQ(term.RowText(3, 80).substr(5, 7), "ORVANTE");
    EXPECT_EQ(term.At(3, 5).background.indexed.idx, 4) << "blue background";
}

TEST_F(TerminalHostRun, ABeepIsTheTerminalsBell) {
    host.Beep();
    EXPECT_EQ(pty.Output(), "\a");
}

TEST_F(TerminalHostRun, AResizeRedrawsOrAsksForMoreRoom) {
    host.Idle(pc, host.NowMicros() + 1000);
    pty.Output();
    pty.Resize(20, 60);
    ::raise(SIGWINCH);
    // The poll that takes the new size in leaves the program its turn to
    // draw for it; the next one shows the screen.
    host.Idle(pc, host.NowMicros() + 30000);
    EXPECT_EQ(host.DisplaySize().columns, 60);
    EXPECT_EQ(host.DisplaySize().rows, 20);
    EXPECT_EQ(pty.Output(), "");
    host.Idle(pc, host.NowMicros() + 30000);
    VtermScreen small(20, 60);
    small.Feed(pty.Output());
    const std::string request = TooSmallMessage(60, 20).front();
    EXPECT_EQ(small.RowText(0, 60), request + std::string(60 - request.size(), ' '));

    pty.Resize(25, 80);
    ::raise(SIGWINCH);
    host.Idle(pc, host.NowMicros() + 30000);
    host.Idle(pc, host.NowMicros() + 30000);
    VtermScreen again(25, 80);
    again.Feed(pty.Output());
    EXPECT_EQ(again.RowText(0, 80), std::string(80, ' '));
    EXPECT_EQ(again.At(0, 0).background.indexed.idx, 0) << "the screen is drawn again";
}

// A program that follows the terminal's size: the text mode it sets on a
// resize fills the terminal, and the old mode's screen (too large for the
// smaller terminal) is never shown there in between.
TEST_F(TerminalHostRun, AModeOfTheTerminalsSizeFillsItAndFollowsAResize) {
    auto followTheTerminal = [&] {
        ASSERT_TRUE(pc.Video().SetTextMode(pc.Video().ReadDisplaySize()));
        const TextModeSize size = pc.Video().Size();
        const FarPointer base = pc.Video().PageAddress(0);
        // A mark in each corner.
        for (const auto& [row, column] :
             {std::pair{0, 0}, std::pair{0, size.columns - 1}, std::pair{size.rows - 1, 0},
              std::pair{size.rows - 1, size.columns - 1}}) {
            pc.Memory().WriteCell(
                FarPointer{base.segment,
                           static_cast<uint16_t>(base.offset + (row * size.columns + column) * 2)},
                0x1E00 | '#');
        }
    };
    pty.Resize(40, 120);
    ::raise(SIGWINCH);
    host.Idle(pc, host.NowMicros() + 30000);
    EXPECT_EQ(pty.Output(), "");
    followTheTerminal();
    host.Poll(pc);
    VtermScreen large(40, 120);
    large.Feed(pty.Output());
    for (const auto& [row, column] :
         {std::pair{0, 0}, std::pair{0, 119}, std::pair{39, 0}, std::pair{39, 119}}) {
        EXPECT_EQ(large.RowText(row, 120)[static_cast<size_t>(column)], '#')
            << row << "," << column;
    }

    pty.Resize(30, 100);
    ::raise(SIGWINCH);
    host.Idle(pc, host.NowMicros() + 30000);
    const std::string between = pty.Output();
    EXPECT_FALSE(Contains(between, "Please make")) << "the request flashed before the new mode";
    followTheTerminal();
    host.Poll(pc);
    VtermScreen smaller(30, 100);
    smaller.Feed(between + pty.Output());
    EXPECT_EQ(smaller.RowText(0, 100)[0], '#');
    EXPECT_EQ(smaller.RowText(29, 100)[99], '#');
    EXPECT_EQ(smaller.RowText(0, 100).substr(1, 98), std::string(98, ' '));
}

TEST(TerminalHostSignalTest, AnEndingSignalGivesTheTerminalBackAndEndsTheProgram) {
    // Those that ask the program to end, and those of a program that fails;
    // on the alternate screen too, which the shell's screen replaces.
    for (const bool alternate : {false, true})
        for (int signal :
             {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV}) {
            SCOPED_TRACE(signal);
            SCOPED_TRACE(alternate ? "alternate screen" : "one screen");
            Pty pty;
            const termios before = SettingsOf(pty.Slave());
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                TerminalHost host(pty.Slave(), pty.Slave(),
                                  TerminalProfile{true, ColorDepth::Ansi16}, {},
                                  {.alternateScreen = alternate});
                host.Start();
                for (;;)
                    ::pause();
            }
            std::string output;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!Contains(output, "\x1b[?1006h") && std::chrono::steady_clock::now() < until)
                output += pty.Output();
            ASSERT_TRUE(Contains(output, "\x1b[?1006h"));
            ::kill(child, signal);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
            EXPECT_TRUE(SameSettings(SettingsOf(pty.Slave()), before));
            const std::string end = pty.Output();
            EXPECT_TRUE(Contains(end, "\x1b[?1003l"));
            EXPECT_TRUE(Contains(end, "\x1b[?25h"));
            EXPECT_TRUE(Contains(end, "\x1b[?7h"));
            EXPECT_EQ(Contains(end, "\x1b[?1049l"), alternate);
        }
}

// The first mouse state the driver gives that matches, within a few seconds.
std::optional<MouseState> MouseWhen(Machine& pc, const std::function<bool(MouseState)>& wanted) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        const MouseState s = pc.Mouse().GetStatus();
        if (wanted(s)) return s;
    }
    return std::nullopt;
}

class CentredHostRun : public TerminalHostRun {
protected:
    CentredHostRun() : TerminalHostRun({true, ColorDepth::Ansi16}, 40, 120) {}
};

TEST_F(CentredHostRun, TheScreenIsCentredAndThePointerTakenOntoIt) {
    const FarPointer base = pc.Video().PageAddress(0);
    pc.Memory().WriteCell(base, 0x4F00 | 'A');
    pc.Memory().WriteCell(FarPointer{base.segment, static_cast<uint16_t>(base.offset + 3998)},
                          0x4F00 | 'Z');
    host.Idle(pc, host.NowMicros() + 1000);
    VtermScreen term(40, 120);
    term.Feed(pty.Output());
    EXPECT_EQ(term.At(7, 20).character, U'A');
    EXPECT_EQ(term.At(31, 99).character, U'Z');

    pc.Mouse().Reset();
    struct Report {
        int row, column;  // on the terminal, from 1
        uint16_t x, y;    // in mouse units on the screen
    };
    for (const Report r : {Report{16, 50, 29 * 8, 8 * 8}, Report{1, 1, 0, 0},
                           Report{40, 120, 79 * 8, 24 * 8}, Report{8, 21, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "row " << r.row << ", column " << r.column);
        const std::string at = std::to_string(r.column) + ";" + std::to_string(r.row);
        pty.Type("\x1b[<0;" + at + "M");
        const auto pressed = MouseWhen(pc, [](MouseState s) { return s.buttons == 1; });
        ASSERT_TRUE(pressed);
        EXPECT_EQ(*pressed, (MouseState{1, r.x, r.y}));
        pty.Type("\x1b[<0;" + at + "m");
        ASSERT_TRUE(MouseWhen(pc, [](MouseState s) { return s.buttons == 0; }));
    }
}

class SmallHostRun : public TerminalHostRun {
protected:
    SmallHostRun() : TerminalHostRun({true, ColorDepth::Ansi16}, 20, 60) {}
};

TEST_F(SmallHostRun, WhatIsTypedWhileTheTerminalIsTooSmallIsDroppedNotKept) {
    pc.Mouse().Reset();
    pty.Type("x\r\x1b[B\x1b[<0;10;5M");
    for (int i = 0; i < 5; ++i)
        host.Idle(pc, host.NowMicros() + 10000);
    EXPECT_TRUE(pc.Keyboard().Empty());
    EXPECT_EQ(pc.Mouse().GetStatus().buttons, 0);

    pty.Resize(25, 80);
    ::raise(SIGWINCH);
    for (int i = 0; i < 5; ++i)
        host.Idle(pc, host.NowMicros() + 10000);
    EXPECT_TRUE(pc.Keyboard().Empty()) << "nothing typed blind acts once the screen shows";
    EXPECT_EQ(pc.Mouse().GetStatus().buttons, 0);

    pty.Type("y");
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{'y', 21}));
}

// ---- The host in a process of its own, as the program runs it ----

// Waits for a change of the child's state (waitpid's options), for a while.
std::optional<int> WaitStatus(pid_t child, int options, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, options | WNOHANG);
        if (done == child) return status;
        if (done < 0 || std::chrono::steady_clock::now() >= until) return std::nullopt;
        ::usleep(2000);
    }
}

// What the host writes, until the output holds the text (or a few seconds pass).
std::string OutputUntil(const Pty& pty, std::string_view text) {
    std::string output;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Contains(output, text) && std::chrono::steady_clock::now() < until)
        output += pty.Output();
    return output;
}

// A screen every cell of which differs from the next: characters, colours,
// blink; the cursor in the middle.
void DrawPattern(Machine& pc) {
    const FarPointer base = pc.Video().PageAddress(0);
    for (uint16_t i = 0; i < 2000; ++i) {
        pc.Memory().WriteCell(FarPointer{base.segment, static_cast<uint16_t>(base.offset + 2 * i)},
                              static_cast<uint16_t>((i * 7 + i / 256) % 256 << 8 | i % 256));
    }
    pc.Video().SetCursorPosition(0, 12, 30);
}

using HostBody = std::function<void(TerminalHost&, Machine&)>;

// Forks a process that runs a host on the pty's terminal side, in a process
// group of its own as a shell's job is, and then the body (which never
// returns).
pid_t RunHostInChild(Pty& pty, const HostBody& body, TerminalUse use = {}) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    ::setpgid(0, 0);
    pty.CloseMaster();  // the test's terminal emulator alone holds it
    TerminalHost host(pty.Slave(), pty.Slave(), TerminalProfile{true, ColorDepth::Ansi16}, {}, use);
    host.Start();
    Machine pc{MachineConfig{}, host};
    body(host, pc);
    ::_exit(0);
}

void WaitForKeys(TerminalHost&, Machine& pc) {
    DrawPattern(pc);
    for (;;)
        pc.Keyboard().Read();
}

bool IsRaw(const termios& t) {
    return !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_iflag & (ICRNL | IXON));
}

// Every cell of two terminals alike: character, colours, blink.
void ExpectSameCells(const VtermScreen& a, const VtermScreen& b, int rows, int columns) {
    int differences = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const VtermScreen::Cell x = a.At(row, column), y = b.At(row, column);
            const bool same = x.character == y.character && x.blink == y.blink &&
                              vterm_color_is_equal(&x.foreground, &y.foreground) &&
                              vterm_color_is_equal(&x.background, &y.background);
            if (!same && ++differences <= 5)
                ADD_FAILURE() << "row " << row + 1 << ", column " << column + 1;
        }
    }
}

TEST(TerminalHostJobControlTest, AStopGivesTheTerminalBackAndContinuingRedrawsEveryCell) {
    for (int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        SCOPED_TRACE(strsignal(signal));
        Pty pty;
        const termios before = SettingsOf(pty.Slave());
        const pid_t child = RunHostInChild(pty, WaitForKeys);
        VtermScreen shown(25, 80);
        shown.Feed(OutputUntil(pty, "\x1b[?25h"));  // the first frame ends with the cursor
        ASSERT_TRUE(IsRaw(SettingsOf(pty.Slave())));
        ASSERT_NE(shown.At(24, 79).character, U' ');

        ::kill(child, signal);
        const auto stopped = WaitStatus(child, WUNTRACED, std::chrono::seconds(5));
        ASSERT_TRUE(stopped && WIFSTOPPED(*stopped)) << "the process stops";
        EXPECT_EQ(WSTOPSIG(*stopped), signal);
        EXPECT_TRUE(SameSettings(SettingsOf(pty.Slave()), before)) << "the settings found";
        const std::string givenBack = pty.Output();
        for (std::string_view mode : {"\x1b[?1003l", "\x1b[?1006l", "\x1b[?1000l", "\x1b[?25h",
                                      "\x1b[?7h", "\x1b[0 q", "\x1b[0m", "\x1b[13;31H"}) {
            EXPECT_TRUE(Contains(givenBack, mode)) << "not given back: " << mode.substr(1);
        }

        ::kill(child, SIGCONT);
        const std::string again = OutputUntil(pty, "\x1b[?25h");
        EXPECT_TRUE(IsRaw(SettingsOf(pty.Slave())));
        EXPECT_TRUE(Contains(again, "\x1b[?1003h\x1b[?1006h")) << "mouse tracking again";
        EXPECT_TRUE(Contains(again, "\x1b[?7l")) << "autowrap off again";
        VtermScreen redrawn(25, 80);
        redrawn.Feed(std::string(40 * 80, 'x'));  // whatever the terminal showed meanwhile
        redrawn.Feed(again);
        ExpectSameCells(redrawn, shown, 25, 80);
        EXPECT_EQ(redrawn.Cursor().row, 12);
        EXPECT_EQ(redrawn.Cursor().col, 30);

        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
}

TEST(TerminalHostJobControlTest,
     OnTheAlternateScreenAStopShowsTheShellsScreenAndContinuingTheProgram) {
    Pty pty;
    VtermScreen term(25, 80);
    FeedShellScreen(term);
    const pid_t child = RunHostInChild(pty, WaitForKeys, {.alternateScreen = true});
    term.Feed(OutputUntil(pty, "\x1b[?25h"));
    ASSERT_NE(term.At(24, 79).character, U' ') << "the program's screen";
    ASSERT_NE(term.RowText(0, 4), "$ ls");

    ::kill(child, SIGTSTP);
    const auto stopped = WaitStatus(child, WUNTRACED, std::chrono::seconds(5));
    ASSERT_TRUE(stopped && WIFSTOPPED(*stopped));
    const std::string givenBack = pty.Output();
    EXPECT_TRUE(Contains(givenBack, "\x1b[?1049l"));
    term.Feed(givenBack);
    ExpectShellScreen(term);

    ::kill(child, SIGCONT);
    const std::string again = OutputUntil(pty, "\x1b[?25h");
    EXPECT_TRUE(Contains(again, "\x1b[?1049h"));
    term.Feed(again);
    EXPECT_NE(term.At(24, 79).character, U' ') << "the program's screen drawn again";
    EXPECT_NE(term.RowText(0, 4), "$ ls");

    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    term.Feed(pty.Output());
    ExpectShellScreen(term);
}

// The process's state letter in /proc ('T' for stopped).
char ProcessState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    const size_t end = stat.rfind(") ");
    return end == std::string::npos ? '?' : stat[end + 2];
}

bool WaitForState(pid_t pid, char state) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ProcessState(pid) != state) {
        if (std::chrono::steady_clock::now() >= until) return false;
        ::usleep(2000);
    }
    return true;
}

// A job-control shell on the pty: it starts the host as a job in the
// foreground and moves the job to the background ('b') or the foreground
// ('f') when told.
class JobShell {
public:
    explicit JobShell(Pty& pty) {
        int control[2], report[2];
        if (::pipe(control) != 0 || ::pipe(report) != 0) throw std::runtime_error("pipe");
        shell_ = ::fork();
        if (shell_ == 0) {
            ::close(control[1]);
            ::close(report[0]);
            ::setsid();
            ::ioctl(pty.Slave(), TIOCSCTTY, 0);
            ::signal(SIGTTOU, SIG_IGN);  // a shell's tcsetpgrp from the background
            int go[2];
            if (::pipe(go) != 0) ::_exit(1);
            const pid_t job = ::fork();
            if (job == 0) {
                ::close(go[1]);
                ::setpgid(0, 0);
                char byte;
                if (::read(go[0], &byte, 1) != 1) ::_exit(1);
                pty.CloseMaster();
                TerminalHost host(pty.Slave(), pty.Slave(),
                                  TerminalProfile{true, ColorDepth::Ansi16});
                host.Start();
                Machine pc{MachineConfig{}, host};
                WaitForKeys(host, pc);
            }
            ::setpgid(job, job);
            ::tcsetpgrp(pty.Slave(), job);
            [[maybe_unused]] ssize_t n = ::write(go[1], "g", 1);
            n = ::write(report[1], &job, sizeof job);
            char command;
            while (::read(control[0], &command, 1) == 1) {
                ::tcsetpgrp(pty.Slave(), command == 'f' ? job : ::getpgrp());
                n = ::write(report[1], &command, 1);
            }
            ::kill(job, SIGKILL);
            ::waitpid(job, nullptr, 0);
            ::_exit(0);
        }
        ::close(control[0]);
        ::close(report[1]);
        control_ = control[1];
        report_ = report[0];
        if (::read(report_, &job_, sizeof job_) != sizeof job_) throw std::runtime_error("no job");
    }
    ~JobShell() {
        ::close(control_);
        ::close(report_);
        ::waitpid(shell_, nullptr, 0);
    }
    pid_t Job() const { return job_; }
    void Move(char where) {
        char ack = 0;
        if (::write(control_, &where, 1) != 1 || ::read(report_, &ack, 1) != 1)
            throw std::runtime_error("the shell does not answer");
    }

private:
    pid_t shell_ = -1;
    pid_t job_ = -1;
    int control_ = -1;
    int report_ = -1;
};

TEST(TerminalHostJobControlTest, ContinuedInTheBackgroundItStopsAgainAndLeavesTheTerminalAlone) {
    Pty pty;
    const termios before = SettingsOf(pty.Slave());
    JobShell shell(pty);
    VtermScreen shown(25, 80);
    shown.Feed(OutputUntil(pty, "\x1b[?25h"));
    ASSERT_TRUE(IsRaw(SettingsOf(pty.Slave())));

    ::kill(shell.Job(), SIGTSTP);
    ASSERT_TRUE(WaitForState(shell.Job(), 'T'));
    EXPECT_TRUE(SameSettings(SettingsOf(pty.Slave()), before));
    pty.Output();

    // "bg": continued while the shell has the terminal. It must not take
    // the terminal or draw on it, and stops again.
    shell.Move('b');
    ::kill(shell.Job(), SIGCONT);
    ::usleep(300000);
    EXPECT_EQ(ProcessState(shell.Job()), 'T') << "stopped again, in the background";
    EXPECT_TRUE(SameSettings(SettingsOf(pty.Slave()), before)) << "the terminal is the shell's";
    EXPECT_FALSE(Contains(pty.Output(), "\x1b[2J")) << "nothing drawn from the background";

    // "fg": the terminal again, and the whole screen.
    shell.Move('f');
    ::kill(shell.Job(), SIGCONT);
    const std::string again = OutputUntil(pty, "\x1b[?25h");
    EXPECT_NE(ProcessState(shell.Job()), 'T');
    EXPECT_TRUE(IsRaw(SettingsOf(pty.Slave())));
    VtermScreen redrawn(25, 80);
    redrawn.Feed(again);
    ExpectSameCells(redrawn, shown, 25, 80);
}

// A long service that never comes back to the host, as a DOS call that
// blocks on the host.
void BlockedInAService(TerminalHost& host, Machine& pc) {
    DrawPattern(pc);
    host.Poll(pc);
    int never[2];
    if (::pipe(never) != 0) ::_exit(3);
    pollfd wait{never[0], POLLIN, 0};
    for (;;)
        ::poll(&wait, 1, -1);
}

void BusyBetweenPolls(TerminalHost& host, Machine& pc) {
    DrawPattern(pc);
    for (;;) {
        for (int i = 0; i < 5000; ++i)
            pc.NoteWork();
        host.Poll(pc);
    }
}

TEST(TerminalHostHangupTest, ATerminalThatGoesAwayEndsTheProgramAsAHangupDoes) {
    const std::vector<std::pair<const char*, HostBody>> states = {
        {"waiting for a key", WaitForKeys},
        {"busy between polls", BusyBetweenPolls},
        {"blocked in a long service", BlockedInAService},
    };
    for (const auto& [name, body] : states) {
        SCOPED_TRACE(name);
        Pty pty;
        const pid_t child = RunHostInChild(pty, body);
        OutputUntil(pty, "\x1b[?25h");
        ASSERT_EQ(ProcessState(child) == 'T', false);
        pty.CloseMaster();
        // Gone within a second, no SIGHUP sent to it: the terminal's end
        // ends it.
        const auto status = WaitStatus(child, 0, std::chrono::milliseconds(1000));
        if (!status) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            ADD_FAILURE() << "still running a second after the terminal went away";
            continue;
        }
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP) << "status " << *status;
    }
}

}  // namespace
}  // namespace orvante
