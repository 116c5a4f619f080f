#include "viewer/search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dosfile/block_reader.h"
#include "dosfile/line_reader.h"
#include "screen/output_primitives.h"
#include "viewer/indexer.h"
#include "viewer/line_preparation.h"
#include "viewer/paging.h"
#include "viewer/progress_box.h"
#include "viewer/search_dialog.h"
#include "viewer/search_sieve.h"
#include "viewer/search_state.h"
#include "viewer/string_helpers.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace orvante {

namespace {

constexpr int16_t kHighlightAttr = 112;  // black on white

// The code page's characters from 128 on with each accented small letter
// that has a capital beside it turned into that capital.
constexpr auto kAccentedCapitals = [] {
    std::array<uint8_t, 128> upper{};
    for (size_t c = 0; c < upper.size(); ++c)
        upper[c] = static_cast<uint8_t>(0x80 + c);
    // é É, ä Ä, ö Ö, ü Ü, å Å, æ Æ, ç Ç, ñ Ñ
    constexpr uint8_t kPairs[][2] = {{130, 144}, {132, 142}, {148, 153}, {129, 154},
                                     {134, 143}, {145, 146}, {135, 128}, {164, 165}};
    for (const auto& pair : kPairs)
        upper[pair[0] - 0x80u] = pair[1];
    return upper;
}();
// The progress box is looked at once per this many lines (a power of two):
// often enough for a few updates a second, rarely enough to cost nothing.
constexpr int64_t kLinesPerProgressLook = 4096;

// The share of the file a search has covered, for the progress box: from the
// start line's position to the end of the file, then from its beginning.
class SearchProgress {
public:
    SearchProgress(Machine& pc, ViewerState& v, int64_t startLine)
        : v_(v),
          size_(FileSize(pc, v.Handle)),
          from_(PositionOf(startLine)),
          box_(pc, size_, "Searching...") {}

    void Update(int64_t line, int wraps) {
        const int64_t at = PositionOf(line);
        box_.Update(wraps == 0 ? at - from_ : size_ - from_ + at);
    }

private:
    int64_t PositionOf(int64_t line) const {
        const int64_t known = std::min(line, v_.LineStarts.Count());
        return known >= 1 ? v_.LineStarts.Start(known) - 1 : 0;
    }

    ViewerState& v_;
    int64_t size_;
    int64_t from_;
    ProgressBox box_;
};

// The lines the search looks at, as they lie in the file: a block of the
// file at a time from a recorded line start, split at the recorded starts,
// and the sieve run over the whole block rather than line by line, so that
// a line is passed over by comparing two numbers.
class LineBytes {
public:
    LineBytes(Machine& pc, ViewerState& v, const SearchSieve& sieve)
        : pc_(pc), v_(v), sieve_(sieve), block_(kBlockBytes) {}

    // False only when the bytes of line k show that it cannot hold the
    // text; true too when its bytes cannot be had here (its end is not
    // recorded, it is longer than a block, the file lost it), and the line
    // is then read the usual way.
    bool MayHold(int64_t k) {
        if (!v_.LineStarts.Known(k) || !v_.LineStarts.Known(k + 1)) return true;
        const int64_t from = k == nextLine_ ? nextStart_ : v_.LineStarts.Start(k) - 1;
        const int64_t to = v_.LineStarts.Start(k + 1) - 1;
        nextLine_ = k + 1;
        nextStart_ = to;
        if (to < from) return true;
        // Borrowed bytes are gone once the indexer has read on.
        if (borrowed_ && LastIndexedBytes(pc_).generation != generation_) length_ = 0;
        if (from < base_ || to > base_ + length_) Fill(from, to);
        if (from < base_ || to > base_ + length_) return true;
        const auto f = static_cast<size_t>(from - base_), t = static_cast<size_t>(to - base_);
        // The reader drops a Ctrl-Z at the end of each piece of a line, which
        // can bring two characters together: such a line is read the usual way.
        if (ctrlZ_ && std::memchr(data_ + f, kCtrlZ, t - f) != nullptr) return true;
        if (f < scannedFrom_ || f > run_) {
            scannedFrom_ = f;
            run_ = sieve_.FindRun(reinterpret_cast<const char*>(data_),
                                  static_cast<size_t>(length_), f);
        }
        return run_ + sieve_.RunLength() <= t;
    }

private:
    static constexpr size_t kBlockBytes = 256 * 1024;
    static constexpr uint8_t kCtrlZ = 0x1A;

    // Brings the bytes from offset from to offset to into view: the bytes
    // the indexer has just read when they hold them (a search through a file
    // not yet indexed so reads it once), else a block read from from on.
    void Fill(int64_t from, int64_t to) {
        // As the indexer does, string space is looked at once a block.
        StringSpaceGuard(pc_);
        scannedFrom_ = 0;
        run_ = 0;
        const IndexedBytes indexed = LastIndexedBytes(pc_);
        if (!indexed.bytes.empty() && indexed.base <= from &&
            to <= indexed.base + static_cast<int64_t>(indexed.bytes.size())) {
            borrowed_ = true;
            generation_ = indexed.generation;
            data_ = indexed.bytes.data();
            base_ = indexed.base;
            length_ = static_cast<int64_t>(indexed.bytes.size());
        } else {
            borrowed_ = false;
            data_ = block_.data();
            base_ = from;
            length_ = 0;
            SeekFile(pc_, v_.Handle, from);
            const int64_t got = ReadBlock(pc_, v_.Handle, std::span<uint8_t>(block_));
            if (got <= 0) return;
            length_ = got;
        }
        ctrlZ_ = std::memchr(data_, kCtrlZ, static_cast<size_t>(length_)) != nullptr;
    }

    Machine& pc_;
    ViewerState& v_;
    const SearchSieve& sieve_;
    std::vector<uint8_t> block_;
    // The bytes in view: block_'s or, when borrowed_, the indexer's of the
    // given generation.
    const uint8_t* data_ = nullptr;
    bool borrowed_ = false;
    uint64_t generation_ = 0;
    int64_t base_ = 0;    // the file offset of data_[0]
    int64_t length_ = 0;  // the bytes there
    bool ctrlZ_ = false;
    // The first place in the block at or after scannedFrom_ where the run
    // lies (length_ when none).
    size_t scannedFrom_ = 0, run_ = 0;
    // The line after the last one asked for, and its start's offset.
    int64_t nextLine_ = 0, nextStart_ = 0;
};

// Puts SearchLine's prepared text, upper-cased, into SearchLineText; left
// empty when the line cannot hold the text, which spares reading and
// preparing nearly every line one by one. Lines past the recorded ones are
// indexed first, a unit at a time, as the idle indexer does.
void FetchSearchLine(Machine& pc, ViewerState& v, SearchState& s, const SearchSieve& sieve,
                     LineBytes& bytes) {
    while (v.IndexComplete == 0 && v.IndexedCount <= s.SearchLine) {
        IndexWhileIdle(pc, v);
    }
    s.SearchLineText.clear();
    if (!bytes.MayHold(s.SearchLine)) return;
    // The line is read and prepared as the window would show it. (At the
    // end of the file the read gives the empty line.)
    s.ReadText.clear();
    if (!v.LineStarts.Known(s.SearchLine)) return;
    SeekFile(pc, v.Handle, v.LineStarts.Start(s.SearchLine) - 1);
    ReadWholeLine(pc, v, s.ReadText, GuardFirstPiece::No);
    if (!sieve.MayHold(s.ReadText)) return;
    PrepareLine(s.ReadText, v.Filter, v.Text);
    UpperCaseInto(s.ReadText, s.SearchLineText, v.Text);
}

// Brings the matched line into view (row 2 as a rule, row 1 for line 1, the
// last row for the file's last line) and sideways so that the match shows,
// draws the text and highlights the match.
void ShowMatch(Machine& pc, ViewerState& v, SearchState& s, int16_t& attr) {
    const int64_t height = v.Height;
    if (s.SearchLine < v.NextLine - height || s.SearchLine > v.NextLine - 1) {
        // The matched line was the last one read, so the read position tells
        // whether the file goes on after it.
        if (AtEndOfFile(pc, v.Handle) != 0) {
            v.NextLine = s.SearchLine + 1;
        } else {
            v.NextLine = MaxInt(s.SearchLine - 1, 1);
        }
        PageForward(pc, v);
    }
    const int64_t row = s.SearchLine - v.TopLine() + 1;

    const int32_t length = StringLength(s.SearchText);
    if (v.LeftColumn >= s.MatchColumn) v.LeftColumn = 1;
    int32_t column = s.MatchColumn - v.LeftColumn + 1;
    if (column > v.Width - length) {
        v.LeftColumn = static_cast<int32_t>(MaxInt(s.MatchColumn - v.Width / 2, 1));
        column = s.MatchColumn - v.LeftColumn + 1;
    }

    RedrawText(pc, v, attr);
    attr = -1;
    // A text wider than the window is highlighted up to the frame, not on it.
    const int32_t last = std::min<int32_t>(column + length - 1, v.Width);
    const auto screenRow = static_cast<int16_t>(v.FrameRow + row);
    PaintRegion(pc, screenRow, static_cast<int16_t>(v.FrameColumn + column), screenRow,
                static_cast<int16_t>(v.FrameColumn + last), kHighlightAttr);
    s.LastFoundNextLine = v.NextLine;
}

}  // namespace

void UpperCaseInto(std::string_view text, std::string& into, FileText fileText) {
    into.resize(text.size());
    const char* from = text.data();
    char* to = into.data();
    const size_t n = text.size();
    size_t i = 0;
    // Eight bytes at a time: a byte below 128 whose low seven bits lie in a
    // to z loses bit 5. Each sum stays inside its byte, so no carry crosses.
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighBits = 0x80 * kOnes;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, from + i, 8);
        const uint64_t low7 = word & (0x7F * kOnes);
        const uint64_t fromA = low7 + (0x80 - 'a') * kOnes;
        const uint64_t pastZ = low7 + (0x80 - 'z' - 1) * kOnes;
        const uint64_t letters = fromA & ~pastZ & ~word & kHighBits;
        word ^= letters >> 2;
        std::memcpy(to + i, &word, 8);
    }
    for (; i < n; ++i) {
        const char c = from[i];
        to[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (fileText == FileText::Utf8) {
        for (i = 0; i < n; ++i) {
            const auto c = static_cast<uint8_t>(to[i]);
            if (c >= 0x80) to[i] = static_cast<char>(kAccentedCapitals[c - 0x80]);
        }
    }
}

bool FindNextMatch(Machine& pc, ViewerState& v, SearchState& s) {
    SearchProgress progress(pc, v, s.SearchLine);
    const SearchSieve sieve(s.SearchText, v.Filter, v.Text);
    LineBytes bytes(pc, v, sieve);
    int wraps = 0;
    for (int64_t lines = 1;; ++lines) {
        if (s.MatchColumn == 0) FetchSearchLine(pc, v, s, sieve, bytes);
        const size_t at = std::string_view(s.SearchLineText)
                              .find(s.SearchText, static_cast<size_t>(s.MatchColumn));
        s.MatchColumn = at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
        if (s.MatchColumn != 0) return true;

        ++s.SearchLine;
        if (s.SearchLine > v.IndexedCount && v.IndexComplete != 0) {
            s.SearchWrapped = 1;
            s.SearchLine = 1;
            ++wraps;
        }
        if (s.SearchWrapped == 1 && s.SearchLine > s.SearchStartLine && s.SearchFoundBefore == 0) {
            return false;
        }
        // A continued search relies on its earlier match to stop it. Once it
        // has read every line again without one, the file has changed under
        // the viewer and the match is gone: give up rather than loop forever.
        if (wraps == 2) return false;
        if ((lines & (kLinesPerProgressLook - 1)) == 0) progress.Update(s.SearchLine, wraps);
    }
}

bool SearchFor(Machine& pc, ViewerState& v, int16_t& attr, const std::string& text) {
    SearchState& s = SearchStateOf(pc);
    if (text != s.SearchText || v.NextLine != s.LastFoundNextLine) {
        UpperCaseInto(text, s.SearchText, v.Text);
        s.SearchLine = v.TopLine();
        s.SearchFoundBefore = 0;
        s.SearchWrapped = 0;
        s.MatchColumn = 0;
    }
    s.SearchStartLine = s.SearchLine;
    if (!FindNextMatch(pc, v, s)) {
        ShowMatchNotFound(pc, s);
        return false;
    }
    s.SearchFoundBefore = -1;
    ShowMatch(pc, v, s, attr);
    return true;
}

void SearchFromDialog(Machine& pc, ViewerState& v, int16_t& attr) {
    std::string text;
    if (AskSearchText(pc, SearchStateOf(pc), text)) SearchFor(pc, v, attr, text);
}

}  // namespace orvante
