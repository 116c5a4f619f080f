#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "dosfile/dos_layer_state.h"
#include "platform/dos_results.h"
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
    state.errorCode = ToolkitError::None;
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
[[nodiscard]] auto DosCall(DosLayerFrame& frame, Request&& request) {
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

// The toolkit's own conditions, handed to MapDosError in place of DOS's
// errors (they share its table).
enum class DosCondition : uint16_t {
    StandardHandle = 6,
    BadName = 19,
    EndOfFile = 23,
    TooSmall = 27,
    LockViolation = 30,
    SharingViolation = 31,
};

// DOS function 59h: the extended error, and the condition it stands for
// when it is a sharing or a lock violation.
struct ExtendedError {
    DosError number;
    std::optional<DosCondition> violation;
};
ExtendedError GetExtendedError(Machine& pc);
// Maps a failed open's error. Access denied under DOS 3 and later may really
// be a sharing or lock violation: the extended error tells.
void MapOpenError(Machine& pc, DosError error);

// Copies a name of 1 to 78 characters into the name buffer with a zero byte;
// false (condition 19, bad name) for an empty or longer one.
bool MakeDosName(Machine& pc, const std::string& name);
// The name buffer's text, up to its zero byte.
std::string_view NameBufferText(Machine& pc);

}  // namespace orvante
