#pragma once
#include <signal.h>
#include <sys/types.h>

#include <array>
#include <span>

namespace orvante {

// The signals that end the program when someone asks it to (kill, a hangup,
// an interrupt, a quit), and those of a program that fails (an abort, a bad
// address, instruction or arithmetic). The terminal host ends the program
// the same way for both: the terminal given back, then the end the signal
// asks for.
inline constexpr std::array<int, 4> kEndingSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
inline constexpr std::array<int, 5> kFailureSignals = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV};

sigset_t SignalSetOf(std::span<const int> signals);

// Holds the ending signals off for the length of a scope, so that two steps
// their handlers must see together (a child started and registered) are
// never seen half done.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// The children that must not outlive the program, by process group: each is
// stopped, with whatever it started, by the handlers of the ending signals
// before the program ends. Registered with the ending signals held; a slot
// is given back once the child has been waited for.
namespace children_to_stop {

// The slot the group was given; -1 when every slot is taken.
int Add(pid_t group);
void Remove(int slot, pid_t group);
// Stops every registered group and empties the slots. Async-signal-safe.
void StopAll();

}  // namespace children_to_stop

// Ends a child and what it started (its process group): asked first
// (SIGTERM), then made to (SIGKILL) after about a second. Its wait status;
// -1 when it had been waited for elsewhere. Async-signal-safe.
int StopProcessGroup(pid_t group);

}  // namespace orvante
