#include "viewer/view_file.h"

#include "platform/scan_codes.h"
#include "screen/console.h"
#include "viewer/arriving_text.h"
#include "viewer/border_note.h"
#include "viewer/file_changes.h"
#include "viewer/file_list.h"
#include "viewer/follow_mode.h"
#include "viewer/line_preparation.h"
#include "viewer/opening_place.h"
#include "viewer/pager_commands.h"
#include "viewer/pager_keys.h"
#include "viewer/paging.h"
#include "viewer/pattern_search.h"
#include "viewer/quit_at_end.h"
#include "viewer/scroll_bars.h"
#include "viewer/search.h"
#include "viewer/tail_paging.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"
#include "viewer/window_resize.h"

namespace orvante {

namespace {

constexpr char kEscape = 27;

// Indexes while no key waits; returns Escape or an extended key (code 0 and
// the scan code). Other characters are ignored, but for the keys of a pager
// start, which are all returned. Returns nothing when the rest of the first
// page could be read meanwhile, or text arrived: it is to be shown; or when
// the display the window follows changed its size.
std::string NextKey(Machine& pc, ViewerState& v) {
    for (;;) {
        if (DisplayWantsNewSize(pc, v)) {
            v.AwaitsNewSize = true;
            return {};
        }
        if (v.Index.IndexComplete() == 0) {
            // After End from the tail the side processors index first.
            if (v.Tail.Shown()) v.Index.IndexWhileNoKey(pc, v);
            v.Index.Advance(pc, v, IndexUnit::Idle);
            // A pager start's window that opened below the top (+NUMBER)
            // has its thumb placed once the whole file is known.
            if (v.Index.IndexComplete() != 0 && v.Pager.Keys && v.TopLine() != 1)
                UpdateScrollThumbs(pc, v);
        }
        if (TakeLineNumbers(pc, v)) {
            UpdateScrollThumbs(pc, v);
            return {};
        }
        if (v.UnfinishedLine != 0 && FinishFirstPage(pc, v)) return {};
        if (FollowTextEnd(pc, v) || ShowArrivedText(pc, v)) {
            UpdateScrollThumbs(pc, v);
            return {};
        }
        BorderNoteExpired(pc, v);
        // A pager start's keys include some of the enhanced keyboard's own.
        std::string key = v.Pager.Keys ? ReadEnhancedKeyNoWait(pc) : ReadKeyNoWait(pc);
        if (key.size() == 2 || (key.size() == 1 && key[0] == kEscape)) return key;
        if (!key.empty() && v.Pager.Keys) return key;
    }
}

void HandleKey(Machine& pc, ViewerState& v, int16_t& attr, uint8_t scan) {
    if (v.Tail.Shown()) {
        if (TailKey(pc, v, scan)) return;
        // The key needs line numbers: the index is waited for first.
        if (!WaitForLineNumbers(pc, v)) return;
    }
    switch (scan) {
        case scan::kDown:
            LineDown(pc, v);
            break;
        case scan::kPgDn:
            PageDown(pc, v);
            break;
        case scan::kUp:
            LineUp(pc, v);
            break;
        case scan::kPgUp:
            PageUp(pc, v);
            break;
        case scan::kLeft:
            ScrollLeft(v);
            break;
        case scan::kRight:
            ScrollRight(v);
            break;
        case scan::kCtrlLeft:
            ScrollToLeftEdge(v);
            break;
        case scan::kHome:
            GoHome(pc, v);
            break;
        case scan::kEnd:
            GoEnd(pc, v);
            break;
        case scan::kF3:
            SearchFromDialog(pc, v, attr);
            break;
        default:
            break;
    }
}

// What a key read comes to: a described key (scan code, or Escape), one of a
// pager start's commands, or nothing to answer.
struct KeyMeaning {
    bool answered = false;
    bool escape = false;
    uint8_t scan = 0;
    const PagerCommand* command = nullptr;
    int64_t number = 0;
};

KeyMeaning MeaningOf(Machine& pc, ViewerState& v, const std::string& key) {
    KeyMeaning meaning;
    if (v.Pager.Keys) {
        const PagerStep step = TakePagerKey(pc, v, key);
        if (step.kind == PagerStep::Kind::Taken) return meaning;
        if (step.kind == PagerStep::Kind::Run) {
            meaning.answered = true;
            meaning.scan = step.command->standsFor;
            if (meaning.scan == 0) meaning.command = step.command;
            meaning.number = step.number;
            return meaning;
        }
    }
    if (key.size() == 2) {
        meaning.answered = true;
        meaning.scan = static_cast<uint8_t>(key[1]);
    } else if (key.size() == 1 && key[0] == kEscape) {
        meaning.answered = true;
        meaning.escape = true;
    }
    return meaning;
}

// A key that moves a pager start's window forward, for -e and -E.
bool MovesForward(const ViewerState& v, const KeyMeaning& meaning) {
    if (!v.Pager.Keys || meaning.escape) return false;
    if (meaning.command != nullptr) return meaning.command == &kHalfDownCommand;
    return meaning.scan == scan::kDown || meaning.scan == scan::kPgDn || meaning.scan == scan::kEnd;
}

void KeyLoop(Machine& pc, ViewerState& v, int16_t& attr, int16_t mode) {
    v.AwaitsNewSize = false;
    v.Pager.Step = FileStep::None;
    for (;;) {
        RedrawText(pc, v, attr);
        DrawBorderNote(pc, v);
        const std::string key = NextKey(pc, v);
        if (v.AwaitsNewSize) return;  // the caller lays the window out again
        if (key.empty()) continue;
        const KeyMeaning meaning = MeaningOf(pc, v, key);
        if (!meaning.answered) continue;
        const bool toEnd = QuitsAtEnd(pc) != QuitAtEnd::Never && MovesForward(v, meaning);
        if (!meaning.escape) {
            v.Index.TryReadingAgain();
            FollowFileSize(pc, v);
            CompleteFirstPage(pc, v);
            const bool endShownBefore = toEnd && TextEndShown(pc, v);
            if (meaning.command != nullptr) {
                PagerCall call{pc, v, meaning.number, attr};
                meaning.command->run(call);
            } else {
                HandleKey(pc, v, attr, meaning.scan);
            }
            if (meaning.command == nullptr || !meaning.command->keepsWindow)
                NoteWindowMoved(pc, v, meaning.scan == scan::kEnd);
            if (toEnd) QuitIfPastEnd(pc, v, attr, endShownBefore);
        }
        UpdateScrollThumbs(pc, v);
        // Escape, or a pager's :n or :p, which the caller answers.
        if (meaning.escape || v.Pager.Step != FileStep::None) {
            if (mode == 0) CloseWindow(pc, v);
            return;
        }
    }
}

}  // namespace

void ViewFile(Machine& pc, std::string& fileName, int16_t width, int16_t height, int16_t& attr,
              int16_t filter, int16_t& mode) {
    ViewerState& v = Viewer(pc);
    try {
        if (mode < 2) SetUpWindow(pc, v, fileName, width, height, attr, filter);
        if (mode == 5) {
            CloseWindow(pc, v);
            return;
        }
        // A resumed window keeps the geometry of its set-up; the filter may change.
        v.Filter = filter;
        if (v.WindowLines.empty()) return;  // nothing set up to resume
        if (mode < 3) DrawFrame(pc, v, attr);
        if (mode < 2) {
            if (!OpenAndReadFirstPage(pc, v, fileName)) return;
            OpenWhereAsked(pc, v);
            // Following goes on to the end from whatever place was asked.
            const bool placed = GoToOpeningPlace(pc, v);
            const bool following = FollowIfAsked(pc, v);
            if (placed || following) UpdateScrollThumbs(pc, v);
            if (SearchIfAsked(pc, v, attr)) UpdateScrollThumbs(pc, v);
        }
        if (mode != 0) mode = 3;
        KeyLoop(pc, v, attr, mode);
    } catch (const LeaveViewer&) {
        // String space ran low: code 14 is in the error state, and the
        // window, the arrays and the file stay as they are.
    }
}

}  // namespace orvante
