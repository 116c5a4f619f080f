/*
 * Hands out the shell state by reference, so callers' changes persist in it.
 */
#include "shell/shell_state.h"

#include "platform/machine.h"

namespace orvante {

ShellState& Shell(Machine& pc) {
    return pc.State<ShellState>();
}

}  // namespace orvante
