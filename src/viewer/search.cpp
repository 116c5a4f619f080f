#include "viewer/search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dosfile/block_reader.h"
#include "dosfile/line_end.h"
#include "dosfile/line_reader.h"
#include "screen/output_primitives.h"
#include "viewer/line_preparation.h"
#include "viewer/match_view.h"
#include "viewer/paging.h"
#include "viewer/progress_box.h"
#include "viewer/search_dialog.h"
#include "viewer/search_segments.h"
#include "viewer/search_sieve.h"
#include "viewer/search_state.h"
#include "viewer/sequence_walk.h"
#include "viewer/string_helpers.h"
#include "viewer/styled_line.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace orvante {

namespace {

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
          box_(pc, size_, "Searching...", ProgressBox::Stoppable::Yes) {}

    void Update(int64_t line, int wraps) {
        const int64_t at = PositionOf(line);
        box_.Update(wraps == 0 ? at - from_ : size_ - from_ + at);
    }
    bool Stopped() const { return box_.Stopped(); }
    ProgressBox& Box() { return box_; }

private:
    int64_t PositionOf(int64_t line) const {
        const int64_t known = std::min(line, v_.Index.KnownLines());
        return known >= 1 ? v_.Index.Offset(known) : 0;
    }

    ViewerState& v_;
    int64_t size_;
    int64_t from_;
    ProgressBox box_;
};

// The lines the search looks at, as they lie in the file: a block of the
// file at a time from a recorded line start, split at the recorded starts,
// and the sieve run over the whole block rather than line by line, so that
// the lines before the next place where the text's longest run lies are
// passed over at once.
class LineBytes {
public:
    LineBytes(Machine& pc, ViewerState& v, const SearchSieve& sieve)
        : pc_(pc), v_(v), sieve_(sieve), block_(kBlockBytes) {}

    // False only when the bytes of line k show that it cannot hold the
    // text; true too when its bytes cannot be had here (its end is not
    // recorded, it is longer than a block, the file lost it), and the line
    // is then read the usual way.
    bool MayHold(int64_t k) {
        size_t f = 0, t = 0;
        if (!InView(k, f, t)) return true;
        // The reader drops a Ctrl-Z at the end of each piece of a line, which
        // can bring two characters together: such a line is read the usual way.
        if (NextCtrlZ(f) < t) return true;
        if (v_.SequencesSeen) return LineMayShow(f, t);
        return NextRun(f) + sieve_.RunLength() <= t;
    }

    // Passes over the lines from k on that cannot hold the text, as far as
    // one block of bytes shows: the first line that may hold it (MayHold),
    // else the first line past those bytes, the line whose end is not yet
    // recorded, or last, whichever comes first. The lines before it cannot
    // hold the text. The search looks at no byte past the end of line last.
    int64_t PassOver(int64_t k, int64_t last) {
        last_ = last;
        if (k >= last) return k;
        if (v_.SequencesSeen) return PassOverParted(k, last);
        int64_t lookFrom = 0;  // the offset in line k from which to look
        while (k < last) {
            size_t f = 0, t = 0;
            if (!InView(k, f, t)) return k;
            if (lookFrom > base_ + static_cast<int64_t>(f))
                f = static_cast<size_t>(lookFrom - base_);
            const size_t run = NextRun(f), ctrlZ = NextCtrlZ(f);
            const size_t at = std::min(run, ctrlZ);
            if (at >= static_cast<size_t>(length_)) {
                // No line that ends in view can: on with the one holding the
                // first byte past it.
                const int64_t next = LineHolding(k, base_ + length_);
                return std::clamp(next, k, last);
            }
            // The lines before the one where the run (or a Ctrl-Z) lies
            // cannot hold the text.
            const int64_t where = base_ + static_cast<int64_t>(at);
            const bool isCtrlZ = at == ctrlZ;
            const int64_t j = at < t ? k : LineHolding(k, where);
            if (j < k) return k;
            if (j >= last) return last;
            if (j != k && !InView(j, f, t)) return j;
            if (isCtrlZ ||
                where + static_cast<int64_t>(sieve_.RunLength()) <= base_ + static_cast<int64_t>(t))
                return j;
            // The run goes on past the line's end: look again after it.
            k = j;
            lookFrom = where + 1;
        }
        return std::min(k, last);
    }

private:
    static constexpr size_t kNotYet = ~size_t{0};

    // PassOver in text with sequences or overstrike, which can part the
    // run's characters: a line is looked at closer where the bytes show the
    // sieve's pair together or parted (FindPartedPair), and passed over when
    // what it shows cannot hold the run.
    int64_t PassOverParted(int64_t k, int64_t last) {
        while (k < last) {
            size_t f = 0, t = 0;
            if (!InView(k, f, t)) return k;
            const size_t at = std::min(NextParted(f), NextCtrlZ(f));
            if (at >= static_cast<size_t>(length_))
                return std::clamp(LineHolding(k, base_ + length_), k, last);
            const int64_t j = at < t ? k : LineHoldingNear(k, base_ + static_cast<int64_t>(at));
            if (j < k) return k;
            if (j >= last) return last;
            if (j != k && !InView(j, f, t)) return j;
            if (NextCtrlZ(f) < t || LineMayShow(f, t)) return j;
            k = j + 1;
        }
        return std::min(k, last);
    }

    // Whether the line whose bytes lie from f to t may show the run.
    bool LineMayShow(size_t f, size_t t) {
        const std::string_view line(reinterpret_cast<const char*>(data_ + f), t - f);
        if (!HoldsSequences(line)) return sieve_.MayHold(line);
        ShownBytes(line, v_.Text, shownLine_);
        return sieve_.MayHold(shownLine_);
    }

    // The first place at or after from where something lies, as last
    // found: a place from a look at or before from and not past from still
    // holds.
    struct Found {
        size_t from = kNotYet;
        size_t at = 0;
        template <class Look>
        size_t From(size_t f, Look look) {
            if (from == kNotYet || f < from || f > at) from = f, at = look(f);
            return at;
        }
    };

    size_t NextRun(size_t f) {
        return run_.From(f, [&](size_t at) {
            return sieve_.FindRun(reinterpret_cast<const char*>(data_),
                                  static_cast<size_t>(length_), at);
        });
    }
    size_t NextParted(size_t f) {
        return parted_.From(f, [&](size_t at) {
            return sieve_.FindPartedPair(reinterpret_cast<const char*>(data_),
                                         static_cast<size_t>(length_), at);
        });
    }
    size_t NextCtrlZ(size_t f) {
        const auto n = static_cast<size_t>(length_);
        if (!hasCtrlZ_) return n;
        return ctrlZ_.From(f, [&](size_t at) {
            const void* z = std::memchr(data_ + at, kCtrlZ, n - at);
            return z != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(z) - data_) : n;
        });
    }

    // The line from k on that holds offset at (the line that starts there
    // when at is a line's first byte), or the last known line when at lies
    // past its start; k when that cannot be told (starts out of order, in a
    // file that changed under the viewer).
    int64_t LineHolding(int64_t k, int64_t at) const {
        const FileIndex& index = v_.Index;
        const int64_t j = index.LastLineStartingBy(at, k);
        const bool holds =
            index.Offset(j) <= at && (!index.Known(j + 1) || index.Offset(j + 1) > at);
        return holds ? j : k;
    }

    // LineHolding for a place mostly a few lines on from line k, as the
    // places the parted pair points at are: the lines after k are tried at
    // doubling steps before the table is halved between two of them.
    int64_t LineHoldingNear(int64_t k, int64_t at) const {
        const FileIndex& index = v_.Index;
        const int64_t known = index.KnownLines();
        int64_t low = k, step = 1;
        while (low + step <= known && index.Offset(low + step) <= at) {
            low += step;
            step *= 2;
        }
        int64_t high = std::min(low + step, known + 1);  // Offset(low) <= at < Offset(high)
        while (high - low > 1) {
            const int64_t middle = low + (high - low) / 2;
            (index.Offset(middle) <= at ? low : high) = middle;
        }
        const bool holds =
            index.Offset(low) <= at && (!index.Known(low + 1) || index.Offset(low + 1) > at);
        return holds ? low : k;
    }

    // Whether the bytes borrowed from the index are still the ones it holds
    // for the bytes from offset from to offset to.
    bool StillBorrowed(int64_t from, int64_t to) const {
        const HeldBytes held = v_.Index.BytesHeld(from, to);
        return held.bytes.data() == data_ && held.base == base_ &&
               static_cast<int64_t>(held.bytes.size()) == length_;
    }

    // Brings line k's bytes into view: f and t are where it starts and
    // where the next line starts in the bytes; false when they cannot be had.
    bool InView(int64_t k, size_t& f, size_t& t) {
        const FileIndex& index = v_.Index;
        if (!index.Known(k) || !index.Known(k + 1)) return false;
        const int64_t from = k == nextLine_ ? nextStart_ : index.Offset(k);
        const int64_t to = index.Offset(k + 1);
        nextLine_ = k + 1;
        nextStart_ = to;
        if (to < from) return false;
        // Borrowed bytes are gone once the index has read on.
        if (borrowed_ && !StillBorrowed(from, to)) length_ = 0;
        if (from < base_ || to > base_ + length_) Fill(from, to);
        if (from < base_ || to > base_ + length_) return false;
        f = static_cast<size_t>(from - base_);
        t = static_cast<size_t>(to - base_);
        return true;
    }

    // Brings the bytes from offset from to offset to into view: the bytes
    // the indexer has just read when they hold them (a search through a file
    // not yet indexed so reads it once), else a block read from from on, no
    // further than the search will look and than the bytes the indexer has
    // already passed: the indexer reads the rest, and the search borrows them.
    void Fill(int64_t from, int64_t to) {
        // As the indexer does, string space is looked at once a block.
        StringSpaceGuard(pc_);
        run_ = {};
        ctrlZ_ = {};
        parted_ = {};
        const FileIndex& index = v_.Index;
        const HeldBytes held = index.BytesHeld(from, to);
        if (!held.bytes.empty()) {
            borrowed_ = true;
            data_ = held.bytes.data();
            base_ = held.base;
            length_ = static_cast<int64_t>(held.bytes.size());
        } else {
            borrowed_ = false;
            data_ = block_.data();
            base_ = from;
            length_ = 0;
            int64_t until = from + static_cast<int64_t>(kBlockBytes);
            if (last_ < index.KnownLines()) until = std::min(until, index.Offset(last_ + 1));
            if (index.IndexComplete() == 0 && index.Known(index.IndexedCount()))
                until = std::min(until, index.Offset(index.IndexedCount()));
            until = std::max(until, to);
            SeekFile(pc_, v_.Handle, from);
            const auto want = static_cast<size_t>(std::min<int64_t>(until - from, kBlockBytes));
            const int64_t got = ReadBlock(pc_, v_.Handle, std::span<uint8_t>(block_.data(), want));
            if (got <= 0) return;
            length_ = got;
        }
        hasCtrlZ_ = std::memchr(data_, kCtrlZ, static_cast<size_t>(length_)) != nullptr;
    }

    Machine& pc_;
    ViewerState& v_;
    const SearchSieve& sieve_;
    std::vector<uint8_t> block_;
    // The bytes in view: block_'s or, when borrowed_, the index's.
    const uint8_t* data_ = nullptr;
    bool borrowed_ = false;
    int64_t base_ = 0;    // the file offset of data_[0]
    int64_t length_ = 0;  // the bytes there
    bool hasCtrlZ_ = false;
    // What a line with sequences shows, when one is looked at closer.
    std::string shownLine_;
    // Where in the bytes the run lies next, a Ctrl-Z, and the pair.
    Found run_, ctrlZ_, parted_;
    // The line after the last one asked for, and its start's offset.
    int64_t nextLine_ = 0, nextStart_ = 0;
    // The last line the search will look at.
    int64_t last_ = std::numeric_limits<int64_t>::max() - 1;
};

// Puts SearchLine's prepared text, upper-cased, into SearchLineText, read as
// the window would show it; left empty when what it shows cannot hold the
// text. (At the end of the file the read gives the empty line.)
void ReadSearchLine(Machine& pc, ViewerState& v, SearchState& s, const SearchSieve& sieve) {
    const FileIndex& index = v.Index;
    s.SearchLineText.clear();
    s.ReadText.clear();
    if (!index.Known(s.SearchLine)) return;
    SeekFile(pc, v.Handle, index.Offset(s.SearchLine));
    ReadWholeLine(pc, v, s.ReadText, GuardFirstPiece::No, SpanOf(v, s.SearchLine));
    if (HoldsSequences(s.ReadText)) {
        // What the line shows, not its sequences, is searched.
        ShownBytes(s.ReadText, v.Text, s.SearchLineText);
        const bool mayHold = sieve.MayHold(s.SearchLineText);
        s.SearchLineText.clear();
        if (!mayHold) return;
    } else if (!sieve.MayHold(s.ReadText)) {
        return;
    }
    PrepareLine(s.ReadText, v.Filter, v.Text);
    UpperCaseInto(s.ReadText, s.SearchLineText, v.Text);
}

// Puts SearchLine's prepared text, upper-cased, into SearchLineText; left
// empty when the line cannot hold the text, which spares reading and
// preparing nearly every line one by one. Lines past the recorded ones are
// indexed first, a block at a time, and looked at in the indexer's bytes.
void FetchSearchLine(Machine& pc, ViewerState& v, SearchState& s, const SearchSieve& sieve,
                     LineBytes& bytes) {
    FileIndex& index = v.Index;
    while (index.IndexComplete() == 0 && !index.ReadFailed() &&
           index.IndexedCount() <= s.SearchLine)
        index.Advance(pc, v, IndexUnit::Block);
    s.SearchLineText.clear();
    if (!bytes.MayHold(s.SearchLine)) return;
    ReadSearchLine(pc, v, s, sieve);
}

// The lines the side processors point the search at, read and looked at as
// the search loop does.
class PointedLines final : public SearchedLines {
public:
    PointedLines(Machine& pc, ViewerState& v, SearchState& s, const SearchSieve& sieve,
                 SearchProgress& progress, const int& wraps)
        : pc_(pc), v_(v), s_(s), sieve_(sieve), progress_(progress), wraps_(wraps) {}

    bool Holds(int64_t line) override {
        s_.SearchLine = line;
        s_.MatchColumn = 0;
        ReadSearchLine(pc_, v_, s_, sieve_);
        const size_t at = std::string_view(s_.SearchLineText).find(s_.SearchText);
        if (at == std::string_view::npos) return false;
        s_.MatchColumn = static_cast<int32_t>(at + 1);
        return true;
    }
    bool GoOn(int64_t line) override {
        progress_.Update(line, wraps_);
        return !progress_.Stopped();
    }
    ProgressBox& Progress() override { return progress_.Box(); }

private:
    Machine& pc_;
    ViewerState& v_;
    SearchState& s_;
    const SearchSieve& sieve_;
    SearchProgress& progress_;
    const int& wraps_;
};

// The match shown, highlighted, and the window's place kept for F3 again.
void ShowMatch(Machine& pc, ViewerState& v, SearchState& s, int16_t& attr) {
    // The matched line was the last one read, so the read position tells
    // whether the file goes on after it.
    const bool lastLine = AtEndOfFile(pc, v.Handle) != 0;
    ShowMatchAt(pc, v, s.SearchLine, s.MatchColumn, StringLength(s.SearchText), lastLine, attr);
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

SearchEnd FindNextMatch(Machine& pc, ViewerState& v, SearchState& s) {
    SearchProgress progress(pc, v, s.SearchLine);
    const SearchSieve sieve(s.SearchText, v.Filter, v.Text);
    LineBytes bytes(pc, v, sieve);
    int wraps = 0;
    PointedLines pointed(pc, v, s, sieve, progress, wraps);
    SideBySideSearch side(pc, v, sieve, pointed);
    for (int64_t lines = 1;; ++lines) {
        if (s.MatchColumn == 0) {
            // Lines that cannot hold the text are passed over, up to the
            // start line once the search has gone round (it stops just past
            // it) and the file's last line: on the side processors where
            // many lines lie ahead, else here.
            const int64_t last =
                s.SearchWrapped == 1 && s.SearchFoundBefore == 0 ? s.SearchStartLine
                : v.Index.IndexComplete() != 0                   ? v.Index.IndexedCount()
                                               : std::numeric_limits<int64_t>::max();
            const int64_t from = s.SearchLine;
            int64_t line = from;
            for (int64_t before = -1; line != before;) {
                before = line;
                switch (side.Search(line, last)) {
                    case SideSearchEnd::Found:
                        return SearchEnd::Found;
                    case SideSearchEnd::Stopped:
                        return SearchEnd::Stopped;
                    case SideSearchEnd::Searched:
                        s.MatchColumn = 0;
                        break;
                }
                line = bytes.PassOver(line, last);
            }
            // (A line the side processors pointed at was read meanwhile.)
            s.SearchLine = line;
            if (line != from) {
                progress.Update(s.SearchLine, wraps);
                if (progress.Stopped()) return SearchEnd::Stopped;
            }
            FetchSearchLine(pc, v, s, sieve, bytes);
        }
        const size_t at = std::string_view(s.SearchLineText)
                              .find(s.SearchText, static_cast<size_t>(s.MatchColumn));
        s.MatchColumn = at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
        if (s.MatchColumn != 0) return SearchEnd::Found;

        ++s.SearchLine;
        // A file the index cannot read on in is not searched past that place.
        if (v.Index.ReadFailed() && s.SearchLine > v.Index.IndexedCount())
            return SearchEnd::NotFound;
        if (s.SearchLine > v.Index.IndexedCount() && v.Index.IndexComplete() != 0) {
            s.SearchWrapped = 1;
            s.SearchLine = 1;
            ++wraps;
        }
        if (s.SearchWrapped == 1 && s.SearchLine > s.SearchStartLine && s.SearchFoundBefore == 0) {
            return SearchEnd::NotFound;
        }
        // A continued search relies on its earlier match to stop it. Once it
        // has read every line again without one, the file has changed under
        // the viewer and the match is gone: give up rather than loop forever.
        if (wraps == 2) return SearchEnd::NotFound;
        if ((lines & (kLinesPerProgressLook - 1)) == 0) {
            progress.Update(s.SearchLine, wraps);
            if (progress.Stopped()) return SearchEnd::Stopped;
        }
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
    switch (FindNextMatch(pc, v, s)) {
        case SearchEnd::Found:
            break;
        case SearchEnd::NotFound:
            ShowMatchNotFound(pc, s);
            return false;
        case SearchEnd::Stopped:
            return false;  // Escape: the window stays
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
