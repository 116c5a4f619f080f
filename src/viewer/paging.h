#pragma once
#include <cstdint>
#include <string>

#include "viewer/long_lines.h"

namespace orvante {

class Machine;
struct ViewerState;

// Moving the window through the file. Every movement seeks straight to the
// recorded start of the first line it needs and reads only the lines it
// shows; every line read is prepared and raises LongestLine.

// Where a line lies, as far as the index knows (its start must be known).
LineSpan SpanOf(const ViewerState& v, int64_t line);
// Seeks the file to the start of a line; false (nothing moved) when the
// line's start is not known.
bool SeekToLine(Machine& pc, ViewerState& v, int64_t line);
// Whether a line follows the window: the read position is put at the start
// of line NextLine and tested there, so a key never depends on where the
// indexer or the Up key left the position.
bool LineFollowsWindow(Machine& pc, ViewerState& v);

// Reads the line that lies at span (its next line's start known) into a
// row, prepared.
void ReadLineIntoRow(Machine& pc, ViewerState& v, int16_t row, LineSpan span);

// Opens the file and reads the first page (the read that meets the end of a
// short file yields one more, empty, line). False when it cannot be opened.
// A line longer than the page reads at once is left unfinished
// (UnfinishedLine), with the rows below it blank.
bool OpenAndReadFirstPage(Machine& pc, ViewerState& v, const std::string& fileName);
// The file was written anew under the window: everything known of it is
// forgotten, and it is shown as when it was opened, from its first line.
void ShowFileAnew(Machine& pc, ViewerState& v);
// Reads the rest of the first page once the index knows where its
// unfinished line ends; true when it did (the rows changed).
bool FinishFirstPage(Machine& pc, ViewerState& v);
// Before a key: the first page's unfinished line is indexed to its end
// (without looking at the keyboard) and the page read, so that every key
// finds the window whole.
void CompleteFirstPage(Machine& pc, ViewerState& v);

// Fills the window from line NextLine on; at the end of the file it is
// filled again so that it ends with the last line.
void PageForward(Machine& pc, ViewerState& v);
// Fills the window with the lines from top on; rows past the recorded lines
// (past the end of a file shorter than the window) are empty.
void ShowLinesFrom(Machine& pc, ViewerState& v, int64_t top);
// Shows the last page of the indexed lines, the last line on the bottom row
// (line 1 on the top row in a file shorter than the window).
void ShowLastPage(Machine& pc, ViewerState& v);

void LineDown(Machine& pc, ViewerState& v);
void LineUp(Machine& pc, ViewerState& v);
void PageDown(Machine& pc, ViewerState& v);
void PageUp(Machine& pc, ViewerState& v);
void GoHome(Machine& pc, ViewerState& v);
// Indexes the rest of the file without reading the keyboard (with a progress
// box when that takes long), then shows the last page; when Escape stops it
// or a read fails for good on the way, the window stays where it is.
void GoEnd(Machine& pc, ViewerState& v);

}  // namespace orvante
