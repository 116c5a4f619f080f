// The search against the plainest way there is: every line read whole,
// prepared and upper-cased one by one as the window shows it, and the text
// looked for in each. On random files (mixed line ends, Ctrl-Zs at the ends
// of the reader's pieces, tabs with 0s, lines longer than the viewer keeps,
// UTF-8), through a file not yet indexed and one indexed (by End, on side
// processors), with and without AVX2, F3 after F3 must find the same places
// in the same order, going round the file as the reference does.
#include <gtest/gtest.h>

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
#include "viewer/line_masks.h"
#include "viewer/line_preparation.h"
#include "viewer/paging.h"
#include "viewer/search.h"
#include "viewer/search_state.h"
#include "viewer/segment_indexer.h"
#include "viewer/text_detection.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"
#include "viewer_test_support.h"

namespace orvante::testing {
namespace {

constexpr int16_t kFilter = 1;

struct Match {
    int64_t line = 0;
    int32_t column = 0;
    friend bool operator==(const Match&, const Match&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Match& m) {
        return out << "line " << m.line << ", column " << m.column;
    }
};

// Every line of the file prepared and upper-cased the slow way.
std::vector<std::string> ShownLines(const RandomLines& lines) {
    ViewedFile file(lines.File());
    ViewerState& v = file.V();
    OpenFile(file.M(), file.Name(), v.Handle);
    EXPECT_EQ(DosErrorCode(file.M()), ToolkitError{0});
    DecideFileText(file.M(), v);
    std::vector<std::string> shown;
    std::string line, upper;
    for (const int64_t start : lines.Starts()) {
        SeekFile(file.M(), v.Handle, start);
        ReadWholeLine(file.M(), v, line, GuardFirstPiece::No);
        PrepareLine(line, kFilter, v.Text);
        UpperCaseInto(line, upper, v.Text);
        shown.push_back(upper);
    }
    return shown;
}

// Where the text lies in the lines, in order; a match may begin inside the
// one before.
std::vector<Match> MatchesIn(const std::vector<std::string>& shown, const std::string& text) {
    std::vector<Match> matches;
    for (size_t k = 0; k < shown.size(); ++k) {
        for (size_t at = shown[k].find(text); at != std::string::npos;
             at = shown[k].find(text, at + 1))
            matches.push_back({static_cast<int64_t>(k) + 1, static_cast<int32_t>(at) + 1});
    }
    return matches;
}

// A text to look for: a piece of a shown line that begins and ends with
// something other than a blank (as the dialog hands texts over), found a
// few times only and first far into the file, so that the search reads
// through most of it; when wide, one with a character from 128 on (an
// accented letter, the placeholder) if there is such a piece.
std::string RareText(std::mt19937& random, const std::vector<std::string>& shown, bool wide) {
    std::string best;
    size_t bestCount = 0;
    bool bestWide = false;
    for (int tries = 0; tries < 400; ++tries) {
        const std::string& line = shown[shown.size() / 3 + random() % (shown.size() * 2 / 3)];
        if (line.size() < 2) continue;
        const size_t length = std::min<size_t>(line.size(), 1 + random() % 16);
        const size_t at = random() % (line.size() - length + 1);
        const std::string piece = line.substr(at, length);
        if (piece.front() == ' ' || piece.back() == ' ') continue;
        const bool pieceWide = std::any_of(piece.begin(), piece.end(),
                                           [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
        if (wide && bestWide && !pieceWide) continue;
        const std::vector<Match> matches = MatchesIn(shown, piece);
        if (matches.front().line < static_cast<int64_t>(shown.size() / 4)) continue;
        if (best.empty() || matches.size() < bestCount || (wide && pieceWide && !bestWide)) {
            best = piece;
            bestCount = matches.size();
            bestWide = pieceWide;
        }
        if (bestCount <= 4 && (!wide || bestWide)) break;
    }
    return best;
}

enum class Indexed : bool { No, ByEnd };

// F3 after F3 on the file from its top, as many times as asked.
std::vector<Match> Searched(const RandomLines& lines, const std::string& text, Indexed indexed,
                            size_t times) {
    ViewedFile file(lines.File());
    Machine& pc = file.M();
    ViewerState& v = file.V();
    EXPECT_TRUE(OpenAndReadFirstPage(pc, v, file.Name()));
    if (indexed == Indexed::ByEnd) {
        pc.Processors().SetWorkers(3);
        SetSegmentSizes(pc, 64 * 1024, 4 * 1024);
        v.Index.IndexToEnd(pc, v);
    }
    std::vector<Match> found;
    int16_t attr = 0x1E;
    // For the box that says nothing was found, which waits for a key.
    file.Host().Key(keys::Escape);
    for (size_t k = 0; k < times; ++k) {
        if (!SearchFor(pc, v, attr, text)) break;
        const SearchState& s = SearchStateOf(pc);
        found.push_back({s.SearchLine, s.MatchColumn});
    }
    return found;
}

// Colour sequences, other escapes and overstrike put between the
// characters of most lines, as programs that colour their output and man
// pages do: a colour change in a word, an erase, a hyperlink, c BS c and
// _ BS c; and an unterminated sequence at some lines' ends.
void Colour(std::mt19937& random, RandomLines& lines) {
    static const char* const kInserts[] = {
        "\x1b[31m",      "\x1b[0m",        "\x1b[1;32m", "\x1b[K", "\x1b[38;5;196m",
        "\x1b]8;;x\x07", "\x1b]8;;\x1b\\", "_\b",        "\x1b(B"};
    for (std::string& text : lines.texts) {
        if (text.size() > 2000 || random() % 4 == 0) continue;
        const size_t inserts = 1 + random() % 4;
        for (size_t k = 0; k < inserts; ++k) {
            const size_t at = random() % (text.size() + 1);
            // Not inside a character of several bytes.
            if (at < text.size() && (static_cast<uint8_t>(text[at]) & 0xC0) == 0x80) continue;
            if (random() % 5 == 0 && at < text.size() && static_cast<uint8_t>(text[at]) >= 0x20 &&
                static_cast<uint8_t>(text[at]) < 0x7F) {
                text.insert(at, std::string(1, text[at]) + "\b");  // bold
                continue;
            }
            text.insert(at, kInserts[random() % std::size(kInserts)]);
        }
        if (random() % 10 == 0) text += "\x1b[3";
    }
}

enum class Coloured : bool { No, Yes };

void FindsWhatReadingEveryLineFinds(Coloured coloured) {
    for (const bool utf8 : {false, true}) {
        for (const uint32_t seed : {11u, 12u, 13u}) {
            std::mt19937 random(seed);
            RandomLines lines = MakeRandomLines(random, 1500, utf8, 100);
            // The first line decides how the file is shown.
            lines.texts[0] += utf8 ? " caf\xC3\xA9" : " caf\xE9";
            if (coloured == Coloured::Yes) Colour(random, lines);
            const std::vector<std::string> shown = ShownLines(lines);
            for (int search = 0; search < 3; ++search) {
                const std::string text = RareText(random, shown, search % 2 == 1);
                ASSERT_FALSE(text.empty());
                const std::vector<Match> want = MatchesIn(shown, text);
                // Round the file once when the matches are few.
                const size_t times = std::min<size_t>(want.size(), 5) + 1;
                for (const Indexed indexed : {Indexed::No, Indexed::ByEnd}) {
                    for (const bool avx2 : {true, false}) {
                        SCOPED_TRACE(std::string(utf8 ? "UTF-8" : "bytes") + ", seed " +
                                     std::to_string(seed) + ", \"" + text + "\"" +
                                     (indexed == Indexed::No ? ", not indexed" : ", indexed") +
                                     (avx2 ? "" : ", without AVX2"));
                        const Avx2Choice choice(avx2);
                        const std::vector<Match> got = Searched(lines, text, indexed, times);
                        ASSERT_EQ(got.size(), times);
                        for (size_t k = 0; k < times; ++k)
                            ASSERT_EQ(got[k], want[k % want.size()]) << "F3 number " << k + 1;
                    }
                }
            }
        }
    }
}

TEST(SearchDifferential, FindsWhatReadingEveryLineFinds) {
    FindsWhatReadingEveryLineFinds(Coloured::No);
}

TEST(SearchDifferential, FindsWhatReadingEveryLineFindsInColouredText) {
    FindsWhatReadingEveryLineFinds(Coloured::Yes);
}

}  // namespace
}  // namespace orvante::testing
