#pragma once
#include <thread>

namespace orvante {

// Watches the terminal for a hangup from a thread of its own, so that a
// terminal that goes away ends the program at once whatever it is doing:
// a DOS call can block on the host without ever coming back to the terminal
// host, which would otherwise see the hangup only then. The hangup is
// raised as SIGHUP in the process: the program ends the way the hangup
// signal ends it, though no SIGHUP reached it (it is not the session's
// leader, or the leader ignores the signal).
class HangupWatch {
public:
    HangupWatch() = default;
    ~HangupWatch() { Stop(); }
    HangupWatch(const HangupWatch&) = delete;
    HangupWatch& operator=(const HangupWatch&) = delete;

    // Throws std::runtime_error when it cannot watch.
    void Start(int terminalFd);
    void Stop();

private:
    std::thread thread_;
    int stopRead_ = -1;
    int stopWrite_ = -1;
};

}  // namespace orvante
