#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/line_preparation.h"

namespace orvante {

// Tells cheaply whether a line can hold the search text at all, so that the
// search prepares and upper-cases only the few lines that can. It looks for
// the text's longest run without blanks, each byte taken as the window shows
// it (with the filter bit 7 cleared and control characters blank, a to z in
// upper case, a tab as a blank). Tabs only ever widen into blanks and the
// preparation only ever cuts a line, so a line without that run cannot hold
// the text; it works the same on a line as read and on one prepared.
//
// In a UTF-8 file the run is looked for as the UTF-8 bytes of its
// characters. It leaves out, as it does blanks, the characters that more
// than one thing in the file can show as: the placeholder, and the glyphs of
// 1 to 31 and 127. The accented capitals and their small letters differ in
// bit 5 of their last byte, so the continuation bytes are compared without
// it, as the letters a to z are.
class SearchSieve {
public:
    // searchText in upper case (as UpperCaseInto makes it for the file),
    // with at least one character that is not a blank.
    SearchSieve(const std::string& searchText, int16_t filter, FileText text);

    bool MayHold(std::string_view line) const;
    // The first place at or after from where the run lies whole in the n
    // bytes at p; n when there is none. The bytes may hold many lines: a CR
    // or LF never shows as a character of the run, so a run found never
    // joins two lines.
    size_t FindRun(const char* p, size_t n, size_t from) const;
    size_t RunLength() const { return run_.size(); }

    // In bytes with terminal sequences or overstrike, the run's characters
    // may stand apart: the first place at or after from where the bytes
    // show its anchor pair together, or the pair's first character before
    // an ESC or a BS, or a BS before its second (the ways a sequence or an
    // overstrike can part them); n when there is none. A line without such
    // a place cannot show the run.
    size_t FindPartedPair(const char* p, size_t n, size_t from) const;

private:
    bool RunAt(const char* at) const;
    bool SecondAfterSequences(const uint8_t* b, size_t at, size_t n) const;

    std::array<uint8_t, 256> shown_{};  // a byte as the search compares it
    std::string run_;                   // its bytes, each as shown_ makes it
    // Where the run is first looked for: the pair of its characters from
    // anchor_ on that is rarest in ordinary text. A byte shows as the pair's
    // first character when (byte & keep_ | set_[0]) == want_[0], and the
    // next byte as its second when the same holds with set_[1] and want_[1]
    // (a one-character run takes any second byte).
    size_t anchor_ = 0;
    uint8_t keep_ = 0xFF;
    uint8_t set_[2] = {0, 0}, want_[2] = {0, 0};
};

}  // namespace orvante
