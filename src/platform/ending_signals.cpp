#include "platform/ending_signals.h"

#include <sys/wait.h>
#include <time.h>

#include <atomic>
#include <cerrno>

namespace orvante {

sigset_t SignalSetOf(std::span<const int> signals) {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : signals)
        sigaddset(&set, s);
    return set;
}

EndingSignalsHeld::EndingSignalsHeld() {
    const sigset_t ending = SignalSetOf(kEndingSignals);
    ::pthread_sigmask(SIG_BLOCK, &ending, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

namespace {

// Children that must not outlive the program are few at any time (a query
// of the spooler's state now and then), so a handful of slots is plenty;
// 0 is a free slot.
constexpr size_t kSlots = 16;
std::array<std::atomic<pid_t>, kSlots> gGroups{};
static_assert(std::atomic<pid_t>::is_always_lock_free);

}  // namespace

namespace children_to_stop {

int Add(pid_t group) {
    for (size_t i = 0; i < kSlots; ++i) {
        pid_t free = 0;
        if (gGroups[i].compare_exchange_strong(free, group)) return static_cast<int>(i);
    }
    return -1;
}

void Remove(int slot, pid_t group) {
    if (slot >= 0 && static_cast<size_t>(slot) < kSlots) {
        gGroups[static_cast<size_t>(slot)].compare_exchange_strong(group, 0);
    }
}

void StopAll() {
    const int saved = errno;
    for (auto& slot : gGroups) {
        if (const pid_t group = slot.exchange(0); group > 0) StopProcessGroup(group);
    }
    errno = saved;
}

}  // namespace children_to_stop

int StopProcessGroup(pid_t group) {
    ::kill(-group, SIGTERM);
    int status = 0;
    // Asked, it has about a second, looked at every 5 ms: the handlers that
    // call this cannot wait on anything better.
    for (int i = 0; i < 200; ++i) {
        const pid_t done = ::waitpid(group, &status, WNOHANG);
        if (done == group) return status;
        if (done < 0 && errno != EINTR) return -1;
        const timespec pause{0, 5'000'000};
        ::nanosleep(&pause, nullptr);
    }
    ::kill(-group, SIGKILL);
    for (;;) {
        const pid_t done = ::waitpid(group, &status, 0);
        if (done == group) return status;
        if (done < 0 && errno != EINTR) return -1;
    }
}

}  // namespace orvante
