/*
 * Fetches the viewer's state from the machine passed in.
 */
#include "viewer/viewer_state.h"

#include "platform/machine.h"

namespace orvante {

ViewerState& Viewer(Machine& pc) {
    return pc.State<ViewerState>();
}

}  // namespace orvante
