#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "dosfile/dos_layer_state.h"
#include "platform/machine.h"

namespace orvante {

// The gate every file routine of the toolkit goes through to DOS.

// Where CriticalErrorHandler is registered, registering it on first use.
FarPointer OwnCriticalHandler(Machine& pc, DosLayerState& state);

// Installs CriticalErrorHandler in vector 24h (keeping the vector that was
// there), reads the DOS version and clears the error code and the critical
// error flag. Gives the layer's state. Inline: every line read passes here.
inline DosLayerState& EnterDosLayer(Machine& pc) {
    auto& state = pc.State<DosLayerState>();
    InterruptVectors& vectors = pc.Vectors();
    state.savedCriticalHandler = vectors.Get(InterruptVectors::kCriticalError);
    FarPointer own = state.ownCriticalHandler;
    if (own == FarPointer{}) [[unlikely]]
        own = OwnCriticalHandler(pc, state);
    vectors.Set(InterruptVectors::kCriticalError, own);
    state.dosMajorVersion = pc.Dos().GetVersion().major;
    state.errorCode = 0;
    state.criticalErrorSeen = 0;
    return state;
}

// Puts back the vector 24h that EnterDosLayer found.
inline void LeaveDosLayer(Machine& pc) {
    pc.Vectors().Set(InterruptVectors::kCriticalError,
                     pc.State<DosLayerState>().savedCriticalHandler);
}

// The frame of a file routine: the layer is entered for the guard's lifetime
// and left on every way out, an exception included.
class DosLayerFrame {
public:
    explicit DosLayerFrame(Machine& machine)
        : pc(machine), state(EnterDosLayer(machine)), saved_(state.savedCriticalHandler) {}
    ~DosLayerFrame() {
        // The frame's own copy, in case a routine ran inside another; the
        // same as LeaveDosLayer without looking the state up again.
        state.savedCriticalHandler = saved_;
        pc.Vectors().Set(InterruptVectors::kCriticalError, saved_);
    }
    DosLayerFrame(const DosLayerFrame&) = delete;
    DosLayerFrame& operator=(const DosLayerFrame&) = delete;

    Machine& pc;
    DosLayerState& state;

private:
    FarPointer saved_;
};

// Issues one DOS request (a call on pc.Files()) for the running routine and
// gives back its results unchanged; nothing when a critical error occurred
// during it, and the routine then takes its failure exit (an early return):
// the error code is the one the handler stored.
template <class Request>
auto DosCall(DosLayerFrame& frame, Request&& request) {
    using Result = std::invoke_result_t<Request>;
    if constexpr (std::is_void_v<Result>) {
        request();
        const bool ok = frame.state.criticalErrorSeen == 0;
        frame.state.criticalErrorSeen = 0;
        return ok;
    } else {
        Result result = request();
        if (frame.state.criticalErrorSeen != 0) {
            frame.state.criticalErrorSeen = 0;
            return std::optional<Result>{};
        }
        return std::optional<Result>{std::move(result)};
    }
}

// The toolkit's interrupt 24h handler: stores the toolkit code of the failure
// (a sharing or lock violation by the extended error under DOS 3 and later,
// else by the critical-error number), notes that it ran and answers ignore.
uint8_t CriticalErrorHandler(Machine& pc, uint8_t criticalErrorNumber);

struct ExtendedError {
    uint16_t number;
    bool sharingOrLock;  // then number is 31 (sharing) or 30 (lock)
};
// DOS function 59h, with sharing violation 20h given as 31 and lock violation
// 21h as 30.
ExtendedError GetExtendedError(Machine& pc);
// Access denied under DOS 3 and later may really be a sharing or lock
// violation: the extended error tells.
uint16_t RefineAccessDenied(Machine& pc, uint16_t dosError);

// Copies a name of 1 to 78 characters into the name buffer with a zero byte;
// false (condition 19, bad name) for an empty or longer one.
bool MakeDosName(Machine& pc, const std::string& name);
// The name buffer's text, up to its zero byte.
std::string_view NameBufferText(Machine& pc);

// Condition numbers the toolkit hands to MapDosError in place of DOS's.
namespace dos_condition {
constexpr uint16_t kStandardHandle = 6;
constexpr uint16_t kBadName = 19;
constexpr uint16_t kEndOfFile = 23;
constexpr uint16_t kTooSmall = 27;
constexpr uint16_t kLockViolation = 30;
constexpr uint16_t kSharingViolation = 31;
}  // namespace dos_condition

}  // namespace orvante
