#include "viewer/long_lines.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "dosfile/block_reader.h"
#include "dosfile/line_reader.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

// Whether a tab lies in the bytes from offset from to offset to; the file
// read a block at a time.
bool TabBetween(Machine& pc, ViewerState& v, int64_t from, int64_t to) {
    // Once for each line, whose answer the index keeps.
    const auto block = std::make_unique_for_overwrite<uint8_t[]>(kBlockBytes);
    SeekFile(pc, v.Handle, from);
    while (from < to) {
        const auto want = static_cast<size_t>(std::min<int64_t>(kBlockBytes, to - from));
        const int64_t got = ReadBlock(pc, v.Handle, std::span<uint8_t>(block.get(), want));
        if (got <= 0) return false;
        if (std::memchr(block.get(), '\t', static_cast<size_t>(got)) != nullptr) return true;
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
        if (const std::optional<bool> known = v.Index.LongLineTab(span)) {
            tabPastKept = *known;
        } else {
            // The kept part has no tab: one anywhere in the line lies past it.
            tabPastKept = TabBetween(pc, v, at, tail);
            v.Index.NoteLongLine(span, tabPastKept);
        }
    }
    SeekFile(pc, v.Handle, tail);
}

}  // namespace orvante
