// The search on side processors against the search on the PC's processor
// alone: the same lines and columns found, F3 after F3 and round the file,
// and the same index left behind, in files not yet indexed and indexed, on
// segments cut small so that every file crosses many of them; a match found
// early stops the segments after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "headless/headless_host.h"
#include "random_text.h"
#include "screen/console.h"
#include "viewed_file.h"
#include "viewer/file_index.h"
#include "viewer/paging.h"
#include "viewer/pattern_search.h"
#include "viewer/pattern_search_state.h"
#include "viewer/search.h"
#include "viewer/search_state.h"
#include "viewer/segment_indexer.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"
#include "viewer_test_support.h"

namespace orvante::testing {
namespace {

struct Match {
    int64_t line = 0;
    int32_t column = 0;
    friend bool operator==(const Match&, const Match&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Match& m) {
        return out << "line " << m.line << ", column " << m.column;
    }
};

// Not indexed past the first page; partly, by three units of background
// indexing (which stop in the middle of a line); or to the end, by End.
enum class Indexed : uint8_t { No, Partly, ByEnd };

// How a search is run: on how many side processors, in segments of how
// many bytes, in a file indexed first or not.
struct Way {
    int sideProcessors = 0;
    int64_t segmentBytes = 16 * 1024;
    Indexed indexed = Indexed::No;
    FileText text = FileText::Utf8;  // as the file is to be read (plain ASCII is UTF-8)
};

// What the index knows: every line start, how far, and the longest line.
struct IndexSeen {
    std::vector<int64_t> starts;
    int64_t indexed = 0;
    int16_t complete = 0;
    int32_t longest = 0;
    friend bool operator==(const IndexSeen&, const IndexSeen&) = default;
};

IndexSeen SeenIndex(const FileIndex& index) {
    IndexSeen seen{{}, index.IndexedCount(), index.IndexComplete(), index.LongestLine()};
    for (int64_t line = 1; line <= index.IndexedCount(); ++line)
        seen.starts.push_back(index.Offset(line));
    return seen;
}

// F3 after F3 from the file's top, and the index the searches left and the
// index once indexed to the end.
struct Searched {
    std::vector<Match> matches;
    IndexSeen afterSearch;
    IndexSeen afterEnd;
    // After the first search, and after the last.
    SegmentCount segments;
    SegmentCount lastSegments;
};

Searched SearchedThe(const std::string& bytes, const std::string& text, const Way& way,
                     size_t times) {
    ViewedFile file(bytes, "FILE.TXT");
    Machine& pc = file.M();
    ViewerState& v = file.V();
    pc.Processors().SetWorkers(way.sideProcessors);
    SetSegmentSizes(pc, way.segmentBytes, 2048);
    EXPECT_TRUE(OpenAndReadFirstPage(pc, v, file.Name()));
    if (way.indexed == Indexed::ByEnd) v.Index.IndexToEnd(pc, v);
    for (int unit = 0; way.indexed == Indexed::Partly && unit < 3; ++unit)
        v.Index.Advance(pc, v, IndexUnit::Idle);
    EXPECT_EQ(v.Text, way.text);
    Searched searched;
    int16_t attr = 0x1E;
    file.Host().Key(keys::Escape);  // for a box that says nothing was found
    for (size_t k = 0; k < times; ++k) {
        const bool found = SearchFor(pc, v, attr, text);
        if (k == 0) searched.segments = LastSegmentCount(pc);
        if (!found) break;
        const SearchState& s = SearchStateOf(pc);
        searched.matches.push_back({s.SearchLine, s.MatchColumn});
    }
    searched.lastSegments = LastSegmentCount(pc);
    searched.afterSearch = SeenIndex(v.Index);
    v.Index.IndexToEnd(pc, v);
    searched.afterEnd = SeenIndex(v.Index);
    return searched;
}

std::string WayName(const Way& way) {
    return std::to_string(way.sideProcessors) + " side processors, " +
           (way.indexed == Indexed::ByEnd    ? "indexed"
            : way.indexed == Indexed::Partly ? "partly indexed"
                                             : "not indexed");
}

// The lines of one index that the other also holds are the same lines.
void ExpectSameStartsAsFarAsBoth(const IndexSeen& got, const IndexSeen& want) {
    const size_t both = std::min(got.starts.size(), want.starts.size());
    for (size_t k = 0; k < both; ++k)
        ASSERT_EQ(got.starts[k], want.starts[k]) << "line " << k + 1;
}

// Random files: mixed line ends, Ctrl-Zs where the reader's pieces end,
// tabs and 0s, lines longer than a segment (also of characters of several
// bytes), UTF-8 with accented letters; a word found a few times far into
// the file, planted in some lines too so that several share a segment.
TEST(SideBySideSearch, FindsWhatThePcAloneFindsAndLeavesTheSameIndex) {
    for (const bool utf8 : {false, true}) {
        for (const uint32_t seed : {21u, 22u}) {
            std::mt19937 random(seed);
            RandomLines lines = MakeRandomLines(random, 1500, utf8, 60);
            // Random UTF-8 lines may break a character with a Ctrl-Z: the
            // first 64 KiB, which decide how the file is read, are whole.
            if (utf8) {
                lines.texts.insert(lines.texts.begin(), 5000, "caf\xC3\xA9 au lait");
                lines.ends.insert(lines.ends.begin(), 5000, "\n");
            }
            const FileText fileText = utf8 ? FileText::Utf8 : FileText::Bytes;
            // An accented word: in a UTF-8 file its letters in either case.
            const std::string word = utf8 ? "n\xC3\xA9"
                                            "edle"
                                          : "needle";
            const std::string upper = utf8 ? "N\xC3\x89"
                                             "EDLE"
                                           : "NEEDLE";
            for (const size_t at :
                 std::vector<size_t>{7, 8, 9, 400, 401, 900, lines.texts.size() - 3})
                lines.texts[at] += (at % 2 == 0 ? " " + word : upper) + " ok";
            if (!utf8) lines.texts[0] += " caf\xE9";
            const std::string bytes = lines.File();
            // The text as the search keeps it: in the PC's code page, in
            // upper case.
            const std::string text = utf8 ? "N\x90"
                                            "EDLE"
                                          : "NEEDLE";
            const size_t times = 12;
            for (const Indexed indexed : {Indexed::No, Indexed::Partly, Indexed::ByEnd}) {
                const Searched alone =
                    SearchedThe(bytes, text, {0, 16 * 1024, indexed, fileText}, times);
                ASSERT_EQ(alone.matches.size(), times);
                for (const int side : {1, 3}) {
                    const Way way{side, 16 * 1024, indexed, fileText};
                    SCOPED_TRACE(std::string(utf8 ? "UTF-8" : "bytes") + ", seed " +
                                 std::to_string(seed) + ", " + WayName(way));
                    const Searched got = SearchedThe(bytes, text, way, times);
                    EXPECT_EQ(got.matches, alone.matches);
                    ExpectSameStartsAsFarAsBoth(got.afterSearch, alone.afterSearch);
                    EXPECT_EQ(got.afterEnd, alone.afterEnd);
                    EXPECT_GT(got.lastSegments.cut, 20) << "the search took the side processors";
                }
            }
        }
    }
}

// Numbered lines with the word planted where the segments meet: the first
// segment, at the start of a line longer than a block (a search that goes
// on from the first block finds the line open, its start read before the
// segments begin), across the end of a segment (the indexed search cuts
// from the file's start), two in one segment and two in one line, the last
// segment.
struct Planted {
    std::string bytes;
    std::vector<Match> matches;
};

Planted PlantedFile(int64_t segmentBytes, int lines) {
    Planted planted;
    // The word from 3 before to 3 after the end of a segment past the long line.
    const int64_t across = 100 * segmentBytes - 3;
    for (int k = 1; k <= lines; ++k) {
        const auto start = static_cast<int64_t>(planted.bytes.size());
        char number[16];
        std::snprintf(number, sizeof number, "Line %06d", k);
        std::string text = number;
        if (start <= across && across < start + 13) {
            text = std::string(static_cast<size_t>(across - start), 'x') + "NeedLe x";
            planted.matches.push_back({k, static_cast<int32_t>(across - start + 1)});
        } else if (k == 3 || k == 1500 || k == 1502 || k == lines - 2) {
            text += " needle";
            planted.matches.push_back({k, 13});
        } else if (k == 30) {
            text = "needle";
            while (text.size() < 300000)
                text += " hay";
            planted.matches.push_back({k, 1});
        } else if (k == 2000) {
            text = "needle and needle";
            planted.matches.push_back({k, 1});
            planted.matches.push_back({k, 12});
        }
        planted.bytes += text + "\r\n";
    }
    std::sort(planted.matches.begin(), planted.matches.end(), [](const Match& a, const Match& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return planted;
}

TEST(SideBySideSearch, FindsTheWordWhereverTheSegmentsMeetAndGoesRoundTheFile) {
    const Planted planted = PlantedFile(4096, 10000);
    ASSERT_EQ(planted.matches.size(), 8u);
    const size_t times = 2 * planted.matches.size() + 1;
    for (const Indexed indexed : {Indexed::No, Indexed::Partly, Indexed::ByEnd}) {
        for (const int side : {0, 1, 3}) {
            const Way way{side, 4096, indexed};
            SCOPED_TRACE(WayName(way));
            const Searched got = SearchedThe(planted.bytes, "NEEDLE", way, times);
            ASSERT_EQ(got.matches.size(), times);
            for (size_t k = 0; k < times; ++k)
                EXPECT_EQ(got.matches[k], planted.matches[k % planted.matches.size()])
                    << "F3 number " << k + 1;
        }
    }
}

// A match in the second segment of many: the segments after the few the
// side processors had started are never scanned. A word that is nowhere
// has every segment scanned.
TEST(SideBySideSearch, AMatchFoundEarlyStopsTheSegmentsAfterIt) {
    std::string bytes;
    for (int k = 1; k <= 30000; ++k)
        bytes += (k == 600 ? std::string("Line needle") : "Line " + std::to_string(k)) + "\r\n";
    for (const Indexed indexed : {Indexed::No, Indexed::ByEnd}) {
        for (const int side : {1, 3}) {
            const Way way{side, 4096, indexed};
            SCOPED_TRACE(WayName(way));
            const Searched found = SearchedThe(bytes, "NEEDLE", way, 1);
            ASSERT_EQ(found.matches, (std::vector<Match>{{600, 6}}));
            EXPECT_GE(found.segments.cut, 64);
            EXPECT_LE(found.segments.joined, 3);
            EXPECT_LT(found.segments.scanned, found.segments.cut / 4);

            const Searched nowhere = SearchedThe(bytes, "HAYSTACK", way, 1);
            EXPECT_TRUE(nowhere.matches.empty());
            EXPECT_GE(nowhere.segments.cut, 64);
            EXPECT_EQ(nowhere.segments.scanned, nowhere.segments.cut);
            EXPECT_EQ(nowhere.segments.joined, nowhere.segments.cut);
        }
    }
}

// A pattern searched backward goes round to the file's end and takes the
// segments from there back: a match near the end is found in the first few,
// the segments before it never scanned; the last of two matches wins.
TEST(SideBySideSearch, BackwardTheLastMatchWinsAndStopsTheSegmentsBeforeIt) {
    std::string bytes;
    for (int k = 1; k <= 30000; ++k)
        bytes +=
            (k == 29000 || k == 29500 ? std::string("Line needle") : "Line " + std::to_string(k)) +
            "\r\n";
    ViewedFile file(bytes, "FILE.TXT");
    Machine& pc = file.M();
    ViewerState& v = file.V();
    pc.Processors().SetWorkers(3);
    SetSegmentSizes(pc, 4096, 2048);
    ASSERT_TRUE(OpenAndReadFirstPage(pc, v, file.Name()));
    v.Index.IndexToEnd(pc, v);
    int16_t attr = 0x1E;
    ASSERT_EQ(SearchPattern(pc, v, attr, "ne+dle", SearchDirection::Backward),
              PatternOutcome::Found);
    EXPECT_EQ(PatternSearchStateOf(pc).MatchLine, 29500);
    const SegmentCount segments = LastSegmentCount(pc);
    EXPECT_GE(segments.cut, 64);
    EXPECT_LE(segments.joined, 3);
    EXPECT_LT(segments.scanned, segments.cut / 4);
    // n again, in the search's own direction: the match before it.
    ASSERT_EQ(RepeatPatternSearch(pc, v, attr, false), PatternOutcome::Found);
    EXPECT_EQ(PatternSearchStateOf(pc).MatchLine, 29000);
}

}  // namespace
}  // namespace orvante::testing
