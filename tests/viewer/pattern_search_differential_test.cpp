// The pattern search against the plainest way there is: every line read
// whole and prepared one by one as the window shows it, and each line's
// matches listed with the library directly, a walk from the line's start.
// On random files (mixed line ends, Ctrl-Zs at the ends of the reader's
// pieces, tabs with 0s, lines longer than the viewer keeps, UTF-8, colour
// sequences and overstrike), through a file not yet indexed and one indexed,
// / then n after n must visit the matches in file order and ? then n in the
// reverse order, going round the file; N goes back over the same places.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <gtest/gtest.h>
#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "dosfile/line_reader.h"
#include "dosfile/toolkit_error.h"
#include "headless/headless_host.h"
#include "random_text.h"
#include "screen/console.h"
#include "viewed_file.h"
#include "viewer/line_preparation.h"
#include "viewer/paging.h"
#include "viewer/pattern_search.h"
#include "viewer/search.h"
#include "viewer/segment_indexer.h"
#include "viewer/text_detection.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"
#include "viewer_test_support.h"

namespace orvante::testing {
namespace {

constexpr int16_t kFilter = 1;

struct Place {
    int64_t line = 0;
    size_t start = 0, length = 0;
    friend bool operator==(const Place&, const Place&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Place& p) {
        return out << "line " << p.line << ", offset " << p.start << ", length " << p.length;
    }
};

// Every line of the file read whole and prepared, the slow way: the lines
// the index knows once it has read the whole file.
std::vector<std::string> ShownLines(const std::string& bytes) {
    ViewedFile file(bytes);
    ViewerState& v = file.V();
    EXPECT_TRUE(OpenAndReadFirstPage(file.M(), v, file.Name()));
    EXPECT_TRUE(v.Index.IndexToEnd(file.M(), v));
    std::vector<std::string> shown;
    std::string line;
    for (int64_t k = 1; k <= v.Index.IndexedCount(); ++k) {
        SeekFile(file.M(), v.Handle, v.Index.Offset(k));
        ReadWholeLine(file.M(), v, line, GuardFirstPiece::No);
        PrepareLine(line, kFilter, v.Text);
        shown.push_back(line);
    }
    return shown;
}

// Each line's matches, a walk from its start: each looked for from the end
// of the one before, one character on after a match of nothing. Without
// regard to case the pattern and the lines are both upper-cased as F3 does
// (patterns here have no escapes a capital would change).
std::vector<Place> MatchesIn(const std::vector<std::string>& shown, const std::string& pattern,
                             bool ignoreCase, FileText text) {
    std::string compiled = pattern;
    if (ignoreCase) UpperCaseInto(pattern, compiled, text);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(compiled.data()), compiled.size(),
                                     0, &error, &offset, nullptr);
    EXPECT_NE(code, nullptr) << pattern;
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    std::vector<Place> places;
    std::string upper;
    for (size_t k = 0; k < shown.size(); ++k) {
        const std::string* line = &shown[k];
        if (ignoreCase) {
            UpperCaseInto(shown[k], upper, text);
            line = &upper;
        }
        for (size_t from = 0; from <= line->size();) {
            if (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(line->data()), line->size(), from, 0,
                            data, nullptr) < 0)
                break;
            const PCRE2_SIZE* at = pcre2_get_ovector_pointer(data);
            places.push_back({static_cast<int64_t>(k) + 1, at[0], at[1] - at[0]});
            from = at[0] + std::max<size_t>(at[1] - at[0], 1);
        }
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return places;
}

// Not indexed; not indexed, with the side processors on small segments (the
// search indexes on them); indexed by End, on side processors.
enum class Indexed : uint8_t { No, NoOnSideProcessors, ByEnd };

struct Walk {
    SearchDirection direction;
    bool reverseAfter;  // N, not n, after the first search
};

// The pattern searched for from the file's top, then n (or N) again and
// again: the places the search showed.
std::vector<Place> Searched(const std::string& bytes, const std::string& pattern, Indexed indexed,
                            Walk walk, size_t times) {
    ViewedFile file(bytes);
    Machine& pc = file.M();
    ViewerState& v = file.V();
    EXPECT_TRUE(OpenAndReadFirstPage(pc, v, file.Name()));
    if (indexed != Indexed::No) {
        pc.Processors().SetWorkers(3);
        SetSegmentSizes(pc, indexed == Indexed::ByEnd ? 64 * 1024 : 16 * 1024, 4 * 1024);
    }
    if (indexed == Indexed::ByEnd) v.Index.IndexToEnd(pc, v);
    // For the box that says nothing was found, which waits for a key.
    file.Host().Key(keys::Escape);
    int16_t attr = 0x1E;
    std::vector<Place> places;
    const PatternSearchState& s = PatternSearchStateOf(pc);
    for (size_t k = 0; k < times; ++k) {
        const PatternOutcome outcome = k == 0 ? SearchPattern(pc, v, attr, pattern, walk.direction)
                                              : RepeatPatternSearch(pc, v, attr, walk.reverseAfter);
        if (outcome != PatternOutcome::Found) break;
        places.push_back({s.MatchLine, s.MatchStart, s.MatchLength});
    }
    return places;
}

// Colour sequences and overstrike in many lines, as coloured output and
// man pages hold them: around words and inside them.
void Colour(std::mt19937& random, RandomLines& lines) {
    static const char* const kInserts[] = {"\x1b[31m", "\x1b[0m",       "\x1b[1;32m",
                                           "\x1b[K",   "\x1b]8;;x\x07", "_\b"};
    for (std::string& text : lines.texts) {
        if (text.size() > 2000 || random() % 3 == 0) continue;
        for (size_t k = 0, n = 1 + random() % 3; k < n; ++k) {
            const size_t at = random() % (text.size() + 1);
            if (at < text.size() && (static_cast<uint8_t>(text[at]) & 0xC0) == 0x80) continue;
            text.insert(at, kInserts[random() % std::size(kInserts)]);
        }
    }
}

struct Case {
    const char* pattern;
    bool ignoreCase;  // as the pattern's letters say
};

// Patterns with a plain text every match holds (which the sieve looks for),
// with none, matching nothing (^, x*), a whole line, and with the
// accented letters of the code page (é, É).
const Case kCases[] = {
    {"Beta gamma", false},
    {"beta +gam+a", true},
    {"(alpha|DELTA) zeta", false},
    {"z[e]ta x$", true},
    {"^$", true},
    {"x*", true},
    {"^x .*", true},
    {"^[a-z ]*alpha[a-z ]*$", true},
    {"caf\x82", true},
    {"\x90[^ ]", false},
    {"a.{3}a", true},
};

void VisitsTheMatchesInOrder(Indexed indexed, bool coloured) {
    for (const bool utf8 : {false, true}) {
        for (const uint32_t seed : {21u, 22u}) {
            std::mt19937 random(seed);
            RandomLines lines = MakeRandomLines(random, 1200, utf8, 100);
            lines.texts[0] += utf8 ? " caf\xC3\xA9" : " caf\xE9";
            lines.texts[700] += utf8 ? " CAF\xC3\x89 \xC3\x89t\xC3\xA9" : " CAFE";
            // Tabs among printable characters, which widen to blanks.
            for (int k = 40; k < 1200; k += 97)
                lines.texts[static_cast<size_t>(k)] = "\tzeta\tx\t\tBeta gamma\t";
            if (coloured) Colour(random, lines);
            const std::string bytes = lines.File();
            const std::vector<std::string> shown = ShownLines(bytes);
            const FileText text = utf8 ? FileText::Utf8 : FileText::Bytes;
            for (const Case& c : kCases) {
                const std::vector<Place> all = MatchesIn(shown, c.pattern, c.ignoreCase, text);
                SCOPED_TRACE(std::string(utf8 ? "UTF-8" : "bytes") + ", seed " +
                             std::to_string(seed) + ", /" + c.pattern + "/, " +
                             std::to_string(all.size()) + " matches");
                if (all.empty()) {
                    EXPECT_TRUE(
                        Searched(bytes, c.pattern, indexed, {SearchDirection::Forward, false}, 1)
                            .empty());
                    continue;
                }
                const size_t n = all.size();
                const size_t times = std::min<size_t>(n, 6) + 1;
                // Forward from line 1: the first match, then the next ones,
                // round the file.
                const std::vector<Place> forward =
                    Searched(bytes, c.pattern, indexed, {SearchDirection::Forward, false}, times);
                ASSERT_EQ(forward.size(), times);
                for (size_t k = 0; k < times; ++k)
                    ASSERT_EQ(forward[k], all[k % n]) << "search number " << k + 1;
                // Backward from line 1: round to the last match, then up.
                const std::vector<Place> backward =
                    Searched(bytes, c.pattern, indexed, {SearchDirection::Backward, false}, times);
                ASSERT_EQ(backward.size(), times);
                for (size_t k = 0; k < times; ++k)
                    ASSERT_EQ(backward[k], all[(n - 1 - k % n)]) << "search number " << k + 1;
                // N after /: from the first match back round to the last.
                const std::vector<Place> reversed =
                    Searched(bytes, c.pattern, indexed, {SearchDirection::Forward, true}, 3);
                ASSERT_EQ(reversed.size(), 3u);
                EXPECT_EQ(reversed[0], all[0]);
                EXPECT_EQ(reversed[1], all[n - 1]);
                EXPECT_EQ(reversed[2], all[(2 * n - 2) % n]);
            }
        }
    }
}

TEST(PatternSearchDifferential, VisitsTheMatchesInOrderInAFileNotYetIndexed) {
    VisitsTheMatchesInOrder(Indexed::No, false);
}

TEST(PatternSearchDifferential, VisitsTheMatchesInOrderInAFileNotYetIndexedOnSideProcessors) {
    VisitsTheMatchesInOrder(Indexed::NoOnSideProcessors, false);
}

TEST(PatternSearchDifferential, VisitsTheMatchesInOrderInColouredTextOnSideProcessors) {
    VisitsTheMatchesInOrder(Indexed::NoOnSideProcessors, true);
}

TEST(PatternSearchDifferential, VisitsTheMatchesInOrderInAFileIndexed) {
    VisitsTheMatchesInOrder(Indexed::ByEnd, false);
}

TEST(PatternSearchDifferential, VisitsTheMatchesInOrderInColouredText) {
    VisitsTheMatchesInOrder(Indexed::No, true);
}

}  // namespace
}  // namespace orvante::testing
