#pragma once
#include <cstdint>
#include <map>

#include "platform/display_adapter.h"

namespace orvante {

// The processor's port input and its interrupt flag, as far as the program
// uses them: the display status ports 3BAh and 3DAh, whose bits change as they
// are read so that synchronised loops end, and CLI/STI.
class IoPorts {
public:
    static constexpr uint16_t kMonoStatus = 0x3BA;
    static constexpr uint16_t kColorStatus = 0x3DA;

    explicit IoPorts(const AdapterAnswers& answers) : answers_(answers) {}

    uint8_t In(uint16_t port);

    void DisableInterrupts() {
        interruptsEnabled_ = false;
        ++cliCount_;
    }
    void EnableInterrupts() { interruptsEnabled_ = true; }
    bool InterruptsEnabled() const { return interruptsEnabled_; }

    // How often a port was read, and how often interrupts were held off: tests
    // see the retrace rule and the keyboard flush through these.
    uint64_t ReadCount(uint16_t port) const;
    uint64_t CliCount() const { return cliCount_; }

private:
    AdapterAnswers answers_;
    std::map<uint16_t, uint64_t> reads_;
    bool interruptsEnabled_ = true;
    uint64_t cliCount_ = 0;
};

}  // namespace orvante
