/*
 * Reads, sets and prints the one error code kept in DosLayerState, which EnterDosLayer clears.
 */
#include "dosfile/toolkit_error.h"

#include <ostream>

#include "dosfile/dos_layer_state.h"
#include "platform/machine.h"

namespace orvante {

std::ostream& operator<<(std::ostream& out, ToolkitError code) {
    // Printed as a number; streaming the enum itself would call this operator again without end.
    return out << static_cast<int16_t>(code);
}

int16_t DosErrorFlag(Machine& pc) {
    return pc.State<DosLayerState>().errorCode != ToolkitError::None ? -1 : 0;
}

ToolkitError DosErrorCode(Machine& pc) {
    return pc.State<DosLayerState>().errorCode;
}

void SetDosError(Machine& pc, ToolkitError code) {
    pc.State<DosLayerState>().errorCode = code;
}

}  // namespace orvante
