#include "viewer/pattern_scan.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "dosfile/block_reader.h"
#include "dosfile/line_end.h"
#include "dosfile/line_reader.h"
#include "viewer/line_preparation.h"
#include "viewer/paging.h"
#include "viewer/pattern.h"
#include "viewer/search_sieve.h"
#include "viewer/sequence_walk.h"
#include "viewer/styled_line.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

// A line far longer than a block is read the usual way, which passes over
// what the window does not keep.
constexpr int64_t kLongestBlock = 4 * static_cast<int64_t>(kBlockBytes);

// What a line of printable ASCII and tabs holds besides printable ASCII.
enum class Plain : uint8_t { Yes, WithTabs, No };

Plain PlainAscii(std::string_view text) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x80 * kOnes;
    const char* p = text.data();
    const size_t n = text.size();
    bool tabs = false;
    size_t i = 0;
    // Eight bytes at a time: a byte below a blank, or from 127 on, sets its
    // high bit in the test (each sum stays inside its byte for bytes below
    // 128, which the last term catches by itself).
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        const uint64_t outside = ((w - 0x20 * kOnes) | (w + kOnes) | w) & kHigh;
        if (outside == 0) continue;
        for (size_t k = i; k < i + 8; ++k) {
            const auto b = static_cast<uint8_t>(p[k]);
            if (b == '\t') {
                tabs = true;
            } else if (b < 0x20 || b > 0x7E) {
                return Plain::No;
            }
        }
    }
    for (; i < n; ++i) {
        const auto b = static_cast<uint8_t>(p[i]);
        if (b == '\t') {
            tabs = true;
        } else if (b < 0x20 || b > 0x7E) {
            return Plain::No;
        }
    }
    return tabs ? Plain::WithTabs : Plain::Yes;
}

// Tabs to blanks up to the next multiple of 8, cut to what the viewer keeps.
void ExpandTabsInto(std::string_view text, std::string& into) {
    constexpr auto kMost = static_cast<size_t>(kMaxPreparedLength);
    into.clear();
    for (size_t at = 0; at < text.size() && into.size() < kMost;) {
        const size_t tab = std::min(text.find('\t', at), text.size());
        into.append(text, at, tab - at);
        if (tab < text.size()) into.append(kTabWidth - into.size() % kTabWidth, ' ');
        at = tab + 1;
    }
    if (into.size() > kMost) into.resize(kMost);
}

}  // namespace

PatternScan::PatternScan(Machine& pc, ViewerState& v, const Pattern& pattern)
    : pc_(pc), v_(v), pattern_(pattern) {
    // A text of one character would stop the sieve at nearly every line.
    if (pattern.RequiredText().size() >= 2)
        sieve_ = std::make_unique<SearchSieve>(pattern.RequiredText(), v.Filter, v.Text);
}

PatternScan::~PatternScan() = default;

int64_t PatternScan::NextCandidate(int64_t line, int64_t last, bool atIndexEnd) {
    const FileIndex& index = v_.Index;
    atIndexEnd_ = false;
    while (line <= last) {
        if (!InBlock(line)) {
            if (atIndexEnd && index.IndexComplete() == 0 && !index.ReadFailed() &&
                line == index.IndexedCount()) {
                atIndexEnd_ = true;
                return line;
            }
            const Load load = LoadForward(line);
            if (load == Load::NoLine) return last + 1;
            if (load == Load::LineAlone) return line;
        }
        if (index.IndexComplete() != 0) last = std::min(last, index.IndexedCount());
        if (!sieve_) return line <= last ? line : last + 1;
        const auto it = std::lower_bound(candidates_.begin(), candidates_.end(), line);
        if (it != candidates_.end()) return *it <= last ? *it : last + 1;
        line = endLine_;
    }
    return last + 1;
}

int64_t PatternScan::PrevCandidate(int64_t line, int64_t first) {
    while (line >= first) {
        if (!InBlock(line) && !LoadBackward(line, first)) return line;
        if (!sieve_) return line;
        const auto it = std::upper_bound(candidates_.begin(), candidates_.end(), line);
        if (it != candidates_.begin()) return std::max(*std::prev(it), first - 1);
        line = firstLine_ - 1;
    }
    return first - 1;
}

// The block from line on, the indexer's when it has just read it.
PatternScan::Load PatternScan::LoadForward(int64_t line) {
    FileIndex& index = v_.Index;
    firstLine_ = endLine_ = 0;
    while (index.IndexComplete() == 0 && !index.ReadFailed() && index.IndexedCount() <= line)
        index.Advance(pc_, v_, IndexUnit::Block);
    if (index.IndexedCount() <= line && index.ReadFailed()) {
        readFailed_ = true;
        return Load::NoLine;
    }
    if (index.IndexComplete() != 0 && line > index.IndexedCount()) return Load::NoLine;
    if (!index.Known(line)) return Load::NoLine;
    if (!index.Known(line + 1)) return Load::LineAlone;
    const int64_t from = index.Offset(line), next = index.Offset(line + 1);
    if (next < from) return Load::LineAlone;
    if (const HeldBytes held = index.BytesHeld(from, next); !held.bytes.empty()) {
        data_ = held.bytes.data();
        base_ = held.base;
        length_ = static_cast<int64_t>(held.bytes.size());
    } else {
        int64_t to =
            std::min(from + static_cast<int64_t>(kBlockBytes), index.Offset(index.KnownLines()));
        to = std::max(to, next);
        if (to - from > kLongestBlock) return Load::LineAlone;
        ReadOwn(from, to);
    }
    firstLine_ = line;
    endLine_ = index.LastLineStartingBy(base_ + length_, line);
    if (endLine_ <= line || index.Offset(endLine_) < from) {
        firstLine_ = endLine_ = 0;  // the file changed under the index
        return Load::LineAlone;
    }
    position_ = index.Offset(endLine_);
    FindCandidates();
    return Load::Block;
}

// The block that ends where line ends, reaching back towards first.
bool PatternScan::LoadBackward(int64_t line, int64_t first) {
    const FileIndex& index = v_.Index;
    firstLine_ = endLine_ = 0;
    if (!index.Known(line) || !index.Known(line + 1) || !index.Known(first)) return false;
    const int64_t to = index.Offset(line + 1);
    const int64_t reach = std::max(to - static_cast<int64_t>(kBlockBytes), index.Offset(first));
    int64_t top = index.LastLineStartingBy(reach, first);
    if (index.Offset(top) < reach) ++top;
    if (top > line) {
        if (to - index.Offset(line) > kLongestBlock) return false;
        top = line;
    }
    const int64_t from = index.Offset(top);
    if (to < from) return false;
    ReadOwn(from, to);
    if (base_ + length_ < to) return false;  // the file was cut under the index
    firstLine_ = top;
    endLine_ = line + 1;
    position_ = from;
    FindCandidates();
    return true;
}

void PatternScan::ReadOwn(int64_t from, int64_t to) {
    // As the indexer does, string space is looked at once a block.
    StringSpaceGuard(pc_);
    own_.resize(static_cast<size_t>(to - from));
    data_ = own_.data();
    base_ = from;
    length_ = 0;
    SeekFile(pc_, v_.Handle, from);
    const int64_t got = orvante::ReadBlock(pc_, v_.Handle, std::span<uint8_t>(own_));
    length_ = std::max<int64_t>(got, 0);
}

// The lines of the block whose bytes may show the required text: where the
// sieve finds it, where a Ctrl-Z (dropped by the reader, which can bring two
// characters together) lies, and, in text with sequences or overstrike,
// where what a line shows may hold it.
void PatternScan::FindCandidates() {
    candidates_.clear();
    if (!sieve_) return;
    const FileIndex& index = v_.Index;
    const auto* p = reinterpret_cast<const char*>(data_);
    const auto end = static_cast<size_t>(index.Offset(endLine_) - base_);
    hasCtrlZ_ = std::memchr(p, kCtrlZ, end) != nullptr;
    hasSequenceBytes_ = v_.SequencesSeen && HoldsSequences(std::string_view(p, end));
    auto at = static_cast<size_t>(index.Offset(firstLine_) - base_);
    int64_t line = firstLine_;
    while (at < end) {
        size_t hit = sieve_->FindRun(p, end, at);
        if (hasCtrlZ_) {
            const void* z = std::memchr(p + at, kCtrlZ, std::min(hit, end) - at);
            if (z != nullptr) hit = static_cast<size_t>(static_cast<const char*>(z) - p);
        }
        if (hasSequenceBytes_)
            hit = std::min(hit, sequence_walk::NextEscapeOrBackspace(data_, at, end));
        if (hit >= end) break;
        const int64_t holder = index.LastLineStartingBy(base_ + static_cast<int64_t>(hit), line);
        if (holder < line || holder >= endLine_) break;  // starts out of order
        if (LineMayHold(holder)) candidates_.push_back(holder);
        line = holder + 1;
        at = static_cast<size_t>(index.Offset(line) - base_);
    }
}

bool PatternScan::LineMayHold(int64_t line) {
    const std::string_view bytes = LineBytes(line);
    if (hasCtrlZ_ && bytes.find(static_cast<char>(kCtrlZ)) != std::string_view::npos) return true;
    if (hasSequenceBytes_ && HoldsSequences(bytes)) {
        ShownBytes(bytes, v_.Text, shown_);
        return sieve_->MayHold(shown_);
    }
    return sieve_->MayHold(bytes);
}

std::string_view PatternScan::LineBytes(int64_t line) const {
    const FileIndex& index = v_.Index;
    const int64_t from = index.Offset(line) - base_, to = index.Offset(line + 1) - base_;
    return {reinterpret_cast<const char*>(data_) + from, static_cast<size_t>(to - from)};
}

std::string_view PatternScan::ShownText(int64_t line) {
    if (InBlock(line)) {
        std::string_view text = LineBytes(line);
        if (!text.empty() && text.back() == static_cast<char>(kLineFeed)) text.remove_suffix(1);
        if (!text.empty() && text.back() == static_cast<char>(kCarriageReturn))
            text.remove_suffix(1);
        // Printable ASCII shows as it is in every kind of file, its tabs as
        // blanks.
        if (text.size() <= static_cast<size_t>(kMaxPreparedLength)) {
            const Plain plain = PlainAscii(text);
            if (plain == Plain::Yes) return text;
            if (plain == Plain::WithTabs) {
                ExpandTabsInto(text, text_);
                return text_;
            }
        }
    }
    text_.clear();
    if (!v_.Index.Known(line)) return text_;
    SeekFile(pc_, v_.Handle, v_.Index.Offset(line));
    ReadWholeLine(pc_, v_, text_, GuardFirstPiece::No, SpanOf(v_, line));
    PrepareLine(text_, v_.Filter, v_.Text);
    return text_;
}

}  // namespace orvante
