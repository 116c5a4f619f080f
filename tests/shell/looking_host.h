#pragma once
// A headless host that lets a test look at the screen each time the
// program, waiting, is handed a key: the screen the user answered.
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "headless/headless_host.h"

namespace orvante::shell_test {

class LookingHost : public HeadlessHost {
public:
    void Press(Keystroke key, std::function<void(Machine&)> look = {}) {
        Key(key);
        looks_.push_back(std::move(look));
    }
    // Typed text: each character as its own key, the look before the first.
    void Type(std::string_view text, std::function<void(Machine&)> look = {}) {
        for (const char c : text) {
            Press({static_cast<uint8_t>(c), 0}, std::move(look));
            look = {};
        }
    }
    void Idle(Machine& machine, uint64_t untilMicros) override {
        const bool emptyBefore = machine.Keyboard().Empty();
        HeadlessHost::Idle(machine, untilMicros);
        if (emptyBefore && !machine.Keyboard().Empty()) {
            const size_t k = handed_++;
            if (k < looks_.size() && looks_[k]) looks_[k](machine);
        }
    }
    size_t KeysHanded() const { return handed_; }

private:
    std::vector<std::function<void(Machine&)>> looks_;
    size_t handed_ = 0;
};

}  // namespace orvante::shell_test
