/*
 * Runs a program in a process group of its own and sees it to its end. Start spawns it and, if
 * asked, registers it in children_to_stop; from then on pid_ stands for a child not yet waited
 * for. Stop, Leave and a WaitFor that finds the child ended go through Forget, which drops pid,
 * slot and descriptor together, so that none is used afterwards.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/ending_signals.h"

namespace orvante {

namespace {

// Between waits the caller's work is done this often.
constexpr std::chrono::milliseconds kSlice{10};
// Where the host has no way to be told of a child's end, it is looked at
// this often.
constexpr std::chrono::milliseconds kLookAgain{2};

// The pointers lead into the strings themselves, so these must stay unchanged until the spawn is
// done; exec needs the null at the end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

pid_t Spawn(const std::string& program, std::vector<std::string> arguments,
            std::vector<std::string> environment, ChildProcess::Streams streams) {
    const OwnedFd devnull(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!devnull) return -1;
    const auto or_null = [&](int fd) { return fd >= 0 ? fd : devnull.Get(); };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, or_null(streams.input), 0);
    posix_spawn_file_actions_adddup2(&actions, or_null(streams.output), 1);
    posix_spawn_file_actions_adddup2(&actions, or_null(streams.errors), 2);
    // Comes after the copies: the streams' own descriptors may be 3 or above and would be closed
    // before they were copied.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Handlers are the default after exec anyway; these are set so too
    // where the program (or whoever started it) ignores them.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGWINCH})
        sigaddset(&defaults, sig);
    // The signal mask passes through exec, so a signal blocked here would otherwise stay blocked
    // in the child.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Group 0 makes the child's pid its group's id as well, so Stop can pass pid_ as the group.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    auto argv = Pointers(arguments);
    auto envp = Pointers(environment);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

bool ExitedWell(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ChildProcess ChildProcess::Start(const std::string& program, std::vector<std::string> arguments,
                                 std::vector<std::string> environment, Streams streams,
                                 AtProgramEnd atEnd) {
    ChildProcess child;
    // Started and registered in one step, as the handlers see it.
    const EndingSignalsHeld held;
    child.pid_ = Spawn(program, std::move(arguments), std::move(environment), streams);
    if (child.pid_ <= 0) {
        child.pid_ = -1;
        return child;
    }
    if (atEnd == AtProgramEnd::Stopped) child.slot_ = children_to_stop::Add(child.pid_);
    // Where pidfd_open fails this is -1, and WaitFor then looks every 2 ms instead of waiting on
    // the descriptor.
    child.exited_.Reset(static_cast<int>(::syscall(SYS_pidfd_open, child.pid_, 0)));
    return child;
}

ChildProcess::~ChildProcess() {
    if (Running()) Stop();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      exited_(std::move(other.exited_)),
      slot_(std::exchange(other.slot_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The child held until now would otherwise run on with nothing here left to stop it or
        // wait for it.
        if (Running()) Stop();
        pid_ = std::exchange(other.pid_, -1);
        exited_ = std::move(other.exited_);
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

void ChildProcess::Forget() {
    children_to_stop::Remove(slot_, pid_);
    slot_ = -1;
    pid_ = -1;
    exited_.Reset();
}

// Gives the raw wait status, nullopt while the child still runs, or -1 when there is no child or
// waitpid fails. With most at zero it looks once without waiting.
std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds most) {
    if (!Running()) return -1;
    const auto deadline = Clock::now() + most;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_ || (done < 0 && errno != EINTR)) {
            const bool waited = done == pid_;
            Forget();
            return waited ? status : -1;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        if (exited_) {
            // poll only ends the pause, early on a signal too; the waitpid of the next round
            // decides.
            pollfd end{exited_.Get(), POLLIN, 0};
            ::poll(&end, 1, static_cast<int>(left.count()));
        } else {
            ::poll(nullptr, 0, static_cast<int>(std::min(left, kLookAgain).count()));
        }
    }
}

std::optional<int> ChildProcess::WaitUntil(Clock::time_point deadline,
                                           const std::function<void()>& between) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // A deadline already past is clamped to 0, so the child is still looked at once; with 25
        // ms left the first wait is 10 ms.
        if (auto status = WaitFor(std::clamp(left, std::chrono::milliseconds{0}, kSlice))) {
            return status;
        }
        if (Clock::now() >= deadline) return std::nullopt;
        if (between) between();
    }
}

int ChildProcess::Stop() {
    if (!Running()) return -1;
    const int status = StopProcessGroup(pid_);
    Forget();
    return status;
}

// The child runs on: with its pid dropped, the destructor does not stop it and WaitFor gives -1.
void ChildProcess::Leave() {
    Forget();
}

}  // namespace orvante
