#include "terminal/terminal_host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/machine.h"
#include "platform/program_exit.h"
#include "terminal/screen_image.h"
#include "terminal/terminal_signals.h"

namespace orvante {

namespace {

// At most about 60 refreshes a second; the tty is read at most once a
// millisecond between units of the program's work.
constexpr uint64_t kRefreshMicros = 16667;
constexpr uint64_t kReadMicros = 1000;
// Inside a long service the screen is shown only after this much work since
// the program last polled: a key's answer that takes a few milliseconds is
// shown once, whole, rather than as a half-drawn frame that holds the whole
// one back by the frame rate.
constexpr uint64_t kBusyShowMicros = 100000;
constexpr uint8_t kCtrlC = 3;

TerminalHost::Clock SteadyClock() {
    return [epoch = std::chrono::steady_clock::now()] {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::steady_clock::now() - epoch)
                                         .count());
    };
}

}  // namespace

TerminalHost::TerminalHost(int inputFd, int outputFd, TerminalProfile profile, Clock clock,
                           TerminalUse use)
    : in_(inputFd),
      out_(outputFd),
      profile_(profile),
      use_(use),
      clock_(clock ? std::move(clock) : SteadyClock()),
      writer_(profile.depth) {}

TerminalHost::~TerminalHost() {
    Restore();
}

void TerminalHost::Start() {
    if (active_) throw std::runtime_error("the terminal is already in use");
    TerminalHold hold;
    hold.input = in_;
    hold.output = out_;
    hold.mouse = profile_.mouse;
    hold.alternateScreen = use_.alternateScreen;
    if (::tcgetattr(in_, &hold.found) != 0) {
        throw std::runtime_error(std::string("cannot read the terminal's settings: ") +
                                 std::strerror(errno));
    }
    termios& raw = hold.raw;
    raw = hold.found;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;  // reads return at once with what there is
    raw.c_cc[VTIME] = 0;

    terminal_signals::Take(hold);
    active_ = true;
    try {
        hangupWatch_.Start(in_);
    } catch (...) {
        Restore();
        throw;
    }
    TakeResize();
}

void TerminalHost::Restore() {
    if (!active_) return;
    active_ = false;
    hangupWatch_.Stop();
    terminal_signals::GiveBack();
}

void TerminalHost::Finish(Machine& pc) {
    if (!active_) return;
    // Marks the whole screen for redrawing; the Refresh then also sets the leave position that
    // Restore uses, so the order matters.
    TakeResize();
    Refresh(pc, NowMicros());
    Restore();
}

uint64_t TerminalHost::NowMicros() {
    return clock_();
}

void TerminalHost::TakeInput(Machine& pc, uint64_t now) {
    if (terminal_signals::TakeRedraw()) TakeResize();
    if (now - lastRead_ >= kReadMicros) {
        ReadInput(pc, now);
    } else if (!held_.empty()) {
        StoreHeldKeys(pc);
    }
}

void TerminalHost::Poll(Machine& pc) {
    const uint64_t now = NowMicros();
    lastProgramPoll_ = now;
    // A program that sets a text mode of the display's size sees a new size
    // after this poll and draws for it before the next: the old mode's
    // screen is not shown on the resized terminal in between.
    resizeUnanswered_ = false;
    TakeInput(pc, now);
    if (resizeUnanswered_) return;
    if (!refreshed_ || now - lastRefresh_ >= kRefreshMicros) Refresh(pc, now);
}

void TerminalHost::Busy(Machine& pc) {
    const uint64_t now = NowMicros();
    resizeUnanswered_ = false;
    TakeInput(pc, now);
    if (!resizeUnanswered_ && now - lastProgramPoll_ >= kBusyShowMicros &&
        now - lastRefresh_ >= kRefreshMicros)
        Refresh(pc, now);
}

void TerminalHost::Idle(Machine& pc, uint64_t untilMicros) {
    uint64_t now = NowMicros();
    lastProgramPoll_ = now;
    resizeUnanswered_ = false;
    if (terminal_signals::TakeRedraw()) TakeResize();
    if (resizeUnanswered_) return;  // the program's turn to draw for the new size
    // What the terminal sent meanwhile is taken in before the screen goes
    // out: input that came while the program drew makes its drawing stale,
    // so a flood of keys is answered by one frame, not one a key.
    const bool arrived = ReadInput(pc, now);
    const bool frameDue = FrameDue(pc, now, arrived);
    if (frameDue) Refresh(pc, now);
    if (arrived) return;

    // Sleep until input, the deadline, or the end of a pending Escape; and,
    // when the refresh was held back to keep to the frame rate, no longer
    // than until it may go out, so the program's last drawing is never left
    // unshown while it waits.
    uint64_t wake = untilMicros;
    if (!frameDue) wake = std::min(wake, lastRefresh_ + kRefreshMicros);
    if (const uint64_t escape = parser_.Deadline(); escape != 0 && escape < wake) wake = escape;
    if (wake > now) {
        const uint64_t millis = (wake - now + 999) / 1000;
        pollfd fds[2] = {{in_, POLLIN, 0}, {terminal_signals::WakeFd(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(millis > 1000 ? 1000 : millis));
        if (ready > 0 && (fds[1].revents & POLLIN)) terminal_signals::DrainWake();
        if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) HangUp();
        now = NowMicros();
        lastProgramPoll_ = now;
    }
    if (terminal_signals::TakeRedraw()) TakeResize();
    ReadInput(pc, now);
}

bool TerminalHost::FrameDue(Machine& pc, uint64_t now, bool waiting) const {
    if (!refreshed_ || now - lastRefresh_ >= kRefreshMicros) return true;
    // The program has answered all the input it was given and waits for
    // more: its answer is drawn and goes out at once.
    return answerPending_ && !waiting && held_.empty() && pc.Keyboard().Empty();
}

void TerminalHost::Beep() {
    Write("\a");
}

void TerminalHost::RepaintDisplay() {
    // Nothing the terminal shows is known any more: every cell goes again.
    writer_.Resize(display_.rows, display_.columns);
    refreshed_ = false;
}

void TerminalHost::FlushTypeahead(Machine& pc) {
    // What the terminal has sent and the program has not seen was typed
    // before the flush as well: taken in, its keys dropped, its mouse kept.
    ReadInput(pc, NowMicros());
    held_.clear();
}

bool TerminalHost::ReadInput(Machine& pc, uint64_t now) {
    lastRead_ = now;
    bool arrived = StoreHeldKeys(pc);
    char buffer[4096];
    for (;;) {
        // Asked first, so that a read of nothing means the end of the input
        // rather than no input yet.
        pollfd terminal{in_, POLLIN, 0};
        const int ready = ::poll(&terminal, 1, 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        if (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) HangUp();
        if (!(terminal.revents & POLLIN)) break;
        const ssize_t n = ::read(in_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) HangUp();
        const auto bytes = std::string_view(buffer, static_cast<size_t>(n));
        arrived |= Deliver(pc, OnScreen(parser_.Feed(bytes, now)));
        if (static_cast<size_t>(n) < sizeof buffer) break;
    }
    arrived |= Deliver(pc, OnScreen(parser_.Expire(now)));
    return arrived;
}

std::vector<InputEvent> TerminalHost::OnScreen(std::vector<InputEvent> events) const {
    const ScreenPlacement& placement = writer_.Placement();
    // Typed blind, on a terminal that shows no screen: nothing may act later.
    if (!placement.Fits()) return {};
    for (InputEvent& event : events) {
        if (auto* mouse = std::get_if<MouseState>(&event)) *mouse = placement.OnScreen(*mouse);
    }
    return events;
}

bool TerminalHost::Deliver(Machine& pc, const std::vector<InputEvent>& events) {
    if (events.empty()) return false;
    answerPending_ = true;
    for (const InputEvent& event : events) {
        if (const auto* key = std::get_if<Keystroke>(&event)) {
            // As the program's interrupt key: nothing typed after it counts.
            if (use_.interruptEnds && key->character == kCtrlC) throw ProgramExit{2};
            held_.push_back(*key);
        } else {
            const MouseState& mouse = std::get<MouseState>(event);
            pointer_ = mouse;
            if (pc.Mouse().Installed()) pc.Mouse().Report(mouse);
        }
    }
    StoreHeldKeys(pc);
    return true;
}

bool TerminalHost::StoreHeldKeys(Machine& pc) {
    bool stored = false;
    // A key leaves the queue only after Store has accepted it; the first refusal ends the loop and
    // keeps the order.
    while (!held_.empty() && pc.Keyboard().Store(held_.front())) {
        held_.pop_front();
        stored = true;
    }
    return stored;
}

void TerminalHost::Refresh(Machine& pc, uint64_t now) {
    refreshed_ = true;
    answerPending_ = false;
    const ScreenImage image = CaptureScreen(pc, pointer_);
    const std::string bytes = writer_.Render(image);
    const TerminalCell leave = writer_.LeavePosition(image.cursorRow, image.cursorColumn);
    terminal_signals::SetLeavePosition(leave.row, leave.column);
    if (bytes.empty()) return;
    // Only a frame that went out counts against the frame rate, so the first
    // change after a quiet spell is shown at once.
    lastRefresh_ = now;
    Write(bytes);
}

void TerminalHost::TakeResize() {
    winsize size{};
    if (::ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        display_ = {size.ws_col, size.ws_row};
    } else {
        display_ = {};
    }
    writer_.Resize(display_.rows, display_.columns);
    refreshed_ = false;  // redraw at the next chance
    resizeUnanswered_ = true;
}

void TerminalHost::Write(std::string_view bytes) {
    // Given back (suspended, or in the background), the terminal is not the
    // program's to draw on; it is drawn again in full when taken back.
    if (broken_ || !terminal_signals::Held()) return;
    const char* data = bytes.data();
    size_t size = bytes.size();
    while (size > 0) {
        const ssize_t n = ::write(out_, data, size);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            broken_ = true;
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void TerminalHost::HangUp() {
    broken_ = true;
    // The way a hangup signal ends the program; should it be held back, the
    // program still ends.
    ::raise(SIGHUP);
    throw ProgramExit{1};
}

}  // namespace orvante
