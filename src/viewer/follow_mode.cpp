#include "viewer/follow_mode.h"

#include <cstdint>
#include <string_view>

#include "dosfile/line_reader.h"
#include "dosfile/text_arrival.h"
#include "dosfile/toolkit_error.h"
#include "platform/machine.h"
#include "viewer/border_note.h"
#include "viewer/file_changes.h"
#include "viewer/paging.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

// How often the text is looked at while the program waits: a line that
// comes is on the screen a few milliseconds later, for one look at the
// file's size (an fstat) at most each time.
constexpr uint64_t kLookMicros = 4000;
// How often a file followed by name has its name looked up again.
constexpr uint64_t kNameLookMicros = 50000;
// How long the border says that the file was replaced.
constexpr uint64_t kReplacedNoteMicros = 5000000;

constexpr std::string_view kWaitingNote = "Waiting for data...";
constexpr std::string_view kReplacedNote = "New file under the name: waiting for data...";

struct FollowState {
    // Asked for before the window opened, for the next window to open; and
    // whether following goes by name.
    bool asked = false;
    bool byName = false;
    // The window's: following, and whether it was since it opened (End
    // takes it up again).
    bool following = false;
    bool followed = false;
    // End was the key that put the window at the end of arriving text.
    bool endKey = false;
    uint64_t nextLook = 0;  // on the host's clock
    uint64_t nextNameLook = 0;
    uint64_t replacedNoteUntil = 0;  // 0: the note says nothing of it
};

FollowState& StateOf(Machine& pc) {
    return pc.State<FollowState>();
}

// The window shows the last line of the text as the viewer last followed
// it (the indexer may have read on past it meanwhile); on the tail of a
// large file, the tail's last line.
bool ShowsLastLine(const ViewerState& v) {
    if (v.Tail.Shown()) return v.Tail.top + static_cast<size_t>(v.Height) >= v.Tail.Lines();
    return v.NextLine - 1 >= v.Index.CountStartingBefore(v.FileBytes);
}

std::string_view NoteOf(const FollowState& f) {
    return f.replacedNoteUntil != 0 ? kReplacedNote : kWaitingNote;
}

void ShowNote(Machine& pc, ViewerState& v, const FollowState& f) {
    ShowBorderNote(pc, v, NoteOf(f));
}

// The border shows following's note, or none: another (a number being
// typed) is not written over while it stands.
bool BorderIsOurs(const ViewerState& v) {
    return v.BorderNote.empty() || v.BorderNote == kWaitingNote || v.BorderNote == kReplacedNote;
}

void Stop(Machine& pc, ViewerState& v, FollowState& f) {
    f.following = false;
    f.replacedNoteUntil = 0;
    if (BorderIsOurs(v)) ClearBorderNote(pc, v);
}

// The window to the end of the text when the text changed since the viewer
// last looked; false when it did not. toWholeEnd: also when End stopped
// short of the end the viewer knows (text that grew on while End indexed
// it: the index short of it, or the window above it once the indexer got
// there), unless the window is on the tail, which is at that end.
bool ShowNewEnd(Machine& pc, ViewerState& v, bool toWholeEnd) {
    const int64_t size = KnownFileSize(pc, v.Handle);
    const int64_t writes = KnownFileWrites(pc, v.Handle);
    const bool behind =
        toWholeEnd && !v.Tail.Shown() && (v.Index.IndexComplete() == 0 || !ShowsLastLine(v));
    if (size < 0 || writes < 0 || (size == v.FileBytes && writes == v.FileWrites && !behind))
        return false;
    FollowFileSize(pc, v);
    GoEnd(pc, v);
    return true;
}

// The file the name now names, when it is no longer the one the window
// opened: opened by the name, shown from its end, the old one closed. False
// while the name still names the file opened, or nothing (between the
// rename and the new file), or a file that cannot be opened yet: none of
// that is a failure of the viewer's, and it is looked at again.
bool OpenReplacedFile(Machine& pc, ViewerState& v) {
    int16_t handle = -1;
    if (FileReplacedUnderName(pc, v.Handle, v.FileName) != 0) OpenFile(pc, v.FileName, handle);
    if (handle == -1 || DosErrorFlag(pc) != 0) {
        SetDosError(pc, ToolkitError::None);
        return false;
    }
    CloseFile(pc, v.Handle);
    v.Handle = handle;
    v.FileBytes = KnownFileSize(pc, handle);
    v.FileWrites = KnownFileWrites(pc, handle);
    ShowFileAnew(pc, v);
    GoEnd(pc, v);
    return true;
}

}  // namespace

void FollowWhenOpened(Machine& pc, bool byName) {
    FollowState& f = StateOf(pc);
    f.asked = true;
    f.byName = byName;
}

void SetFollowByName(Machine& pc, bool byName) {
    StateOf(pc).byName = byName;
}

void ForgetFollowing(Machine& pc) {
    FollowState& f = StateOf(pc);
    f = FollowState{.asked = f.asked, .byName = f.byName};
}

bool FollowIfAsked(Machine& pc, ViewerState& v) {
    FollowState& f = StateOf(pc);
    if (!f.asked) return false;
    f.asked = false;
    StartFollowing(pc, v);
    return true;
}

void StartFollowing(Machine& pc, ViewerState& v) {
    FollowState& f = StateOf(pc);
    GoEnd(pc, v);
    f.endKey = true;
    // Escape stopped End on its way: the window stays where it was.
    if (!ShowsLastLine(v)) return;
    f.following = f.followed = true;
    f.nextLook = f.nextNameLook = 0;
    ShowNote(pc, v, f);
}

bool IsFollowing(Machine& pc) {
    return StateOf(pc).following;
}

bool FollowTextEnd(Machine& pc, ViewerState& v) {
    FollowState& f = StateOf(pc);
    if (v.Handle == -1) return false;
    // End on arriving text follows it while it comes, and once more after
    // it has all come, for what came since the last look.
    const TextArrival arrival = ArrivalOf(pc, v.Handle);
    const bool afterArriving = f.endKey && arrival != TextArrival::Whole;
    if (!f.following && !afterArriving) return false;
    const uint64_t now = pc.GetHost().NowMicros();
    if (now < f.nextLook) {
        pc.WakeBy(f.nextLook);
        return false;
    }
    f.nextLook = now + kLookMicros;
    pc.WakeBy(f.nextLook);

    bool changed = false;
    if (f.following && f.byName && now >= f.nextNameLook) {
        f.nextNameLook = now + kNameLookMicros;
        if (OpenReplacedFile(pc, v)) {
            f.replacedNoteUntil = now + kReplacedNoteMicros;
            changed = true;
        }
    }
    if (f.replacedNoteUntil != 0 && now >= f.replacedNoteUntil) f.replacedNoteUntil = 0;
    // Following's note as it is now; one of the moment that took the border
    // (a number typed, "file 2 of 3") stays until it goes.
    if (f.following && BorderIsOurs(v) && v.BorderNote != NoteOf(f)) ShowNote(pc, v, f);
    changed = ShowNewEnd(pc, v, afterArriving) || changed;
    // A window laid out again for a new size keeps its top line: it goes
    // back to the end.
    if (f.following && !changed && !ShowsLastLine(v)) {
        GoEnd(pc, v);
        changed = true;
    }
    if (afterArriving && arrival != TextArrival::Arriving) f.endKey = false;  // all in view
    // Escape stopped End on its way to a new end far off: the window stays,
    // and following stops with it.
    if (f.following && !ShowsLastLine(v)) Stop(pc, v, f);
    return changed;
}

void NoteWindowMoved(Machine& pc, ViewerState& v, bool byEnd) {
    FollowState& f = StateOf(pc);
    const bool atEnd = ShowsLastLine(v);
    f.endKey = byEnd || (f.endKey && atEnd);
    if (!byEnd) {
        if (f.following) Stop(pc, v, f);
    } else if (atEnd && f.followed && !f.following) {
        f.following = true;
        f.nextLook = f.nextNameLook = 0;
        ShowNote(pc, v, f);
    }
}

}  // namespace orvante
