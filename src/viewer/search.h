#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/line_preparation.h"

namespace orvante {

class Machine;
struct SearchState;
struct ViewerState;

// The viewer's search: finds a text in the file without regard to the case
// of a to z, from the window's top line, around the file once. The lines are
// read through the table of line starts and, past its end, through the
// indexer, so a search may index the rest of the file; the keyboard is not
// read meanwhile but for Escape, which stops a search whose progress box
// shows, the window left where it was.

// F3: asks for the text in the search dialog and searches for it. attr is
// the viewer's attribute variable: after a highlight it is -1, so that the
// key loop's next redraw keeps the highlight.
void SearchFromDialog(Machine& pc, ViewerState& v, int16_t& attr);

// Searches for text as the dialog hands it over (not yet upper-cased): the
// same text with the window where the last success left it continues that
// search, anything else starts a new one from the window's top line. Shows
// the match, highlighted, or the not-found box (nothing when Escape stopped
// it). True when it found one.
bool SearchFor(Machine& pc, ViewerState& v, int16_t& attr, const std::string& text);

// The search loop alone: runs from SearchLine until it meets a match, gives
// up as the search state says, or Escape stops it while its progress box
// shows.
enum class SearchEnd : uint8_t { Found, NotFound, Stopped };
SearchEnd FindNextMatch(Machine& pc, ViewerState& v, SearchState& s);

// Copies text with a to z turned into A to Z and, in a UTF-8 file, the
// accented letters the code page has in both cases into their capitals (é
// É, ä Ä, ö Ö, ü Ü, å Å, æ Æ, ç Ç, ñ Ñ); nothing else changes.
void UpperCaseInto(std::string_view text, std::string& into, FileText fileText);

}  // namespace orvante
