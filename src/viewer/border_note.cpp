/*
 * Keeps one note's text and time limit in ViewerState and paints it over the horizontal bar, which
 * is redrawn when a shorter note or none takes its place. Timed notes are shown through the
 * untimed path first.
 */
#include "viewer/border_note.h"

#include <string>

#include "platform/machine.h"
#include "screen/console.h"
#include "screen/output_primitives.h"
#include "viewer/scroll_bars.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

constexpr uint32_t kTicksPerDay = 0x1800B0;  // the tick count goes back to 0 at midnight

}  // namespace

void ShowBorderNote(Machine& pc, ViewerState& v, std::string_view note) {
    // 0 means no time limit, so a note that replaces a timed one does not inherit its expiry.
    v.BorderNoteTicks = 0;
    const bool shorter = note.size() < v.BorderNote.size();
    v.BorderNote = note;
    // What a longer note covered shows the bar again.
    if (shorter) DrawHorizontalBar(pc, v);
    DrawBorderNote(pc, v);
}

void ClearBorderNote(Machine& pc, ViewerState& v) {
    if (v.BorderNote.empty()) return;
    v.BorderNote.clear();
    v.BorderNoteTicks = 0;
    DrawHorizontalBar(pc, v);
}

void DrawBorderNote(Machine& pc, ViewerState& v) {
    // From width 3 on, the track has at least one cell to print in.
    if (v.BorderNote.empty() || v.Width < 3) return;
    // The track's cells, between the two arrows.
    const auto track = static_cast<size_t>(v.Width - 2);
    std::string text = "[ " + v.BorderNote + " ]";
    if (text.size() > track) text.resize(track);
    const auto column = static_cast<int16_t>(v.FrameColumn + 2 + (track - text.size()) / 2);
    Locate(pc, v.FrameBottom(), column);
    PrintAtCursor(pc, text, v.TextAttr);
}

void ShowBorderNoteFor(Machine& pc, ViewerState& v, std::string_view note, uint32_t ticks) {
    ShowBorderNote(pc, v, note);
    v.BorderNoteTick = pc.TickCount();
    // Set after ShowBorderNote, which resets the limit to 0.
    v.BorderNoteTicks = ticks;
}

bool BorderNoteExpired(Machine& pc, ViewerState& v) {
    if (v.BorderNote.empty() || v.BorderNoteTicks == 0) return false;
    // Adding a day first keeps the unsigned difference right across midnight: from 5 ticks before
    // it to 3 after gives 8.
    const uint32_t elapsed = (pc.TickCount() + kTicksPerDay - v.BorderNoteTick) % kTicksPerDay;
    if (elapsed < v.BorderNoteTicks) return false;
    ClearBorderNote(pc, v);
    return true;
}

}  // namespace orvante
