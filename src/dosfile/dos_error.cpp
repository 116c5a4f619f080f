/*
 * Reads and sets the error code in DosLayerState; EnterDosLayer clears it, so read it before the
 * next file routine.
 */
#include "dosfile/dos_error.h"

#include "dosfile/dos_layer_state.h"
#include "platform/machine.h"

namespace orvante {

int16_t DosErrorFlag(Machine& pc) {
    return pc.State<DosLayerState>().errorCode != 0 ? -1 : 0;
}

int16_t DosErrorCode(Machine& pc) {
    return pc.State<DosLayerState>().errorCode;
}

void SetDosError(Machine& pc, int16_t code) {
    pc.State<DosLayerState>().errorCode = code;
}

}  // namespace orvante
