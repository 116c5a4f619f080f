#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>

#include "platform/far_pointer.h"

namespace orvante {

// The interrupt vector table, as far as the program uses it: 24h (critical
// error) and 33h (mouse driver). Handlers written in C++ are registered at an
// address of their own; the vector holds the address, as on a PC.
class InterruptVectors {
public:
    static constexpr uint8_t kCriticalError = 0x24;
    static constexpr uint8_t kMouse = 0x33;

    // A critical-error handler receives the critical-error number (0 to 12) and
    // answers 0 ignore, 1 retry, 2 abort or 3 fail.
    using CriticalErrorHandler = std::function<uint8_t(uint8_t errorNumber)>;

    FarPointer Get(uint8_t vector) const { return table_[vector]; }
    void Set(uint8_t vector, FarPointer handler) { table_[vector] = handler; }

    FarPointer RegisterCriticalErrorHandler(CriticalErrorHandler handler);
    // What DOS does when a device fails during a request: calls the handler
    // the vector points at. No handler there answers fail.
    uint8_t RaiseCriticalError(uint8_t errorNumber);

private:
    std::array<FarPointer, 256> table_{};
    std::map<uint32_t, CriticalErrorHandler> handlers_;
    uint16_t nextSegment_ = 0x1000;
};

}  // namespace orvante
