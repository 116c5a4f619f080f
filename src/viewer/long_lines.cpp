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
// Lines whose answer is kept: a window's worth and more.
constexpr size_t kRemembered = 64;

struct LongLines {
    struct Fact {
        int64_t start;
        int64_t next;
        bool tab;
    };
    std::vector<Fact> facts;  // the newest last
    std::vector<uint8_t> block;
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
        const auto known = std::find_if(lines.facts.begin(), lines.facts.end(), [&](const auto& f) {
            return f.start == span.start && f.next == span.next;
        });
        if (known != lines.facts.end()) {
            tabPastKept = known->tab;
        } else {
            tabPastKept = TabBetween(pc, v, at, tail, lines);
            if (lines.facts.size() == kRemembered) lines.facts.erase(lines.facts.begin());
            lines.facts.push_back({span.start, span.next, tabPastKept});
        }
    }
    SeekFile(pc, v.Handle, tail);
}

void ForgetLongLines(Machine& pc) {
    pc.State<LongLines>().facts.clear();
}

}  // namespace orvante
