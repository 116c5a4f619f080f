#include "viewer/long_lines.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "dosfile/block_reader.h"
#include "dosfile/line_reader.h"
#include "platform/machine.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

constexpr size_t kScanBytes = 256 * 1024;

// What is known of long lines, in the order of their starts: lines longer
// than the viewer keeps are few, at most one for each 32 KiB of the file.
struct LongLines {
    struct Fact {
        int64_t start;
        int64_t next;
        bool tab;
    };
    std::vector<Fact> facts;
    std::vector<uint8_t> block;

    const Fact* Find(LineSpan span) const {
        const auto at =
            std::lower_bound(facts.begin(), facts.end(), span.start,
                             [](const Fact& f, int64_t start) { return f.start < start; });
        return at != facts.end() && at->start == span.start && at->next == span.next ? &*at
                                                                                     : nullptr;
    }
    void Note(LineSpan span, bool tab) {
        const Fact fact{span.start, span.next, tab};
        if (facts.empty() || facts.back().start < span.start) {
            facts.push_back(fact);
            return;
        }
        const auto at =
            std::lower_bound(facts.begin(), facts.end(), span.start,
                             [](const Fact& f, int64_t start) { return f.start < start; });
        if (at != facts.end() && at->start == span.start) {
            *at = fact;
        } else {
            facts.insert(at, fact);
        }
    }
};

// Whether a tab lies in the bytes from offset from to offset to; the file
// read a block at a time.
bool TabBetween(Machine& pc, ViewerState& v, int64_t from, int64_t to, LongLines& lines) {
    lines.block.resize(kScanBytes);
    SeekFile(pc, v.Handle, from);
    while (from < to) {
        const auto want = static_cast<size_t>(std::min<int64_t>(kScanBytes, to - from));
        const int64_t got = ReadBlock(pc, v.Handle, std::span<uint8_t>(lines.block.data(), want));
        if (got <= 0) return false;
        if (std::memchr(lines.block.data(), '\t', static_cast<size_t>(got)) != nullptr) return true;
        from += got;
    }
    return false;
}

}  // namespace

void SkipToLineEnd(Machine& pc, ViewerState& v, LineSpan span, int64_t at, const std::string& kept,
                   bool& tabPastKept) {
    // The reader's pieces are as long as the buffer lent to it, from the
    // line's start on.
    const auto piece = static_cast<int64_t>(std::min<size_t>(v.ReadBuffer.size(), 32767));
    if (!span.Known() || piece <= 0 || at < span.start) return;
    // The line ends at the CR or LF one or two bytes before the next line
    // starts, or at the end of the file: the piece that holds that byte
    // starts at tail or after it.
    const int64_t end = span.next - 2;
    const int64_t tail = span.start + std::max<int64_t>(end - span.start, 0) / piece * piece;
    if (tail <= at) return;
    if (!tabPastKept && kept.find('\t') == std::string::npos &&
        kept.find('\0') != std::string::npos) {
        LongLines& lines = pc.State<LongLines>();
        if (const LongLines::Fact* known = lines.Find(span)) {
            tabPastKept = known->tab;
        } else {
            // The kept part has no tab: one anywhere in the line lies past it.
            tabPastKept = TabBetween(pc, v, at, tail, lines);
            lines.Note(span, tabPastKept);
        }
    }
    SeekFile(pc, v.Handle, tail);
}

void NoteLongLine(Machine& pc, LineSpan span, bool tab) {
    pc.State<LongLines>().Note(span, tab);
}

void ForgetLongLines(Machine& pc) {
    pc.State<LongLines>().facts.clear();
}

}  // namespace orvante
