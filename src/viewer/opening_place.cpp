/*
 * Keeps one asked opening place in the machine's state: OpenNextWindowAt overwrites it, and
 * GoToOpeningPlace takes it out and moves the window there.
 */
#include "viewer/opening_place.h"

#include "platform/machine.h"
#include "viewer/pager_commands.h"
#include "viewer/paging.h"
#include "viewer/viewer_state.h"

namespace orvante {

void OpenNextWindowAt(Machine& pc, OpeningPlace place) {
    pc.State<OpeningPlace>() = place;
}

bool GoToOpeningPlace(Machine& pc, ViewerState& v) {
    OpeningPlace& asked = pc.State<OpeningPlace>();
    const OpeningPlace place = asked;
    // Reset only after the copy, since asked refers to the stored place itself.
    asked = OpeningPlace{};
    switch (place.kind) {
        case OpeningPlace::Kind::FirstLine:
            return false;
        case OpeningPlace::Kind::End:
            GoEnd(pc, v);
            return true;
        case OpeningPlace::Kind::Line:
            ShowLineAtTop(pc, v, place.line);
            return true;
    }
    return false;
}

}  // namespace orvante
