/*
 * Holds what DOS calls share through DosLayerState: the name buffer and the critical-error handler
 * with its flag. MakeDosName fills the buffer and NameBufferText reads it back, so the first must
 * succeed before the second is used for a call. Errors end in the toolkit's error mapping,
 * sharpened by GetExtendedError.
 */
#include "dosfile/dos_call_layer.h"

#include <cstring>

#include "dosfile/error_mapping.h"
#include "platform/dos_file_system.h"
#include "screen/string_access.h"

namespace orvante {

namespace {

constexpr size_t kLongestName = 78;

}  // namespace

FarPointer OwnCriticalHandler(Machine& pc, DosLayerState& state) {
    // An empty pointer means not registered yet; later calls return the stored one.
    if (state.ownCriticalHandler == FarPointer{}) {
        state.ownCriticalHandler = pc.Vectors().RegisterCriticalErrorHandler(
            [&pc](uint8_t number) { return CriticalErrorHandler(pc, number); });
    }
    return state.ownCriticalHandler;
}

uint8_t CriticalErrorHandler(Machine& pc, uint8_t criticalErrorNumber) {
    auto& state = pc.State<DosLayerState>();
    pc.Ports().EnableInterrupts();
    bool mapped = false;
    if (state.dosMajorVersion >= 3) {
        // A sharing or lock violation is more exact than the critical error's number, so it is
        // mapped in its place.
        const ExtendedError extended = GetExtendedError(pc);
        if (extended.violation) {
            MapDosError(pc, *extended.violation);
            mapped = true;
        }
    }
    if (!mapped) MapCriticalError(pc, criticalErrorNumber);
    state.criticalErrorSeen = 1;
    return 0;
}

ExtendedError GetExtendedError(Machine& pc) {
    const DosError number = pc.Files().GetExtendedError();
    if (number == DosError::SharingViolation) return {number, DosCondition::SharingViolation};
    if (number == DosError::LockViolation) return {number, DosCondition::LockViolation};
    return {number, std::nullopt};
}

void MapOpenError(Machine& pc, DosError error) {
    // Access denied may hide a sharing or lock violation; without one the plain error is mapped.
    if (error == DosError::AccessDenied && pc.State<DosLayerState>().dosMajorVersion >= 3) {
        if (const auto violation = GetExtendedError(pc).violation)
            return MapDosError(pc, *violation);
    }
    MapDosError(pc, error);
}

bool MakeDosName(Machine& pc, const std::string& name) {
    const StringBytes bytes = GetStringBytes(name);
    if (bytes.length == 0 || name.size() > kLongestName) return false;
    auto& buffer = pc.State<DosLayerState>().nameBuffer;
    std::memcpy(buffer.data(), bytes.data, bytes.length);
    // Ends the name here, so the tail of a longer earlier name is not read.
    buffer[bytes.length] = 0;
    return true;
}

std::string_view NameBufferText(Machine& pc) {
    const auto& buffer = pc.State<DosLayerState>().nameBuffer;
    const auto* start = reinterpret_cast<const char*>(buffer.data());
    // The view points into the shared buffer: the next MakeDosName changes its text.
    return {start, strnlen(start, buffer.size())};
}

}  // namespace orvante
