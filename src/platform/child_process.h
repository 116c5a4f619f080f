#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/owned_fd.h"

namespace orvante {

// A host program run as a child of this one: started with an argument
// vector, never through a shell, so nothing in its arguments or environment
// is ever read as a command. It runs in a process group of its own (a
// terminal's signals never reach it; it is stopped with what it started),
// with default signal handling, nothing blocked, and no descriptor of ours
// but the three it is given.
class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;

    // Its standard input, output and errors; -1 for /dev/null.
    struct Streams {
        int input = -1;
        int output = -1;
        int errors = -1;
    };
    // What becomes of it when the program is ended by a signal while it
    // runs: stopped (a query whose answer dies with the program) or left to
    // finish its work (a spooler that holds a whole job).
    enum class AtProgramEnd { Stopped, LeftRunning };

    // A child that never started (Running() is false).
    ChildProcess() = default;
    // Starts the program (a full name); a child that never started when it
    // cannot be.
    static ChildProcess Start(const std::string& program, std::vector<std::string> arguments,
                              std::vector<std::string> environment, Streams streams,
                              AtProgramEnd atEnd);
    // A child still running is stopped, unless it was left.
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Started and not yet waited for.
    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // Waits at most this long for it to end (no longer than that: the
    // caller serves the host between waits). Its wait status once it has
    // ended (-1 when it was waited for elsewhere); nothing while it runs.
    std::optional<int> WaitFor(std::chrono::milliseconds most);
    // Waits until it ends or the deadline passes, with the work given done
    // between short waits (so that the host stays served).
    std::optional<int> WaitUntil(Clock::time_point deadline, const std::function<void()>& between);
    // Ends it and what it started: asked, then made to. Its wait status.
    int Stop();
    // Lets it run on by itself: it is no longer this object's to stop or to
    // wait for.
    void Leave();

private:
    void Forget();

    pid_t pid_ = -1;
    OwnedFd exited_;  // readable once it has ended (a pidfd); invalid where there is none
    int slot_ = -1;   // among the children stopped at the program's end
};

// The wait status of a program that exited by itself with status 0.
bool ExitedWell(int status);

}  // namespace orvante
