#include "headless/headless_host.h"

namespace orvante {

namespace {
// How long the virtual clock may run with the program waiting and nothing
// left in the script before the test is told that it hangs.
constexpr uint64_t kLongestWaitMicros = 3600ull * 1000000ull;
}  // namespace

bool HeadlessHost::Deliver(Machine& machine, bool waiting) {
    bool delivered = false;
    if (heldKey_) {
        if (!machine.Keyboard().Store(*heldKey_)) return false;
        heldKey_.reset();
        delivered = true;
    }
    while (!script_.empty()) {
        Event& next = script_.front();
        if (next.at ? *next.at > now_ : !waiting) break;
        const bool untimed = !next.at;
        if (next.action) {
            // Taken off first: the action may add to the script.
            const std::function<void()> action = std::move(next.action);
            script_.pop_front();
            action();
            delivered = true;
            continue;
        }
        if (next.key) {
            if (!machine.Keyboard().Store(*next.key)) heldKey_ = next.key;
        } else if (next.display) {
            display_ = *next.display;
        } else {
            machine.Mouse().Report(next.mouse);
        }
        script_.pop_front();
        delivered = true;
        if (untimed || heldKey_) break;  // one untimed event per wait
    }
    return delivered;
}

void HeadlessHost::FlushTypeahead(Machine&) {
    // Timed keys whose time has come were typed already, though the program
    // has not polled since.
    heldKey_.reset();
    std::erase_if(script_, [this](const Event& e) { return e.key && e.at && *e.at <= now_; });
}

void HeadlessHost::Poll(Machine& machine) {
    Deliver(machine, false);
}

void HeadlessHost::Idle(Machine& machine, uint64_t untilMicros) {
    ++idleCalls_;
    if (Deliver(machine, true)) {
        idleSince_ = now_;
        return;
    }
    // Nothing for this wait: let time run to the next timed event or the
    // deadline, whichever comes first. An event already due that waits for
    // room in the keyboard buffer does not stop the clock.
    uint64_t target = untilMicros > now_ ? untilMicros : now_;
    if (!script_.empty() && script_.front().at && *script_.front().at > now_ &&
        *script_.front().at < target) {
        target = *script_.front().at;
    }
    now_ = target;
    if (Deliver(machine, true)) {
        idleSince_ = now_;
        return;
    }
    if (script_.empty() && !heldKey_ && now_ - idleSince_ > kLongestWaitMicros) {
        throw ScriptExhausted();
    }
}

}  // namespace orvante
