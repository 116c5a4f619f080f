#pragma once
#include <array>
#include <cstdint>

#include "dosfile/toolkit_error.h"
#include "platform/far_pointer.h"

namespace orvante {

// The DOS layer's process-wide state (pc.State<DosLayerState>()). A routine's
// failure exit is its early return after a DosCall that saw a critical error,
// so it needs no field of its own.
struct DosLayerState {
    ToolkitError errorCode = ToolkitError::None;
    uint8_t criticalErrorSeen = 0;         // 1 from the handler's run until DosCall sees it
    uint8_t dosMajorVersion = 0;           // read again on entry to every file routine
    std::array<uint8_t, 80> nameBuffer{};  // the zero-terminated path handed to DOS
    std::array<uint8_t, 43> findBuffer{};  // the disk transfer area of the searches
    FarPointer savedCriticalHandler{};     // vector 24h as the running routine found it
    FarPointer ownCriticalHandler{};       // where CriticalErrorHandler is registered
};

}  // namespace orvante
