#include "viewer/search_segments.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "dosfile/block_reader.h"
#include "platform/disk_reads.h"
#include "platform/dos_file_system.h"
#include "platform/machine.h"
#include "viewer/file_index.h"
#include "viewer/progress_box.h"
#include "viewer/search_places.h"
#include "viewer/search_sieve.h"
#include "viewer/segment_indexer.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

// The segments' places taken in the file's order, as the lines they point
// at. The lines before line_ have been looked at (or hold no place); a place
// in a line the index has not yet seen the end of waits for it.
class PlaceJoin {
public:
    PlaceJoin(const FileIndex& index, SearchedLines& lines, int64_t line)
        : index_(index), lines_(lines), line_(line) {}

    // A place that waits from the start: the line open where the segments
    // begin, whose bytes before them they do not look at.
    void Pend(int64_t at) { pending_ = at; }

    // The places of the segment from start to end. False ends the run: the
    // text found, Escape, or a crowded segment (see HandOver).
    bool Take(const SearchPlaces& places, int64_t start, int64_t end) {
        takenTo_ = end;
        if (pending_ >= 0) {
            const int64_t at = std::exchange(pending_, -1);
            if (!Place(at)) return false;
        }
        // (A place that waits lies in the line open at the segment's end,
        // and so do the places after it.)
        for (auto next = places.Places().begin(); pending_ < 0 && next != places.Places().end();
             ++next) {
            if (!Place(start + *next)) return false;
        }
        if (places.CrowdedAt() < end) {
            HandOver(places.CrowdedAt());
            return false;
        }
        if (!lines_.GoOn(LineOf(end - 1))) {
            end_ = SideSearchEnd::Stopped;
            return false;
        }
        return true;
    }

    // From offset at on the lines are searched one by one.
    void HandOver(int64_t at) {
        handedOver_ = pending_ >= 0 ? std::min(at, pending_) : at;
        pending_ = -1;
    }
    int64_t HandedOver() const { return handedOver_; }

    SideSearchEnd End() const { return end_; }
    bool Took() const { return takenTo_ >= 0; }

    // Where the search goes on line by line once the run is over: after the
    // lines every taken segment's places cleared, lastLine when the run took
    // every segment of indexed lines before it.
    int64_t LineAfter(std::optional<int64_t> lastLine) const {
        if (handedOver_ >= 0) return LineOf(handedOver_);
        if (pending_ >= 0) return LineOf(pending_);
        if (lastLine) return std::max(line_, *lastLine);
        // The line holding the last byte looked at may go on unlooked at.
        return takenTo_ >= 0 ? LineOf(takenTo_ - 1) : line_;
    }
    int64_t Line() const { return line_; }

private:
    // A place at offset at. False when its line holds the text.
    bool Place(int64_t at) {
        if (at < index_.Offset(line_)) return true;  // in a line looked at
        const int64_t j = index_.LastLineStartingBy(at, line_);
        // (Starts out of order: the file changed under the index, and the
        // line by line search after the run sees to it.)
        if (j < line_) return true;
        if (j >= index_.IndexedCount()) {
            pending_ = at;
            return true;
        }
        if (lines_.Holds(j)) {
            line_ = j;
            end_ = SideSearchEnd::Found;
            return false;
        }
        line_ = j + 1;
        return true;
    }

    // The line holding offset at, or line_ when at lies before it.
    int64_t LineOf(int64_t at) const {
        if (!index_.Known(line_) || at < index_.Offset(line_)) return line_;
        return std::max(line_, index_.LastLineStartingBy(at, line_));
    }

    const FileIndex& index_;
    SearchedLines& lines_;
    int64_t line_;
    int64_t pending_ = -1;
    int64_t takenTo_ = -1;
    int64_t handedOver_ = -1;
    SideSearchEnd end_ = SideSearchEnd::Searched;
};

// The segments' places taken from the last segment back to the first, each
// from its last place on, as the lines they point at. The lines after line_
// have been looked at (or hold no place).
class BackwardPlaceJoin {
public:
    BackwardPlaceJoin(const FileIndex& index, SearchedLines& lines, int64_t line, int64_t first)
        : index_(index), lines_(lines), line_(line), first_(first) {}

    // False ends the run: the text found, Escape, or a crowded segment,
    // whose lines are looked at one by one from its end back.
    bool Take(const SearchPlaces& places, int64_t start, int64_t end) {
        if (places.CrowdedAt() < end) {
            HandOver(end);
            return false;
        }
        for (auto place = places.Places().rbegin(); place != places.Places().rend(); ++place) {
            const int64_t j = LineOf(start + *place);
            if (j > line_ || j < first_) continue;  // in a line looked at (or starts out of order)
            if (lines_.Holds(j)) {
                line_ = j;
                end_ = SideSearchEnd::Found;
                return false;
            }
            line_ = j - 1;
        }
        if (!lines_.GoOn(LineOf(start))) {
            end_ = SideSearchEnd::Stopped;
            return false;
        }
        return true;
    }

    // From the segment that ends at offset end back, the lines are searched
    // one by one.
    void HandOver(int64_t end) { handedOver_ = end; }
    int64_t HandedOver() const { return handedOver_; }
    SideSearchEnd End() const { return end_; }
    int64_t Line() const { return line_; }

    // Where the search goes on back line by line once the run is over.
    int64_t LineAfter(bool tookAll) const {
        if (handedOver_ >= 0) return std::min(line_, LineOf(handedOver_ - 1));
        return tookAll ? first_ - 1 : line_;
    }

private:
    int64_t LineOf(int64_t at) const { return index_.LastLineStartingBy(at, first_); }

    const FileIndex& index_;
    SearchedLines& lines_;
    int64_t line_;
    int64_t first_;
    int64_t handedOver_ = -1;
    SideSearchEnd end_ = SideSearchEnd::Searched;
};

// The places in the bytes from offset from to offset to (or the file's
// end), read a block at a time into room; false when a read fails. A hole
// is passed unread: its zeros hold no place, and part any run.
bool ReadPlaces(const DosFileSystem::SideReader& reader, SearchPlaces& places, int64_t from,
                int64_t to, std::vector<uint8_t>& room) {
    room.resize(kBlockBytes);
    for (int64_t at = from; at < to;) {
        const FileData data = reader.DataFrom(at);
        if (data.from > at) {
            at = data.from;
            continue;
        }
        const auto want =
            static_cast<size_t>(std::min<int64_t>({to - at, data.to - at, kBlockBytes}));
        if (want == 0) return true;
        const int64_t got = reader.ReadAt(at, std::span<uint8_t>(room.data(), want));
        if (got < 0) return false;
        places.Look(at, std::span<const uint8_t>(room.data(), static_cast<size_t>(got)));
        if (got < static_cast<int64_t>(want)) return true;  // the file ends
        at += got;
    }
    return true;
}

// The places looked for by the indexer's own segments, in the bytes they
// read for the line starts.
class PlaceWatch final : public SegmentWatch {
public:
    PlaceWatch(const SearchSieve& sieve, bool sequences, PlaceJoin& join)
        : sieve_(sieve),
          sequences_(sequences),
          overlap_(SearchPlaces(sieve, sequences).Overlap()),
          join_(join) {}

    void Prepare(size_t slots) override { slots_.assign(slots, SearchPlaces(sieve_, sequences_)); }
    size_t Overlap() const override { return overlap_; }
    void Begin(size_t slot, int64_t start, int64_t end) override { slots_[slot].Start(start, end); }
    void Look(size_t slot, int64_t at, std::span<const uint8_t> bytes) override {
        slots_[slot].Look(at, bytes);
    }
    bool Take(size_t slot, int64_t start, int64_t end) override {
        slots_[slot].Finish();
        return join_.Take(slots_[slot], start, end);
    }

private:
    const SearchSieve& sieve_;
    bool sequences_;
    size_t overlap_;
    PlaceJoin& join_;
    std::vector<SearchPlaces> slots_;
};

// The places of count segments read on the side processors and handed to
// join in the segments' order; bounds(k) is segment k's first offset and
// its end. A segment that cannot be read is handed over to the line by line
// search (from its start going forward, from its end going back), which
// reports the fault as it does without side processors. Whether every
// segment was joined.
template <typename Bounds, typename Join>
bool RunSegments(Machine& pc, const SearchPlaces& none, const DosFileSystem::SideReader& reader,
                 int64_t count, bool backward, Bounds bounds, Join& join) {
    const int workers = pc.Processors().Workers();
    const int64_t ahead = 2 * static_cast<int64_t>(workers) + 2;
    std::vector<SearchPlaces> places(static_cast<size_t>(ahead), none);
    std::vector<char> failed(static_cast<size_t>(ahead), 0);
    std::vector<std::vector<uint8_t>> rooms(static_cast<size_t>(workers) + 1);
    SegmentCount& counted = SegmentCountOf(pc);
    counted = {count, 0, 0};
    std::atomic<int64_t> scanned{0};
    const bool finished = pc.Processors().RunInOrder(
        count, ahead,
        [&](int64_t k, int worker) {
            scanned.fetch_add(1, std::memory_order_relaxed);
            const auto slot = static_cast<size_t>(k % ahead);
            const auto [from, to] = bounds(k);
            SearchPlaces& found = places[slot];
            found.Start(from, to);
            failed[slot] =
                !ReadPlaces(reader, found, from, to + static_cast<int64_t>(found.Overlap()),
                            rooms[static_cast<size_t>(worker)]);
            found.Finish();
        },
        [&](int64_t k) {
            pc.NoteWork();
            const auto slot = static_cast<size_t>(k % ahead);
            const auto [from, to] = bounds(k);
            if (failed[slot] != 0) {
                join.HandOver(backward ? to : from);
                return false;
            }
            ++counted.joined;
            return join.Take(places[slot], from, to);
        });
    counted.scanned = scanned.load();
    return finished;
}

}  // namespace

SideBySideSearch::SideBySideSearch(Machine& pc, ViewerState& v, const SearchSieve& sieve,
                                   SearchedLines& lines)
    : pc_(pc), v_(v), sieve_(sieve), lines_(lines) {}

SideSearchEnd SideBySideSearch::Search(int64_t& line, int64_t last) {
    // A text whose run is empty has a place at every byte.
    if (pc_.Processors().Workers() == 0 || sieve_.RunLength() == 0) return SideSearchEnd::Searched;
    const FileIndex& index = v_.Index;
    SideSearchEnd end = SideSearchEnd::Searched;
    if (line < last && line < index.IndexedCount()) {
        end = SearchIndexed(line, std::min(last, index.IndexedCount()));
    } else if (line < last && line == index.IndexedCount() && index.IndexComplete() == 0 &&
               !index.ReadFailed()) {
        end = IndexAndSearch(line);
    }
    // (Escape taken while the indexer joined its segments.)
    return end == SideSearchEnd::Searched && lines_.Progress().Stopped() ? SideSearchEnd::Stopped
                                                                         : end;
}

SideSearchEnd SideBySideSearch::SearchIndexed(int64_t& line, int64_t last) {
    const FileIndex& index = v_.Index;
    const int64_t from = index.Offset(line);
    const int64_t segment = SegmentBytes(pc_);
    int64_t to = index.Offset(last);
    if (from < lineByLineTo_ || to - from < kFewestSegments * segment)
        return SideSearchEnd::Searched;
    const std::optional<DosFileSystem::SideReader> reader =
        pc_.Files().SideReaderFor(static_cast<uint16_t>(v_.Handle));
    if (!reader) return SideSearchEnd::Searched;
    // Only the data up to the next hole: the line holding a hole is read
    // the usual way, which passes it unread.
    const FileData data = reader->DataFrom(from);
    const bool toLast = data.to >= to;
    to = std::min(to, data.to);
    if (data.from > from || to - from < kFewestSegments * segment) return SideSearchEnd::Searched;
    const int64_t count = (to - from + segment - 1) / segment;
    const auto startOf = [&](int64_t k) { return std::min(from + k * segment, to); };

    PlaceJoin join(index, lines_, line);
    const bool finished = RunSegments(
        pc_, SearchPlaces(sieve_, v_.SequencesSeen), *reader, count, false,
        [&](int64_t k) { return std::pair(startOf(k), startOf(k + 1)); }, join);
    if (join.End() != SideSearchEnd::Searched) {
        line = join.Line();
        return join.End();
    }
    if (join.HandedOver() >= 0) lineByLineTo_ = join.HandedOver() + segment;
    line = join.LineAfter(finished && toLast ? std::optional<int64_t>(last) : std::nullopt);
    return SideSearchEnd::Searched;
}

SideSearchEnd SideBySideSearch::SearchBackward(int64_t& line, int64_t first) {
    if (pc_.Processors().Workers() == 0 || sieve_.RunLength() == 0) return SideSearchEnd::Searched;
    const FileIndex& index = v_.Index;
    if (line < first || first < 1 || !index.Known(line + 1)) return SideSearchEnd::Searched;
    const int64_t from = index.Offset(first);
    const int64_t to = index.Offset(line + 1);
    const int64_t segment = SegmentBytes(pc_);
    if (to - from < kFewestSegments * segment) return SideSearchEnd::Searched;
    if (lineByLineFrom_ >= 0 && to > lineByLineFrom_ - segment) return SideSearchEnd::Searched;
    const std::optional<DosFileSystem::SideReader> reader =
        pc_.Files().SideReaderFor(static_cast<uint16_t>(v_.Handle));
    if (!reader) return SideSearchEnd::Searched;
    // A hole among the lines is left to the line by line search, which
    // passes it unread.
    const FileData data = reader->DataFrom(from);
    if (data.from > from || data.to < to) return SideSearchEnd::Searched;
    const int64_t count = (to - from + segment - 1) / segment;
    // Segment k lies from endOf(k + 1) to endOf(k), counted back from the end.
    const auto endOf = [&](int64_t k) { return std::max(to - k * segment, from); };

    BackwardPlaceJoin join(index, lines_, line, first);
    const bool finished = RunSegments(
        pc_, SearchPlaces(sieve_, v_.SequencesSeen), *reader, count, true,
        [&](int64_t k) { return std::pair(endOf(k + 1), endOf(k)); }, join);
    if (join.End() != SideSearchEnd::Searched) {
        line = join.Line();
        return join.End();
    }
    if (join.HandedOver() >= 0) lineByLineFrom_ = join.HandedOver();
    line = join.LineAfter(finished);
    return SideSearchEnd::Searched;
}

SideSearchEnd SideBySideSearch::IndexAndSearch(int64_t& line) {
    const FileIndex& index = v_.Index;
    if (!index.Known(line) || index.Offset(line) < lineByLineTo_) return SideSearchEnd::Searched;
    PlaceJoin join(index, lines_, line);
    join.Pend(index.Offset(line));
    PlaceWatch watch(sieve_, v_.SequencesSeen, join);
    v_.Index.IndexSideBySide(pc_, v_, &lines_.Progress(), std::numeric_limits<int64_t>::max(),
                             &watch);
    if (join.End() != SideSearchEnd::Searched) {
        line = join.Line();
        return join.End();
    }
    if (!join.Took()) return SideSearchEnd::Searched;
    if (join.HandedOver() >= 0) lineByLineTo_ = join.HandedOver() + SegmentBytes(pc_);
    line = join.LineAfter(std::nullopt);
    return SideSearchEnd::Searched;
}

}  // namespace orvante
