// The string pool: the bytes of the program's long-lived strings, counted
// against a pool of fixed size.
#include "screen/console.h"
#include "screen/console_state.h"

namespace orvante {

int32_t FreeStringSpace(Machine& pc) {
    const ConsoleState& console = Console(pc);
    return console.stringPoolSize > console.stringPoolUsed
               ? console.stringPoolSize - console.stringPoolUsed
               : 0;
}

void ClaimStringSpace(Machine& pc, int32_t bytes) {
    ConsoleState& console = Console(pc);
    if (bytes <= 0) return;
    if (bytes > FreeStringSpace(pc)) FatalError(pc, kOutOfStringSpace, "CONSOLE");
    console.stringPoolUsed += bytes;
}

void ReleaseStringSpace(Machine& pc, int32_t bytes) {
    ConsoleState& console = Console(pc);
    if (bytes <= 0) return;
    console.stringPoolUsed = bytes > console.stringPoolUsed ? 0 : console.stringPoolUsed - bytes;
}

void SetStringPoolSize(Machine& pc, int32_t bytes) {
    Console(pc).stringPoolSize = bytes > 0 ? bytes : 0;
}

}  // namespace orvante
