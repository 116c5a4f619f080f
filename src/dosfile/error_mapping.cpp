/*
 * Turns DOS error numbers, toolkit conditions and critical-error numbers into toolkit codes
 * through two tables, and stores the result in the one process-wide error code, replacing whatever
 * was there.
 */
#include "dosfile/error_mapping.h"

#include <array>

#include "dosfile/dos_layer_state.h"
#include "platform/machine.h"

namespace orvante {

namespace {

// Index: DOS error number, every number above 33 counting as 33.
constexpr std::array<int16_t, 34> kDosErrorCodes{
    0,  127, 53, 76, 78, 75, 52, 127, 127, 127, 127, 127, 127, 127, 127, 77, 75,
    74, 53,  64, 58, 61, 67, 62, 80,  81,  82,  83,  84,  73,  85,  86,  87, 127};

// Index: critical-error number, every number above 12 counting as 13.
constexpr std::array<int16_t, 14> kCriticalErrorCodes{70, 68, 71, 57, 57, 57, 57,
                                                      72, 57, 27, 25, 57, 57, 127};

}  // namespace

ToolkitError ToolkitCodeOfDosError(uint16_t number) {
    // The index is clamped, so 40 reads entry 33 and gives 127. A code without an enumerator, such
    // as 74 for error 17, still fits the enum's int16_t.
    return static_cast<ToolkitError>(kDosErrorCodes[number > 33 ? 33 : number]);
}

ToolkitError ToolkitCodeOfCriticalError(uint16_t criticalErrorNumber) {
    return static_cast<ToolkitError>(
        kCriticalErrorCodes[criticalErrorNumber > 13 ? 13 : criticalErrorNumber]);
}

void MapDosError(Machine& pc, DosError error) {
    pc.State<DosLayerState>().errorCode = ToolkitCodeOfDosError(static_cast<uint16_t>(error));
}

void MapDosError(Machine& pc, DosCondition condition) {
    // BadName, 19, reads entry 19 and becomes 64, BadFileName.
    pc.State<DosLayerState>().errorCode = ToolkitCodeOfDosError(static_cast<uint16_t>(condition));
}

void MapCriticalError(Machine& pc, uint16_t criticalErrorNumber) {
    pc.State<DosLayerState>().errorCode = ToolkitCodeOfCriticalError(criticalErrorNumber);
}

}  // namespace orvante
