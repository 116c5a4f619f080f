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
#include <string>
#include <utility>
#include <vector>

#include "input/keyboard_mouse.h"
#include "platform/machine.h"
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
        ::close(master_);
        ::close(slave_);
    }
    int Slave() const { return slave_; }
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

bool SameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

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
    EXPECT_FALSE(Contains(pty.Output(), "\x1b[?100"));
}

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
    explicit TerminalHostRun(TerminalProfile profile = {true, ColorDepth::Ansi16})
        : host(pty.Slave(), pty.Slave(), profile) {
        host.Start();
        pty.Output();
    }
    Pty pty;
    TerminalHost host;
    Machine pc{MachineConfig{}, host};
};

TEST_F(TerminalHostRun, TypedKeysReachTheKeyboardBufferAsBiosPairs) {
    pty.Type("\x1b[Ax\x03\r");
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{0, 72}));
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{'x', 45}));
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{3, 46}));
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{13, 28}));
}

TEST_F(TerminalHostRun, KeysBeyondAFullBufferWaitTheirTurn) {
    const std::string typed = "abcdefghijklmnopqrst";  // more than the 15 slots
    pty.Type(typed);
    host.Idle(pc, host.NowMicros() + 20000);
    EXPECT_FALSE(pc.Keyboard().Empty());
    std::string got;
    for (size_t i = 0; i < typed.size(); ++i)
        got += static_cast<char>(pc.Keyboard().Read().character);
    EXPECT_EQ(got, typed);
}

TEST_F(TerminalHostRun, LoneEscapeArrivesAfterItsWait) {
    pty.Type("\x1b");
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{27, 1}));
    EXPECT_TRUE(pc.Keyboard().Empty());
}

TEST_F(TerminalHostRun, MouseReportsReachTheDriver) {
    pc.Mouse().Reset();
    pty.Type("\x1b[<0;10;5M\x1b[<0;10;5m");
    std::vector<MouseState> seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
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
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{0, 80}));
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{0, 80}));
    EXPECT_EQ(pc.Keyboard().Read(), (Keystroke{0, 72}));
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
        pc.Memory().WriteCell(
            FarPointer{base.segment, static_cast<uint16_t>(base.offset + (3 * 80 + 5 + i) * 2)},
            static_cast<uint16_t>(0x1F00 | static_cast<uint8_t>(text[i])));
    }
    pc.Video().SetCursorPosition(0, 8, 2);
    host.Idle(pc, host.NowMicros() + 1000);
    VtermScreen term(25, 80);
    term.Feed(pty.Output());
    EXPECT_EQ(term.RowText(3, 80).substr(5, 7), "ORVANTE");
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

TEST_F(TerminalHostRun, ABeepIsTheTerminalsBell) {
    host.Beep();
    EXPECT_EQ(pty.Output(), "\a");
}

TEST_F(TerminalHostRun, AResizeRedrawsOrAsksForMoreRoom) {
    host.Idle(pc, host.NowMicros() + 1000);
    pty.Output();
    pty.Resize(20, 60);
    ::raise(SIGWINCH);
    host.Idle(pc, host.NowMicros() + 30000);
    VtermScreen small(20, 60);
    small.Feed(pty.Output());
    const std::string request = TooSmallMessage(60, 20).front();
    EXPECT_EQ(small.RowText(0, 60), request + std::string(60 - request.size(), ' '));

    pty.Resize(25, 80);
    ::raise(SIGWINCH);
    host.Idle(pc, host.NowMicros() + 30000);
    VtermScreen again(25, 80);
    again.Feed(pty.Output());
    EXPECT_EQ(again.RowText(0, 80), std::string(80, ' '));
    EXPECT_EQ(again.At(0, 0).background.indexed.idx, 0) << "the screen is drawn again";
}

TEST(TerminalHostSignalTest, AnEndingSignalGivesTheTerminalBackAndEndsTheProgram) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(signal);
        Pty pty;
        const termios before = SettingsOf(pty.Slave());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TerminalHost host(pty.Slave(), pty.Slave(), TerminalProfile{true, ColorDepth::Ansi16});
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
    }
}

}  // namespace
}  // namespace orvante
