#include "terminal/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/machine.h"
#include "platform/printer_device.h"
#include "platform/program_exit.h"
#include "terminal/screen_image.h"

namespace orvante {

namespace {

// At most about 60 refreshes a second; the tty is read at most once a
// millisecond between units of the program's work.
constexpr uint64_t kRefreshMicros = 16667;
constexpr uint64_t kReadMicros = 1000;

constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
// Everything the host may have changed: colours, mouse reporting, autowrap,
// the cursor's shape and visibility.
constexpr std::string_view kModesOff =
    "\x1b[0m\x1b[?1003l\x1b[?1006l\x1b[?1000l\x1b[?7h\x1b[0 q\x1b[?25h";
constexpr std::string_view kAutowrapOff = "\x1b[?7l";

// What the signal handlers need; only one terminal host runs at a time.
volatile std::sig_atomic_t gActive = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gLeaveRow = 1;
volatile std::sig_atomic_t gLeaveColumn = 1;
int gInputFd = -1;
int gOutputFd = -1;
int gWakeRead = -1;
int gWakeWrite = -1;
termios gSaved{};

constexpr std::array<int, 4> kEndingSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
struct sigaction gPreviousEnding[kEndingSignals.size()];
struct sigaction gPreviousWinch;

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Async-signal-safe: formats the cursor move by hand.
size_t FormatMove(char* buffer, int row, int column) {
    size_t n = 0;
    auto number = [&](int value) {
        char digits[12];
        size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 && count < sizeof digits);
        while (count > 0)
            buffer[n++] = digits[--count];
    };
    buffer[n++] = '\x1b';
    buffer[n++] = '[';
    number(row);
    buffer[n++] = ';';
    number(column);
    buffer[n++] = 'H';
    return n;
}

void GiveBackFromSignal() {
    // CAN ends any sequence a frame cut off halfway.
    WriteAll(gOutputFd, "\x18", 1);
    WriteAll(gOutputFd, kModesOff.data(), kModesOff.size());
    char move[32];
    WriteAll(gOutputFd, move, FormatMove(move, gLeaveRow, gLeaveColumn));
    ::tcsetattr(gInputFd, TCSADRAIN, &gSaved);
}

extern "C" void OnEndingSignal(int signal) {
    StopUnfinishedPrintJobs();  // before the end of the program ends their input
    if (gActive) {
        gActive = 0;
        GiveBackFromSignal();
    }
    // SA_RESETHAND put the default action back: end the way the signal asks.
    ::raise(signal);
}

extern "C" void OnResize(int) {
    const int saved = errno;
    gResized = 1;
    if (gWakeWrite >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(gWakeWrite, &byte, 1);
    }
    errno = saved;
}

void DrainWakePipe() {
    char buffer[64];
    while (::read(gWakeRead, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

TerminalHost::TerminalHost(int inputFd, int outputFd, TerminalProfile profile)
    : in_(inputFd),
      out_(outputFd),
      profile_(profile),
      epoch_(std::chrono::steady_clock::now()),
      writer_(profile.depth) {}

TerminalHost::~TerminalHost() {
    Restore();
}

void TerminalHost::Start() {
    if (gActive) throw std::runtime_error("the terminal is already in use");
    if (::tcgetattr(in_, &saved_) != 0) {
        throw std::runtime_error(std::string("cannot read the terminal's settings: ") +
                                 std::strerror(errno));
    }
    termios raw = saved_;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;  // reads return at once with what there is
    raw.c_cc[VTIME] = 0;

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    for (int fd : pipeFds) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    gWakeRead = pipeFds[0];
    gWakeWrite = pipeFds[1];
    gInputFd = in_;
    gOutputFd = out_;
    gSaved = saved_;
    gLeaveRow = 1;
    gLeaveColumn = 1;
    gResized = 0;

    if (::tcsetattr(in_, TCSANOW, &raw) != 0) {
        const int error = errno;
        ::close(gWakeRead);
        ::close(gWakeWrite);
        gWakeRead = gWakeWrite = -1;
        throw std::runtime_error(std::string("cannot set the terminal up: ") +
                                 std::strerror(error));
    }
    active_ = true;
    gActive = 1;

    struct sigaction ending {};
    ending.sa_handler = OnEndingSignal;
    sigemptyset(&ending.sa_mask);
    ending.sa_flags = SA_RESETHAND;
    for (size_t i = 0; i < kEndingSignals.size(); ++i)
        ::sigaction(kEndingSignals[i], &ending, &gPreviousEnding[i]);
    struct sigaction winch {};
    winch.sa_handler = OnResize;
    sigemptyset(&winch.sa_mask);
    winch.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &winch, &gPreviousWinch);

    std::string start(kAutowrapOff);
    if (profile_.mouse) start += kMouseOn;
    Write(start);
    TakeResize();
}

void TerminalHost::Restore() {
    if (!active_) return;
    active_ = false;
    // Block the ending signals while the modes go back, so that a handler
    // does not do it a second time halfway through.
    sigset_t block, previous;
    sigemptyset(&block);
    for (int s : kEndingSignals)
        sigaddset(&block, s);
    ::sigprocmask(SIG_BLOCK, &block, &previous);
    if (gActive) {
        gActive = 0;
        std::string bytes(kModesOff);
        bytes += writer_.LeaveAt(gLeaveRow, gLeaveColumn);
        Write(bytes);
        ::tcsetattr(in_, TCSADRAIN, &saved_);
    }
    for (size_t i = 0; i < kEndingSignals.size(); ++i)
        ::sigaction(kEndingSignals[i], &gPreviousEnding[i], nullptr);
    ::sigaction(SIGWINCH, &gPreviousWinch, nullptr);
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    ::close(gWakeRead);
    ::close(gWakeWrite);
    gWakeRead = gWakeWrite = -1;
}

void TerminalHost::Finish(Machine& pc) {
    if (!active_) return;
    TakeResize();
    Refresh(pc, NowMicros());
    Restore();
}

uint64_t TerminalHost::NowMicros() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - epoch_)
                                     .count());
}

void TerminalHost::Poll(Machine& pc) {
    const uint64_t now = NowMicros();
    if (gResized) TakeResize();
    if (now - lastRead_ >= kReadMicros) {
        ReadInput(pc, now);
    } else if (!held_.empty()) {
        StoreHeldKeys(pc);
    }
    if (!refreshed_ || now - lastRefresh_ >= kRefreshMicros) Refresh(pc, now);
}

void TerminalHost::Idle(Machine& pc, uint64_t untilMicros) {
    uint64_t now = NowMicros();
    if (gResized) TakeResize();
    const bool refreshDue = !refreshed_ || now - lastRefresh_ >= kRefreshMicros;
    if (refreshDue) Refresh(pc, now);
    if (ReadInput(pc, now)) return;

    // Sleep until input, the deadline, or the end of a pending Escape; and,
    // when the refresh was held back to keep to the frame rate, no longer
    // than until it may go out, so the program's last drawing is never left
    // unshown while it waits.
    uint64_t wake = untilMicros;
    if (!refreshDue) wake = std::min(wake, lastRefresh_ + kRefreshMicros);
    if (const uint64_t escape = parser_.Deadline(); escape != 0 && escape < wake) wake = escape;
    if (wake > now) {
        const uint64_t millis = (wake - now + 999) / 1000;
        pollfd fds[2] = {{in_, POLLIN, 0}, {gWakeRead, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(millis > 1000 ? 1000 : millis));
        if (ready > 0 && (fds[1].revents & POLLIN)) DrainWakePipe();
        if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) &&
            !(fds[0].revents & POLLIN)) {
            broken_ = true;
            throw ProgramExit{1};  // the terminal is gone
        }
        now = NowMicros();
    }
    if (gResized) TakeResize();
    ReadInput(pc, now);
}

void TerminalHost::Beep() {
    Write("\a");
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
        const ssize_t n = ::read(in_, buffer, sizeof buffer);
        if (n > 0) {
            arrived |=
                Deliver(pc, parser_.Feed(std::string_view(buffer, static_cast<size_t>(n)), now));
            if (static_cast<size_t>(n) < sizeof buffer) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EIO) {
            broken_ = true;
            throw ProgramExit{1};  // the terminal is gone
        }
        break;
    }
    arrived |= Deliver(pc, parser_.Expire(now));
    return arrived;
}

bool TerminalHost::Deliver(Machine& pc, const std::vector<InputEvent>& events) {
    if (events.empty()) return false;
    for (const InputEvent& event : events) {
        if (const auto* key = std::get_if<Keystroke>(&event)) {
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
    while (!held_.empty() && pc.Keyboard().Store(held_.front())) {
        held_.pop_front();
        stored = true;
    }
    return stored;
}

void TerminalHost::Refresh(Machine& pc, uint64_t now) {
    refreshed_ = true;
    const ScreenImage image = CaptureScreen(pc, pointer_);
    gLeaveRow = image.cursorRow + 1;
    gLeaveColumn = image.cursorColumn + 1;
    const std::string bytes = writer_.Render(image);
    if (bytes.empty()) return;
    // Only a frame that went out counts against the frame rate, so the first
    // change after a quiet spell is shown at once.
    lastRefresh_ = now;
    Write(bytes);
}

void TerminalHost::TakeResize() {
    gResized = 0;
    winsize size{};
    if (::ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        writer_.Resize(size.ws_row, size.ws_col);
    } else {
        writer_.Resize(25, 80);
    }
    refreshed_ = false;  // redraw at the next chance
}

void TerminalHost::Write(std::string_view bytes) {
    if (broken_) return;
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

}  // namespace orvante
