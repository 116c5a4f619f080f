/*
 * Files each handler under the linear address of a segment handed out for it, and raises a
 * critical error by looking up the address the vector holds.
 */
#include "platform/interrupt_vectors.h"

#include <utility>

namespace orvante {

FarPointer InterruptVectors::RegisterCriticalErrorHandler(CriticalErrorHandler handler) {
    const FarPointer at{nextSegment_, 0x0100};
    nextSegment_ = static_cast<uint16_t>(nextSegment_ + 0x10);
    handlers_[at.Linear()] = std::move(handler);
    return at;
}

uint8_t InterruptVectors::RaiseCriticalError(uint8_t errorNumber) {
    // Different segment and offset pairs for one linear address find the same handler.
    auto it = handlers_.find(table_[kCriticalError].Linear());
    if (it == handlers_.end() || !it->second) return 3;
    return it->second(errorNumber);
}

}  // namespace orvante
