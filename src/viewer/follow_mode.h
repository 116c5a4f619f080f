#pragma once

namespace orvante {

class Machine;
struct ViewerState;

// The window following the text's end: it keeps the last page in view as
// the file or the stream grows, the new lines shown without a key (looked
// at every few milliseconds while no key waits, a host file by one look at
// its size), and the scroll bars' thumbs with it. It comes two ways:
// - Following, asked for (F, or before the file opens): any text, a log on
//   the disk too, and the bottom border says so. A key that moves the
//   window stops it; End, which leaves the window at the end, takes it up
//   again. A file written anew in place (copied and truncated) is followed
//   at its new end. Following by name, a file replaced under its name (a
//   log rotated: renamed away and a new file made) is opened again by the
//   name and followed from its end, and the border says so for a while.
// - End on text still arriving (a stream, a compressed file being decoded):
//   the window follows it without a word until a key takes it away from
//   the end.

// Asked before the file opens (the command line): the window the viewer
// opens next goes to the end and follows. byName: following goes by name,
// F's too.
void FollowWhenOpened(Machine& pc, bool byName);
// Following by name (or by the file opened) for F, from now on.
void SetFollowByName(Machine& pc, bool byName);
// A window set up afresh follows nothing; a request for the next one stays.
void ForgetFollowing(Machine& pc);
// The window just opened, as asked before it opened: to the end and
// following (true), or nothing.
bool FollowIfAsked(Machine& pc, ViewerState& v);

// F: to the end, and following.
void StartFollowing(Machine& pc, ViewerState& v);
bool IsFollowing(Machine& pc);

// While no key waits: looks at the text when a look is due and brings its
// new end into view; true when the window changed and is to be drawn again.
bool FollowTextEnd(Machine& pc, ViewerState& v);
// After each key the viewer answered that may have moved the window: End
// (byEnd) makes it follow arriving text, and takes following up again where
// it was stopped; another key stops following, and following arriving text
// once the window no longer shows its end.
void NoteWindowMoved(Machine& pc, ViewerState& v, bool byEnd);

}  // namespace orvante
