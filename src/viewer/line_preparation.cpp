#include "viewer/line_preparation.h"

#include <algorithm>
#include <cstring>

#include "dosfile/line_reader.h"
#include "dosfile/toolkit_error.h"
#include "screen/console.h"
#include "viewer/sequence_walk.h"
#include "viewer/string_helpers.h"
#include "viewer/styled_line.h"
#include "viewer/utf8_line.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {
const std::string kTab(1, '\t');
// How many of the first n bytes, most at most, are below 128, eight at a
// time.
size_t AsciiRun(const char* bytes, size_t n, size_t most) {
    const size_t limit = std::min(n, most);
    size_t run = 0;
    for (; run + 8 <= limit; run += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + run, 8);
        if ((word & 0x8080808080808080ull) != 0) break;
    }
    while (run < limit && static_cast<uint8_t>(bytes[run]) < 0x80)
        ++run;
    return run;
}

// The raw bytes kept of a line hold its first kMaxPreparedLength characters:
// each gives at least one prepared character, so they hold everything that
// is kept of the prepared line. A character is a byte, or in a UTF-8 file the
// byte that begins it and the continuation bytes after it, three at most (a
// stray one joins the one before, which keeps a little more, never less).
//
// A line whose kept part holds terminal sequences or overstrike shows fewer
// characters than its bytes hold: it keeps kSequenceRoom times as many, room
// for the bytes its sequences take.
class KeptPart {
public:
    explicit KeptPart(int32_t characters = kMaxPreparedLength) : limit_(characters) {}
    void Widen() { limit_ = kMaxPreparedLength * kSequenceRoom; }

    // How many of the piece's bytes, which follow those taken before, the
    // kept part takes.
    size_t Take(std::string_view piece, FileText text) {
        if (text != FileText::Utf8) {
            const size_t room = std::min(piece.size(), static_cast<size_t>(limit_ - characters_));
            characters_ += static_cast<int32_t>(room);
            return room;
        }
        const size_t n = piece.size();
        for (size_t at = 0; at < n; ++at) {
            // A run of ASCII bytes is as many characters.
            const size_t run = AsciiRun(piece.data() + at, n - at,
                                        static_cast<size_t>(kMaxPreparedLength - characters_));
            if (run > 0) {
                characters_ += static_cast<int32_t>(run);
                continuations_ = 0;
                at += run;
                if (at == n) break;
            }
            const bool continues = (static_cast<uint8_t>(piece[at]) & 0xC0) == 0x80;
            if (continues && continuations_ < 3) {
                ++continuations_;
                continue;
            }
            if (characters_ == limit_) return at;
            ++characters_;
            continuations_ = 0;
        }
        return n;
    }

private:
    int32_t limit_;
    int32_t characters_ = 0;
    int32_t continuations_ = 0;  // after the last character's first byte
};

}  // namespace

std::string ExpandTabs(std::string text, int16_t tabWidth) {
    const int32_t tabs = CountOccurrences(text, kTab);
    if (tabs == 0) return text;
    const size_t width = static_cast<size_t>(std::max<int16_t>(tabWidth, 1));
    const size_t length = text.size();
    // Room for every tab becoming a full stop. The text goes to the end of
    // the buffer and is expanded forward into its beginning: the write
    // position never passes the read position, so one buffer does it all.
    const size_t total = (width - 1) * static_cast<size_t>(tabs) + length + 1;
    std::string work(total, ' ');
    const size_t from = total - length;
    std::memcpy(work.data() + from, text.data(), length);
    size_t column = 0;
    for (size_t r = from; r < total; ++r) {
        const char c = work[r];
        if (c == '\0') break;
        if (c == '\t') {
            const size_t blanks = width - column % width;
            std::memset(work.data() + column, ' ', blanks);
            column += blanks;
        } else {
            work[column++] = c;
        }
    }
    work.resize(column);
    return work;
}

void PrepareLine(std::string& line, int16_t filter, FileText text, std::vector<CellStyle>* styles) {
    if (HoldsSequences(line)) {
        PrepareStyledLine(line, filter, text, styles);
        return;
    }
    if (styles != nullptr) styles->clear();
    PrepareCharacters(line, filter, text);
}

int32_t PreparedLength(std::string_view raw, FileText text) {
    // Measured on what ReadWholeLine keeps of the line.
    const size_t plain = KeptPart().Take(raw, text);
    if (!HoldsSequences(raw.substr(0, plain))) return PreparedCharactersLength(raw, text);
    KeptPart wide;
    wide.Widen();
    const size_t length = wide.Take(raw, text);
    if (length == raw.size()) return PreparedStyledLength(raw, text);
    std::string kept(raw.substr(0, length));
    if (kept.find('\t') == std::string::npos && raw.find('\t', length) != std::string_view::npos)
        kept.push_back('\t');
    return PreparedStyledLength(kept, text);
}

void PrepareCharacters(std::string& line, int16_t filter, FileText text) {
    if (line.empty()) return;
    if (text == FileText::Utf8) {
        PrepareUtf8Line(line, filter);
        return;
    }
    line = ExpandTabs(std::move(line), kTabWidth);
    if (line.size() > static_cast<size_t>(kMaxPreparedLength)) {
        line.resize(static_cast<size_t>(kMaxPreparedLength));
    }
    if (filter != 0) {
        StripHighBits(line);
        ReplaceControlChars(line, std::string());
    }
}

int32_t PreparedCharactersLength(std::string_view raw, FileText text) {
    if (text == FileText::Utf8) return PreparedUtf8Length(raw);
    if (std::memchr(raw.data(), '\t', raw.size()) == nullptr) {
        return static_cast<int32_t>(std::min<size_t>(raw.size(), kMaxPreparedLength));
    }
    // With a tab the expansion also ends at the first character 0.
    size_t column = 0;
    for (const char c : raw) {
        if (c == '\0') break;
        column += c == '\t' ? kTabWidth - column % kTabWidth : 1;
        if (column >= static_cast<size_t>(kMaxPreparedLength)) return kMaxPreparedLength;
    }
    return static_cast<int32_t>(column);
}

void StringSpaceGuard(Machine& pc) {
    if (FreeStringSpace(pc) < kStringSpaceReserve) {
        SetDosError(pc, ToolkitError::OutOfStringSpace);
        throw LeaveViewer{};
    }
}

LineRead ReadWholeLine(Machine& pc, ViewerState& v, std::string& line, GuardFirstPiece guardFirst,
                       LineSpan span) {
    line.clear();
    KeptPart kept;
    bool widened = false;
    bool complete = false;
    bool tabDropped = false;
    bool skipped = false;
    ToolkitError code = ToolkitError::None;
    for (bool first = true;; first = false) {
        if (!first || guardFirst == GuardFirstPiece::Yes) StringSpaceGuard(pc);
        const std::string piece = ReadLine(pc, v.Handle, v.ReadBuffer);
        code = DosErrorCode(pc);
        size_t room = kept.Take(piece, v.Text);
        line.append(piece, 0, room);
        if (piece.size() > room && !widened && HoldsSequences(line)) {
            widened = true;
            kept.Widen();
            const size_t more = kept.Take(std::string_view(piece).substr(room), v.Text);
            line.append(piece, room, more);
            room += more;
        }
        if (piece.size() > room) {
            complete = true;
            if (!tabDropped &&
                std::memchr(piece.data() + room, '\t', piece.size() - room) != nullptr)
                tabDropped = true;
        }
        if (code != ToolkitError::LineContinues) break;
        if (complete && !skipped && (span.Known() || span.stopAt >= 0)) {
            const int64_t at = FilePosition(pc, v.Handle);
            if (span.Known()) {
                skipped = true;
                SkipToLineEnd(pc, v, span, at, line, tabDropped);
            } else if (at >= span.stopAt) {
                break;
            }
        }
    }
    // A tab in the part not kept still cuts the line at its first character
    // 0; one tab at the end, past what is kept, has the same effect.
    if (tabDropped && line.find('\t') == std::string::npos) line.push_back('\t');
    const int64_t position = FilePosition(pc, v.Handle);
    SetDosError(pc, code);
    return {code, position < 0 ? -1 : position};
}

LineRead ReadWindowLine(Machine& pc, ViewerState& v, int16_t row, LineSpan span) {
    auto& line = v.WindowLines[static_cast<size_t>(row)];
    const LineRead read = ReadWholeLine(pc, v, line, GuardFirstPiece::Yes, span);
    v.Index.RaiseIndexedCount(row);
    return read;
}

}  // namespace orvante
