#include "viewer/arriving_text.h"

#include <array>
#include <string_view>
#include <vector>

#include "dosfile/line_reader.h"
#include "dosfile/text_arrival.h"
#include "platform/machine.h"
#include "screen/console.h"
#include "screen/output_primitives.h"
#include "screen/region_save.h"
#include "viewer/file_changes.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

// The notice, placed for 80 columns: the box on rows 4 to 7, columns 13 to
// 66, in the colours of the search's boxes, with their shadow; the whole of
// rows 4 to 8 saved under it. A wider screen moves it right by half its
// extra columns, as the other boxes over the window.
constexpr int16_t kTop = 4, kLeft = 13, kBottom = 7, kRight = 66, kSaveBottom = 8;
constexpr int16_t kBoxAttr = 112, kShadowAttr = 8, kDoubleLine = 2;

// What the viewer knows of the open file's arrival.
// Text that is still arriving is looked at this often while the program
// waits, so that what arrives is on the screen within a few milliseconds.
constexpr uint64_t kLookMicros = 4000;

struct ArrivalWatch {
    int16_t handle = -1;
    uint64_t nextLook = 0;  // on the host's clock
    bool noticed = false;
};

ArrivalWatch& WatchOf(Machine& pc, const ViewerState& v) {
    ArrivalWatch& watch = pc.State<ArrivalWatch>();
    if (watch.handle != v.Handle) watch = {v.Handle, 0, false};
    return watch;
}

// Some of the window's rows are below the text's end, or its last row's
// line may still grow: no line is known to start after that line before
// the end of the text so far. (The rows under a short text are drawn empty,
// so where the window stands says nothing of it.)
bool HasRoom(const ViewerState& v) {
    if (v.NextLine - v.TopLine() < v.Height) return true;
    const int64_t afterLastRow = v.NextLine;
    return !v.Index.Known(afterLastRow) || v.Index.Offset(afterLastRow) >= v.FileBytes;
}

std::array<std::string_view, 2> NoticeOf(TextArrival arrival) {
    switch (arrival) {
        case TextArrival::RestNotKept:
            return {"The rest of the text could not be kept:",
                    "the temporary folder is full or not writable."};
        case TextArrival::RestNotDecoded:
            return {"The rest of the text could not be decoded:",
                    "the compressed data is damaged there."};
        default:
            return {"The rest of the text could not be read.", ""};
    }
}

void ShowNotice(Machine& pc, TextArrival arrival) {
    const int16_t width = ScreenWidth(pc);
    const auto shift = static_cast<int16_t>((width - 80) / 2);
    const auto left = static_cast<int16_t>(kLeft + shift);
    const auto right = static_cast<int16_t>(kRight + shift);
    std::vector<int16_t> saved(static_cast<size_t>(RegionCellCount(kTop, 1, kSaveBottom, width)));
    SaveRegion(pc, kTop, 1, kSaveBottom, width, saved);
    ClearRegion(pc, kTop, left, kBottom, right, kBoxAttr);
    DrawBox(pc, kTop, left, kBottom, right, kDoubleLine, kBoxAttr);
    PaintRegion(pc, kTop + 1, static_cast<int16_t>(right + 1), kBottom,
                static_cast<int16_t>(right + 2), kShadowAttr);
    PaintRegion(pc, kBottom + 1, static_cast<int16_t>(left + 2), kBottom + 1,
                static_cast<int16_t>(right + 2), kShadowAttr);
    int16_t row = kTop + 1;
    for (const std::string_view line : NoticeOf(arrival)) {
        Locate(pc, row++, static_cast<int16_t>(left + 2));
        PrintAtCursor(pc, std::string(line), kBoxAttr);
    }
    WaitKey(pc);
    RestoreRegion(pc, kTop, 1, kSaveBottom, width, saved);
}

}  // namespace

bool ShowArrivedText(Machine& pc, ViewerState& v) {
    // A host file costs nothing here: it is followed at the next key.
    const TextArrival arrival = ArrivalOf(pc, v.Handle);
    if (arrival == TextArrival::Whole) return false;
    ArrivalWatch& watch = WatchOf(pc, v);
    const uint64_t now = pc.GetHost().NowMicros();
    if (arrival == TextArrival::Arriving) pc.WakeBy(now + kLookMicros);
    if (now < watch.nextLook) return false;
    watch.nextLook = now + kLookMicros;

    bool changed = false;
    const int64_t size = KnownFileSize(pc, v.Handle);
    if (size > v.FileBytes && HasRoom(v)) {
        // Rows left empty are filled where the window stands (a window that
        // follows the end has moved on to it already: follow_mode.h).
        FollowFileSize(pc, v);
        changed = true;
    }
    // Once the window shows what it follows of the text (drawn first, at
    // the look before).
    if (!changed && arrival != TextArrival::Arriving && arrival != TextArrival::Arrived &&
        !watch.noticed) {
        watch.noticed = true;
        ShowNotice(pc, arrival);
    }
    return changed;
}

}  // namespace orvante
