#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dosfile/toolkit_error.h"
#include "viewer/cell_style.h"
#include "viewer/long_lines.h"

namespace orvante {

class Machine;
struct ViewerState;

// The longest line the viewer keeps, after preparation; the rest of a longer
// line is still read, so that the next line's start is exact, but not kept.
constexpr int32_t kMaxPreparedLength = 32767;
// A line with terminal sequences or overstrike keeps this many times the
// raw characters: its sequences take bytes and show none.
constexpr int32_t kSequenceRoom = 8;
// The string space a line read leaves free; below it the viewer stops with
// toolkit error code 14.
constexpr int32_t kStringSpaceReserve = 2048;
constexpr int16_t kTabWidth = 8;
// The buffer the whole-line read lends to ReadLine: a line is read in pieces
// of at most this many bytes, and a Ctrl-Z ending a piece is dropped.
constexpr size_t kReadBufferLength = 82;

// How a file's bytes become the characters the window shows, decided once
// when the file is opened (text_detection.h): each byte one character, or
// each UTF-8 sequence one character of the PC's code page.
enum class FileText : uint8_t { Bytes, Utf8 };

// The most bytes one shown character takes in the file: so many raw bytes
// are read and kept to prepare the longest line the viewer keeps.
constexpr int32_t MostBytesPerCharacter(FileText text) {
    return text == FileText::Utf8 ? 4 : 1;
}

// Thrown by the string-space guard after it stored code 14: the viewer
// leaves at once, in the middle of whatever it was reading, and ViewFile
// returns to its caller with the window, the arrays and the file as they are.
struct LeaveViewer {};

// Tabs to blanks up to the next multiple of tabWidth (columns from 0 at the
// line's first character). A line without tabs comes back untouched; one
// with tabs is expanded in place in a single buffer sized for the worst case
// and ends at its first character 0.
std::string ExpandTabs(std::string text, int16_t tabWidth);

// The display form of a raw line: tabs expanded to 8-column stops, cut to
// kMaxPreparedLength, and with filter nonzero bit 7 cleared and every
// control character shown as a blank (tabs first, so a tab always becomes
// blanks while a tab with bit 7 set becomes one blank). A UTF-8 line is
// taken a character at a time instead (utf8_line.h). A line with terminal
// sequences or overstrike is prepared from the characters it shows
// (styled_line.h), and styles, when given, gets the style of each of its
// cells; it is left empty for a line that shows in the window's colours.
void PrepareLine(std::string& line, int16_t filter, FileText text,
                 std::vector<CellStyle>* styles = nullptr);

// The length PrepareLine would give the raw line, without building it.
int32_t PreparedLength(std::string_view raw, FileText text);

// PrepareLine and PreparedLength for text taken as characters as it
// stands, with no sequences looked for.
void PrepareCharacters(std::string& line, int16_t filter, FileText text);
int32_t PreparedCharactersLength(std::string_view raw, FileText text);

// Stops the viewer with code 14 when string space is below the reserve.
void StringSpaceGuard(Machine& pc);

// How a whole-line read ended: the toolkit error code its last piece left (none,
// 62 at the end of the file, or a DOS error), and the offset (from 0) of the
// line after it, the reader's position (-1 when the position is unknown).
struct LineRead {
    ToolkitError code = ToolkitError::None;
    int64_t next = -1;
};

enum class GuardFirstPiece : bool { No = false, Yes = true };

// Reads the line at the file's position into line, joining the reader's
// pieces while code 83 says it goes on, with the guard before every piece
// (the first one only when asked). At the end of the file the line is empty.
// The error code is left as the last piece left it. When the index knows
// where the line ends (span), the read passes over what would not be kept,
// so that a key never reads more of a long line than the viewer keeps.
LineRead ReadWholeLine(Machine& pc, ViewerState& v, std::string& line, GuardFirstPiece guardFirst,
                       LineSpan span = {});

// Reads the line at the file's position into WindowLines(row), guard before
// every piece, not yet prepared; raises IndexedCount to at least row.
LineRead ReadWindowLine(Machine& pc, ViewerState& v, int16_t row, LineSpan span = {});

}  // namespace orvante
