#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ending_signals.h"

namespace orvante::terminal_signals {

namespace {

// Sent when the program takes the terminal: autowrap off; with a mouse,
// button and any-motion tracking in SGR form.
constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
// Everything the program may have changed: colours, mouse reporting,
// autowrap, the cursor's shape and visibility. CAN first ends any sequence a
// frame cut off halfway.
constexpr std::string_view kModesOff =
    "\x18\x1b[0m\x1b[?1003l\x1b[?1006l\x1b[?1000l\x1b[?7h\x1b[0 q\x1b[?25h";
// xterm's alternate screen, with the cursor saved on the way in and put
// back on the way out.
constexpr std::string_view kAlternateScreenOn = "\x1b[?1049h";
constexpr std::string_view kAlternateScreenOff = "\x1b[?1049l";

// Besides the ending and failure signals (a crash too gives the terminal
// back): job control, and the resize.
constexpr std::array<int, 3> kStopSignals = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr std::array<int, 5> kOtherSignals = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH};
constexpr auto kAllSignals = [] {
    std::array<int, kEndingSignals.size() + kFailureSignals.size() + kOtherSignals.size()> all{};
    auto at = std::ranges::copy(kEndingSignals, all.begin()).out;
    at = std::ranges::copy(kFailureSignals, at).out;
    std::ranges::copy(kOtherSignals, at);
    return all;
}();

// What the handlers work with; set before they are installed.
TerminalHold gHold;
volatile std::sig_atomic_t gInstalled = 0;
volatile std::sig_atomic_t gHeld = 0;
volatile std::sig_atomic_t gRedraw = 0;
volatile std::sig_atomic_t gLeaveRow = 1;
volatile std::sig_atomic_t gLeaveColumn = 1;
int gWakeRead = -1;
int gWakeWrite = -1;
struct sigaction gPrevious[kAllSignals.size()];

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

void WriteAll(int fd, std::string_view bytes) {
    WriteAll(fd, bytes.data(), bytes.size());
}

// Async-signal-safe: the cursor move formatted by hand.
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

void Wake() {
    if (gWakeWrite < 0) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gWakeWrite, &byte, 1);
}

// The terminal as the program found it, the cursor where the prompt is to
// follow. Async-signal-safe.
void GiveBackIfHeld() {
    if (!gHeld) return;
    gHeld = 0;
    WriteAll(gHold.output, kModesOff);
    if (gHold.alternateScreen) {
        // The shell's own screen, and its cursor, come back.
        WriteAll(gHold.output, kAlternateScreenOff);
    } else {
        char move[32];
        WriteAll(gHold.output, move, FormatMove(move, gLeaveRow, gLeaveColumn));
    }
    ::tcsetattr(gHold.input, TCSADRAIN, &gHold.found);
}

// Async-signal-safe; false when the settings cannot be set.
bool TakeNow() {
    if (::tcsetattr(gHold.input, TCSANOW, &gHold.raw) != 0) return false;
    gHeld = 1;
    if (gHold.alternateScreen) WriteAll(gHold.output, kAlternateScreenOn);
    WriteAll(gHold.output, kAutowrapOff);
    if (gHold.mouse) WriteAll(gHold.output, kMouseOn);
    return true;
}

// The program may use the terminal when its process group is the terminal's
// foreground group, or when the terminal does no job control for it (it is
// not the process's controlling terminal).
bool InForeground() {
    const pid_t foreground = ::tcgetpgrp(gHold.input);
    return foreground < 0 || foreground == ::getpgrp();
}

// Stops the process as the signal does by default and returns once it is
// continued (at once where the system does not stop it: an orphaned
// process group).
void StopAsBy(int signal) {
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    struct sigaction ours {};
    ::sigaction(signal, &defaults, &ours);
    sigset_t only, before;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_BLOCK, &only, &before);
    ::raise(signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);  // the process stops here
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::sigaction(signal, &ours, nullptr);
}

// After a stop: the terminal again, and all of the screen on it. Continued
// in the background, the terminal is the shell's: the program gives it
// back (SIGTTOU is blocked here, so that is allowed) and stops as a
// background program that writes to its terminal does, until it is brought
// to the foreground.
void TakeBackInForeground() {
    if (!InForeground()) {
        GiveBackIfHeld();
        StopAsBy(SIGTTOU);
        if (!InForeground()) return;
    }
    if (!gHeld) TakeNow();
    gRedraw = 1;
    Wake();
}

extern "C" void OnEndingSignal(int signal) {
    const int saved = errno;
    children_to_stop::StopAll();  // the children whose work dies with the program
    GiveBackIfHeld();
    // SA_RESETHAND put the default action back: end the way the signal asks
    // (once this handler returns, where the signal is held meanwhile).
    ::raise(signal);
    errno = saved;
}

extern "C" void OnStopSignal(int signal) {
    const int saved = errno;
    GiveBackIfHeld();
    StopAsBy(signal);
    TakeBackInForeground();
    errno = saved;
}

extern "C" void OnContinue(int) {
    const int saved = errno;
    TakeBackInForeground();
    errno = saved;
}

extern "C" void OnResize(int) {
    const int saved = errno;
    gRedraw = 1;
    Wake();
    errno = saved;
}

void Install(int signal, void (*handler)(int), int flags, struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // One handler of job control or redraw at a time; the ending signals
    // still end the program from inside them.
    for (int s : kStopSignals)
        sigaddset(&action.sa_mask, s);
    sigaddset(&action.sa_mask, SIGCONT);
    sigaddset(&action.sa_mask, SIGWINCH);
    action.sa_flags = flags;
    ::sigaction(signal, &action, previous);
}

sigset_t AllHandled() {
    return SignalSetOf(kAllSignals);
}

}  // namespace

void Take(const TerminalHold& hold) {
    if (gInstalled) throw std::runtime_error("the terminal is already in use");
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    for (int fd : pipeFds) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    gHold = hold;
    gLeaveRow = 1;
    gLeaveColumn = 1;
    gRedraw = 0;

    const sigset_t all = AllHandled();
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &all, &before);
    if (!TakeNow()) {
        const int error = errno;
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        throw std::runtime_error(std::string("cannot set the terminal up: ") +
                                 std::strerror(error));
    }
    gWakeRead = pipeFds[0];
    gWakeWrite = pipeFds[1];
    for (size_t i = 0; i < kAllSignals.size(); ++i) {
        const int s = kAllSignals[i];
        if (s == SIGCONT) {
            Install(s, OnContinue, SA_RESTART, &gPrevious[i]);
        } else if (s == SIGWINCH) {
            Install(s, OnResize, SA_RESTART, &gPrevious[i]);
        } else if (std::ranges::find(kStopSignals, s) != kStopSignals.end()) {
            Install(s, OnStopSignal, SA_RESTART, &gPrevious[i]);
        } else {
            Install(s, OnEndingSignal, SA_RESETHAND, &gPrevious[i]);
        }
    }
    gInstalled = 1;
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void GiveBack() {
    if (!gInstalled) return;
    // With the handlers' signals held back, so that none of them gives the
    // terminal back or takes it a second time halfway through.
    const sigset_t all = AllHandled();
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &all, &before);
    GiveBackIfHeld();
    for (size_t i = 0; i < kAllSignals.size(); ++i)
        ::sigaction(kAllSignals[i], &gPrevious[i], nullptr);
    gInstalled = 0;
    ::close(gWakeRead);
    ::close(gWakeWrite);
    gWakeRead = gWakeWrite = -1;
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool Held() {
    return gHeld != 0;
}

bool TakeRedraw() {
    if (!gRedraw) return false;
    gRedraw = 0;
    return true;
}

void SetLeavePosition(int row, int column) {
    gLeaveRow = row;
    gLeaveColumn = column;
}

int WakeFd() {
    return gWakeRead;
}

void DrainWake() {
    char buffer[64];
    while (gWakeRead >= 0 && ::read(gWakeRead, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace orvante::terminal_signals
