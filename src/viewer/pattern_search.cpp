#include "viewer/pattern_search.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "dosfile/line_reader.h"
#include "platform/machine.h"
#include "platform/utf8.h"
#include "viewer/line_preparation.h"
#include "viewer/match_view.h"
#include "viewer/paging.h"
#include "viewer/pattern.h"
#include "viewer/pattern_dialog.h"
#include "viewer/pattern_scan.h"
#include "viewer/progress_box.h"
#include "viewer/search_dialog.h"
#include "viewer/search_segments.h"
#include "viewer/search_state.h"
#include "viewer/tail_paging.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max() / 2;

// Where a search starts: a line and an offset in its shown text. Forward it
// looks for the first match that starts there or later; backward for the
// last one that starts before it.
struct SearchPoint {
    int64_t line = 0;
    size_t offset = 0;
};

struct Found {
    int64_t line = 0;
    PatternMatch match;
};

// The share of the file a search has covered, for the progress box: from
// where it started to the end it goes to, then from the other end.
class PatternProgress {
public:
    PatternProgress(Machine& pc, ViewerState& v, int64_t startLine, SearchDirection direction)
        : pc_(pc),
          size_(FileSize(pc, v.Handle)),
          from_(v.Index.Known(startLine) ? v.Index.Offset(startLine) : 0),
          forward_(direction == SearchDirection::Forward),
          box_(pc, size_, "Searching...", ProgressBox::Stoppable::Yes) {}

    // False when Escape stopped the search. Looked at once a block, and
    // every so many lines matched in one (a pattern that backtracks can take
    // long over each line); the lines matched are work, so that the clock
    // looked at again is not taken for a wait.
    bool Update(int64_t position, bool wrapped) {
        if (position == lastPosition_ && wrapped == lastWrapped_ &&
            ++linesSinceLook_ < kLinesPerLook)
            return !box_.Stopped();
        if (position == lastPosition_) pc_.NoteWork();
        linesSinceLook_ = 0;
        lastPosition_ = position;
        lastWrapped_ = wrapped;
        const int64_t toEnd = forward_ ? position - from_ : from_ - position;
        const int64_t round = forward_ ? size_ - from_ + position : from_ + size_ - position;
        box_.Update(std::clamp<int64_t>(wrapped ? round : toEnd, 0, size_));
        return !box_.Stopped();
    }
    bool Stopped() const { return box_.Stopped(); }
    ProgressBox& Box() { return box_; }

private:
    static constexpr int kLinesPerLook = 256;

    Machine& pc_;
    int64_t size_;
    int64_t from_;
    bool forward_;
    ProgressBox box_;
    int64_t lastPosition_ = -1;
    bool lastWrapped_ = false;
    int linesSinceLook_ = 0;
};

enum class Ended : uint8_t { Found, NotFound, Stopped };

// The lines the side processors point a search at, matched as the search
// loop matches them: forward the first match in the line, backward the last.
class PointedLines final : public SearchedLines {
public:
    PointedLines(ViewerState& v, const Pattern& pattern, PatternScan& scan,
                 PatternProgress& progress, const bool& wrapped, Found& found,
                 SearchDirection direction = SearchDirection::Forward)
        : v_(v),
          pattern_(pattern),
          scan_(scan),
          progress_(progress),
          wrapped_(wrapped),
          found_(found),
          forward_(direction == SearchDirection::Forward) {}

    bool Holds(int64_t line) override {
        const std::string_view text = scan_.ShownText(line);
        const auto match =
            forward_ ? pattern_.FindFrom(text, 0) : pattern_.FindLastBefore(text, text.size() + 1);
        if (!match) return false;
        found_ = {line, *match};
        return true;
    }
    bool GoOn(int64_t line) override { return progress_.Update(v_.Index.Offset(line), wrapped_); }
    ProgressBox& Progress() override { return progress_.Box(); }

private:
    ViewerState& v_;
    const Pattern& pattern_;
    PatternScan& scan_;
    PatternProgress& progress_;
    const bool& wrapped_;
    Found& found_;
    bool forward_;
};

// The side processors' part of a backward search through one scan, when
// its pattern holds a text for the sieve and many lines lie behind.
class BackOnSideProcessors {
public:
    BackOnSideProcessors(Machine& pc, ViewerState& v, const Pattern& pattern, PatternScan& scan,
                         PatternProgress& progress, const bool& wrapped, Found& found)
        : pointed_(v, pattern, scan, progress, wrapped, found, SearchDirection::Backward) {
        if (scan.Sieve() != nullptr) side_.emplace(pc, v, *scan.Sieve(), pointed_);
    }

    // From line back to first; false when that ended the search (end says
    // how), else line is where the search goes on back line by line.
    bool Search(int64_t& line, int64_t first, Ended& end) {
        if (!side_) return true;
        switch (side_->SearchBackward(line, first)) {
            case SideSearchEnd::Found:
                end = Ended::Found;
                return false;
            case SideSearchEnd::Stopped:
                end = Ended::Stopped;
                return false;
            case SideSearchEnd::Searched:
                break;
        }
        return true;
    }

private:
    PointedLines pointed_;
    std::optional<SideBySideSearch> side_;
};

// The first match from the point on, through the end of the file and from
// line 1 back to the point's line, which is looked at whole the second time.
Ended SearchForward(Machine& pc, ViewerState& v, const Pattern& pattern, SearchPoint from,
                    Found& found) {
    PatternScan scan(pc, v, pattern);
    PatternProgress progress(pc, v, from.line, SearchDirection::Forward);
    if (v.Index.Known(from.line)) {
        if (const auto match = pattern.FindFrom(scan.ShownText(from.line), from.offset)) {
            found = {from.line, *match};
            return Ended::Found;
        }
    }
    // Many lines ahead are passed over on the side processors, when the
    // pattern holds a text for the sieve.
    bool wrapped = false;
    PointedLines pointed(v, pattern, scan, progress, wrapped, found);
    std::optional<SideBySideSearch> side;
    if (scan.Sieve() != nullptr) side.emplace(pc, v, *scan.Sieve(), pointed);
    for (int round = 0; round < 2; ++round) {
        wrapped = round == 1;
        const int64_t last = round == 0 ? kNoLimit : from.line;
        for (int64_t line = round == 0 ? from.line + 1 : 1;;) {
            if (side) {
                // (Where the index ends, the indexer's bytes move on.)
                if (line == v.Index.IndexedCount()) scan.Forget();
                int64_t ahead = line;
                switch (side->Search(ahead, last + 1)) {
                    case SideSearchEnd::Found:
                        return Ended::Found;
                    case SideSearchEnd::Stopped:
                        return Ended::Stopped;
                    case SideSearchEnd::Searched:
                        break;
                }
                line = ahead;
            }
            const int64_t before = line;
            line = scan.NextCandidate(line, last, side.has_value());
            if (scan.AtIndexEnd()) {
                if (line != before) continue;  // the side processors look first
                line = scan.NextCandidate(line, last);
            }
            if (!progress.Update(scan.Position(), round == 1)) return Ended::Stopped;
            if (line > last) break;
            if (const auto match = pattern.FindFrom(scan.ShownText(line), 0)) {
                found = {line, *match};
                return Ended::Found;
            }
            ++line;
        }
        // A file the index cannot read on in is not searched past that place.
        if (scan.ReadFailed()) return Ended::NotFound;
    }
    return Ended::NotFound;
}

// The last match before the point, up to line 1, then from the file's last
// line back to the point's line, which is looked at whole the second time.
Ended SearchBackward(Machine& pc, ViewerState& v, const Pattern& pattern, SearchPoint from,
                     Found& found) {
    // The nearest match before the end of a line is its last one, a match
    // of nothing at its very end included.
    const auto lastIn = [&](PatternScan& scan, int64_t line) {
        const std::string_view text = scan.ShownText(line);
        return pattern.FindLastBefore(text, text.size() + 1);
    };
    std::optional<PatternScan> scan(std::in_place, pc, v, pattern);
    PatternProgress progress(pc, v, from.line, SearchDirection::Backward);
    if (from.line >= 1 && v.Index.Known(from.line)) {
        if (const auto match = pattern.FindLastBefore(scan->ShownText(from.line), from.offset)) {
            found = {from.line, *match};
            return Ended::Found;
        }
    }
    Ended end = Ended::NotFound;
    bool wrapped = false;
    std::optional<BackOnSideProcessors> side(std::in_place, pc, v, pattern, *scan, progress,
                                             wrapped, found);
    for (int64_t line = from.line - 1;;) {
        if (!side->Search(line, 1, end)) return end;
        line = scan->PrevCandidate(line, 1);
        if (!progress.Update(scan->Position(), false)) return Ended::Stopped;
        if (line < 1) break;
        if (const auto match = lastIn(*scan, line)) {
            found = {line, *match};
            return Ended::Found;
        }
        --line;
    }
    // Round past line 1: the file's last line first, so the rest of the file
    // is indexed (Escape stops that too).
    if (v.Index.IndexComplete() == 0 && !v.Index.IndexToEnd(pc, v))
        return v.Index.ReadFailed() ? Ended::NotFound : Ended::Stopped;
    scan.emplace(pc, v, pattern);
    const int64_t first = std::max<int64_t>(from.line, 1);
    wrapped = true;
    side.emplace(pc, v, pattern, *scan, progress, wrapped, found);
    for (int64_t line = v.Index.IndexedCount();;) {
        if (!side->Search(line, first, end)) return end;
        line = scan->PrevCandidate(line, first);
        if (!progress.Update(scan->Position(), true)) return Ended::Stopped;
        if (line < first) break;
        if (const auto match = lastIn(*scan, line)) {
            found = {line, *match};
            return Ended::Found;
        }
        --line;
    }
    return Ended::NotFound;
}

// The match brought into view and highlighted, and kept for n and N.
void ShowFound(Machine& pc, ViewerState& v, int16_t& attr, const Found& found) {
    // The matched line read again, so that the read position tells whether
    // the file goes on after it.
    std::string line;
    SeekFile(pc, v.Handle, v.Index.Offset(found.line));
    ReadWholeLine(pc, v, line, GuardFirstPiece::No, SpanOf(v, found.line));
    const bool lastLine = AtEndOfFile(pc, v.Handle) != 0;
    ShowMatchAt(pc, v, found.line, static_cast<int32_t>(found.match.start + 1),
                static_cast<int32_t>(found.match.length), lastLine, attr);
    PatternSearchState& s = PatternSearchStateOf(pc);
    s.MatchLine = found.line;
    s.MatchStart = found.match.start;
    s.MatchLength = found.match.length;
    s.LastFoundNextLine = v.NextLine;
}

PatternOutcome Search(Machine& pc, ViewerState& v, int16_t& attr, const std::string& text,
                      SearchDirection direction, SearchPoint from) {
    PatternSearchState& s = PatternSearchStateOf(pc);
    PatternError error;
    const std::unique_ptr<Pattern> pattern = Pattern::Compile(text, s.CaseRule, v.Text, error);
    if (!pattern) {
        ShowPatternError(pc, error);
        return PatternOutcome::BadPattern;
    }
    Found found;
    const Ended ended = direction == SearchDirection::Forward
                            ? SearchForward(pc, v, *pattern, from, found)
                            : SearchBackward(pc, v, *pattern, from, found);
    switch (ended) {
        case Ended::Found:
            ShowFound(pc, v, attr, found);
            return PatternOutcome::Found;
        case Ended::NotFound:
            ShowMatchNotFound(pc, SearchStateOf(pc));
            return PatternOutcome::NotFound;
        case Ended::Stopped:
            break;
    }
    return PatternOutcome::Stopped;  // Escape: the window stays
}

// A new search starts at the window: forward at its top line, backward
// before it.
SearchPoint FromWindow(const ViewerState& v) {
    return {v.TopLine(), 0};
}

// A window on the tail End found has no line numbers yet: the search waits
// for the index to give them (Escape stops that too).
bool WindowHasLineNumbers(Machine& pc, ViewerState& v) {
    return !v.Tail.Shown() || WaitForLineNumbers(pc, v);
}

}  // namespace

PatternOutcome SearchPattern(Machine& pc, ViewerState& v, int16_t& attr, const std::string& text,
                             SearchDirection direction) {
    if (!WindowHasLineNumbers(pc, v)) return PatternOutcome::Stopped;
    PatternSearchState& s = PatternSearchStateOf(pc);
    s.LastPattern = text;
    s.LastDirection = direction;
    s.LastFoundNextLine = 0;
    return Search(pc, v, attr, text, direction, FromWindow(v));
}

void SearchPatternFromDialog(Machine& pc, ViewerState& v, int16_t& attr,
                             SearchDirection direction) {
    std::string text;
    if (AskPattern(pc, direction, PatternSearchStateOf(pc).LastPattern, text))
        SearchPattern(pc, v, attr, text, direction);
}

PatternOutcome RepeatPatternSearch(Machine& pc, ViewerState& v, int16_t& attr, bool reverse) {
    const PatternSearchState& s = PatternSearchStateOf(pc);
    if (s.LastPattern.empty()) return PatternOutcome::NotFound;
    if (!WindowHasLineNumbers(pc, v)) return PatternOutcome::Stopped;
    SearchDirection direction = s.LastDirection;
    if (reverse) {
        direction = direction == SearchDirection::Forward ? SearchDirection::Backward
                                                          : SearchDirection::Forward;
    }
    SearchPoint from = FromWindow(v);
    if (s.LastFoundNextLine != 0 && s.LastFoundNextLine == v.NextLine) {
        // Forward from just past the match (one character on past a match
        // of nothing), backward from before its start.
        from.line = s.MatchLine;
        from.offset = direction == SearchDirection::Backward
                          ? s.MatchStart
                          : s.MatchStart + std::max<size_t>(s.MatchLength, 1);
    }
    return Search(pc, v, attr, s.LastPattern, direction, from);
}

void SearchWhenOpened(Machine& pc, const std::string& pattern) {
    // The window compares characters of the code page; a pattern that is no
    // UTF-8 is taken byte for byte.
    const std::optional<std::string> typed = Utf8ToCp437(pattern);
    PatternSearchStateOf(pc).AtOpening = typed ? *typed : pattern;
}

bool SearchIfAsked(Machine& pc, ViewerState& v, int16_t& attr) {
    PatternSearchState& s = PatternSearchStateOf(pc);
    if (s.AtOpening.empty()) return false;
    const std::string pattern = std::move(s.AtOpening);
    s.AtOpening.clear();
    SearchPattern(pc, v, attr, pattern, SearchDirection::Forward);
    return true;
}

}  // namespace orvante
