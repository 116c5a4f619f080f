#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/host.h"
#include "platform/keyboard_bios.h"
#include "platform/mouse_driver.h"
#include "terminal/hangup_watch.h"
#include "terminal/input_parser.h"
#include "terminal/screen_writer.h"
#include "terminal/terminal_profile.h"

namespace orvante {

// What a start asks of the terminal beyond what it can do.
struct TerminalUse {
    // The program's screens on the terminal's alternate screen: the
    // shell's lines come back when it ends or is suspended.
    bool alternateScreen = false;
    // Ctrl+C ends the program at once with exit status 2, wherever it
    // is, rather than reaching it as a key.
    bool interruptEnds = false;
};

// Runs the machine on a real terminal: shows its display there (centred on
// a larger terminal), turns the terminal's input into BIOS keystrokes and
// mouse reports, and gives the machine the clock. It owns the terminal while
// it runs (raw mode with the signal keys off, so Ctrl+C is the key 3/46 and
// Ctrl+Z the key 26/44; mouse tracking when the terminal has a mouse) and
// gives every mode back on the way out, on a signal and while the program
// is suspended too. Unless asked for the alternate screen, the last screen
// stays. A terminal that goes away (end of its input, a hangup, an I/O
// error) ends the program as SIGHUP does.
//
// The answer to what the user typed goes out as soon as the program has
// drawn it and waits again; other changes, and answers while more input
// keeps arriving, are merged into frames of at most about 60 a second.
class TerminalHost : public Host {
public:
    // Microseconds on a clock that never goes back; a test may give its own.
    using Clock = std::function<uint64_t()>;

    TerminalHost(int inputFd, int outputFd, TerminalProfile profile, Clock clock = {},
                 TerminalUse use = {});
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    // Takes the terminal. Throws std::runtime_error when it cannot.
    void Start();
    // Shows the machine's last screen and gives the terminal back, with its
    // cursor at the BIOS cursor so that the shell's prompt follows there.
    void Finish(Machine& pc);
    // Gives the terminal back as it is; does nothing the second time.
    void Restore();

    uint64_t NowMicros() override;
    void Poll(Machine& pc) override;
    void Busy(Machine& pc) override;
    void Idle(Machine& pc, uint64_t untilMicros) override;
    DisplayCells DisplaySize() override { return display_; }
    void Beep() override;
    void RepaintDisplay() override;
    void FlushTypeahead(Machine& pc) override;

private:
    // Reads what the terminal sent and hands it to the machine; true when a
    // key or a mouse report arrived.
    bool ReadInput(Machine& pc, uint64_t now);
    // Poll's and Busy's share: what arrived since the last read, or the keys
    // held for a full keyboard buffer.
    void TakeInput(Machine& pc, uint64_t now);
    // What the screen takes of the terminal's input: nothing while the
    // terminal is too small to show it; pointer positions on the screen.
    std::vector<InputEvent> OnScreen(std::vector<InputEvent> events) const;
    bool Deliver(Machine& pc, const std::vector<InputEvent>& events);
    bool StoreHeldKeys(Machine& pc);
    // Whether the screen may go out now the program waits, with input
    // still to be taken (waiting) or not.
    bool FrameDue(Machine& pc, uint64_t now, bool waiting) const;
    void Refresh(Machine& pc, uint64_t now);
    void TakeResize();
    void Write(std::string_view bytes);
    [[noreturn]] void HangUp();

    int in_;
    int out_;
    TerminalProfile profile_;
    TerminalUse use_;
    Clock clock_;
    bool active_ = false;
    bool broken_ = false;  // the terminal went away
    HangupWatch hangupWatch_;
    // The parser gives pointer positions on the terminal (of any size whose
    // cells still fit mouse units); OnScreen takes them onto the screen.
    static constexpr int kWidestTerminal = 4096;
    InputParser parser_{kWidestTerminal, kWidestTerminal};
    ScreenWriter writer_;
    std::deque<Keystroke> held_;  // keys the full keyboard buffer had no room for
    std::optional<MouseState> pointer_;
    uint64_t lastRead_ = 0;
    // When the program last polled or waited: its screen is whole then.
    uint64_t lastProgramPoll_ = 0;
    uint64_t lastRefresh_ = 0;
    bool refreshed_ = false;
    // Input reached the machine since the last frame: the frame that shows
    // its answer has not gone out.
    bool answerPending_ = false;
    // The terminal's size as last read.
    DisplayCells display_;
    // A new size was taken in by this poll: the program gets its turn to
    // draw for it before the screen is shown.
    bool resizeUnanswered_ = false;
};

}  // namespace orvante
