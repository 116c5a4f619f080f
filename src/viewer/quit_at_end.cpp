/*
 * Keeps the quit rule in the machine's state and checks it against the window's place after a
 * forward move.
 */
#include "viewer/quit_at_end.h"

#include "platform/machine.h"
#include "viewer/pager_commands.h"
#include "viewer/paging.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

struct QuitAtEndState {
    QuitAtEnd when = QuitAtEnd::Never;
};

}  // namespace

void SetQuitAtEnd(Machine& pc, QuitAtEnd when) {
    pc.State<QuitAtEndState>().when = when;
}

QuitAtEnd QuitsAtEnd(Machine& pc) {
    return pc.State<QuitAtEndState>().when;
}

bool TextEndShown(Machine& pc, ViewerState& v) {
    // With 40 lines and 25 rows, top 15 shows the end (15 + 25 >= 40), top 14 does not.
    if (v.Tail.Shown()) return v.Tail.top + static_cast<size_t>(v.Height) >= v.Tail.Lines();
    return !LineFollowsWindow(pc, v);
}

void QuitIfPastEnd(Machine& pc, ViewerState& v, int16_t& attr, bool endShownBefore) {
    const QuitAtEnd when = QuitsAtEnd(pc);
    // SecondTime goes by the view before the move, so the key that first reaches the end does not
    // quit.
    const bool quits = (when == QuitAtEnd::FirstTime && TextEndShown(pc, v)) ||
                       (when == QuitAtEnd::SecondTime && endShownBefore);
    if (!quits) return;
    PagerCall call{pc, v, 0, attr};
    kQuitCommand.run(call);
}

}  // namespace orvante
