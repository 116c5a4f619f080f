// The block indexer (the background unit and End) against the line-by-line
// step the search uses: on every file both must find the same line starts,
// the same longest prepared line, and leave the same state behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dosfile/line_reader.h"
#include "dosfile/toolkit_error.h"
#include "headless/headless_host.h"
#include "platform/dos_file_system.h"
#include "screen/console.h"
#include "viewer/file_index.h"
#include "viewer/line_preparation.h"
#include "viewer/line_scanner.h"
#include "viewer/paging.h"
#include "viewer/segment_indexer.h"
#include "viewer/text_detection.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"
#include "viewer_test_support.h"

namespace orvante::testing {
namespace {

// What an indexing left behind.
struct Outcome {
    std::vector<int64_t> starts;  // of lines 1 to LineStarts.Count()
    int64_t indexedCount = 0;
    int32_t longestLine = 0;
    int16_t indexComplete = 0;
    int64_t position = -1;  // the file's read position afterwards
    int64_t calls = 0;      // how many calls it took
};

enum class Way { LineByLine, IdleUnits, End };

const char* Name(Way way) {
    switch (way) {
        case Way::LineByLine:
            return "line by line";
        case Way::IdleUnits:
            return "idle units";
        case Way::End:
            return "End";
    }
    return "";
}

// A fresh machine with the viewer's state on the file, its text decided,
// nothing indexed yet but the start of line 1 (as the window's first read
// leaves it before its lines are read).
class Indexing {
public:
    explicit Indexing(const std::string& bytes) {
        dir_.Write("INDEXED.TXT", bytes);
        EXPECT_TRUE(pc_.machine.Files().SetCurrentHostDirectory(dir_.Path()));
        std::string name = "INDEXED.TXT";
        Locate(pc_.machine, 3, 2);
        SetUpWindow(pc_.machine, V(), name, 76, 18, 0x1E, 1);
        OpenFile(pc_.machine, name, V().Handle);
        EXPECT_EQ(DosErrorCode(pc_.machine), ToolkitError{0});
        V().NextLine = 1;
        V().Index.Open(DecideFileText(M(), V()) - 1);
    }
    ~Indexing() { CloseWindow(pc_.machine, V()); }

    Machine& M() { return pc_.machine; }
    ViewerState& V() { return Viewer(pc_.machine); }

    Outcome Run(Way way) {
        Outcome out;
        while (V().Index.IndexComplete() == 0 && out.calls < 10'000'000) {
            ++out.calls;
            switch (way) {
                case Way::LineByLine:
                    V().Index.IndexNextLine(M(), V());
                    break;
                case Way::IdleUnits:
                    V().Index.Advance(M(), V(), IndexUnit::Idle);
                    break;
                case Way::End:
                    V().Index.IndexToEnd(M(), V());
                    break;
            }
        }
        return Snapshot(out);
    }

    Outcome Snapshot(Outcome out) {
        for (int64_t line = 1; line <= V().Index.KnownLines(); ++line)
            out.starts.push_back(V().Index.LineStarts().Start(line));
        out.indexedCount = V().Index.IndexedCount();
        out.longestLine = V().Index.LongestLine();
        out.indexComplete = V().Index.IndexComplete();
        out.position = FilePosition(M(), V().Handle);
        return out;
    }

private:
    HeadlessPc pc_;
    TempFolder dir_;
};

// How End cuts a file into segments for the side processors: none (End
// reads the file itself), or segments and follows of these sizes, small
// enough that the fixtures' lines and their ends fall on every kind of place
// around a segment's end.
struct Segments {
    int workers;
    int64_t segmentBytes;
    int64_t followBytes;
};
constexpr Segments kNoSegments{0, 0, 0};
// A hundred segments or more of at least 61 bytes, each line followed past
// a segment's end for 13 bytes; ten of at least 4,099 followed for 300;
// and, on the larger files, segments of 70,001 bytes followed as far as End
// follows them.
std::vector<Segments> SegmentCutsFor(size_t bytes) {
    const auto size = static_cast<int64_t>(bytes);
    std::vector<Segments> cuts{{3, std::max<int64_t>(61, size / 101), 13},
                               {2, std::max<int64_t>(4099, size / 11), 300}};
    if (size > 5 * 70'001) cuts.push_back({3, 70'001, 65'536});
    return cuts;
}

std::string NameOf(Way way, const Segments& segments) {
    if (segments.workers == 0) return Name(way);
    return std::string(Name(way)) + ", " + std::to_string(segments.workers) +
           " side processors, segments of " + std::to_string(segments.segmentBytes) +
           " followed for " + std::to_string(segments.followBytes);
}

// Indexes the bytes every way and expects the same outcome, starts compared
// one by one so that a failure names the first line that differs. The block
// ways run with every scan path the processor has; End also with the given
// segments, when there are any, else with a few cuts that fit the file.
void ExpectSameIndex(const std::string& what, const std::string& bytes,
                     const std::vector<Segments>& cuts = {}) {
    SCOPED_TRACE(what);
    const Outcome reference = Indexing(bytes).Run(Way::LineByLine);
    ASSERT_EQ(reference.indexComplete, -1);
    std::vector<std::pair<Way, Segments>> ways{{Way::IdleUnits, kNoSegments},
                                               {Way::End, kNoSegments}};
    for (const Segments& cut : cuts.empty() ? SegmentCutsFor(bytes.size()) : cuts)
        ways.emplace_back(Way::End, cut);
    for (const bool avx2 : {true, false})
        for (const auto& [way, segments] : ways) {
            SCOPED_TRACE(NameOf(way, segments) + (avx2 ? "" : ", without AVX2"));
            const Avx2Choice choice(avx2);
            Indexing indexing(bytes);
            indexing.M().Processors().SetWorkers(segments.workers);
            SetSegmentSizes(indexing.M(), segments.segmentBytes, segments.followBytes);
            const Outcome got = indexing.Run(way);
            // Every segment of a file that does not change is joined.
            const SegmentCount count = LastSegmentCount(indexing.M());
            EXPECT_EQ(count.joined, count.cut);
            EXPECT_EQ(got.indexComplete, -1);
            EXPECT_EQ(got.indexedCount, reference.indexedCount);
            EXPECT_EQ(got.longestLine, reference.longestLine);
            EXPECT_EQ(got.position, reference.position);
            ASSERT_EQ(got.starts.size(), reference.starts.size());
            for (size_t i = 0; i < got.starts.size(); ++i)
                ASSERT_EQ(got.starts[i], reference.starts[i]) << "start of line " << i + 1;
        }
}

std::string Repeat(const std::string& s, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += s;
    return out;
}

// Short lines of x up to offset at, then the tail there: a tail's first
// byte falls exactly at offset at.
std::string TailAt(size_t at, const std::string& tail) {
    std::string out;
    while (out.size() + 42 < at)
        out += std::string(40, 'x') + "\r\n";
    out += std::string(at - out.size(), 'y');
    return out + tail;
}

struct FileCase {
    std::string what;
    std::string bytes;
};

TEST(BlockIndexer, FindsTheLinesTheLineReaderFinds) {
    const std::vector<FileCase> cases{
        {"empty file", ""},
        {"one line without an end", "abc"},
        {"a single CR LF", "\r\n"},
        {"a single LF", "\n"},
        {"CR as the last byte of the file", "abc\r"},
        {"lone CRs keep the next byte", "a\rbc\r\rd\re"},
        {"CR-only line ends", "three\rfour\r\rfive\r"},
        {"CR CR LF: a line and an empty line", "a\r\r\nb\r\r\n\r\r\n"},
        {"LF CR", "a\n\rb\n\r"},
        {"mixed line ends", "a\r\nb\nc\r\n\nd\n\r\n\r\re\r"},
        {"empty lines only", Repeat("\n", 5000) + Repeat("\r\n", 5000)},
        {"tabs", "\tone\r\nab\tc\td\r\n\t\t\t\r\nno tab\r\nx\t\r\n"},
        {"a tab after a lone CR", "abc\r\tdefgh\r\n"},
        {"a 0 and a Ctrl-Z after lone CRs",
         std::string("ab\r\0\tcdefghijk\r\x1a") + std::string(90, 'z') + "\r"},
        {"tabs widen the longest line", "12345678901234567890\r\n\t\t\t\tx\r\nshort\r\n"},
        {"a 0 with tabs ends the expansion", "ab\0cd\tef\r\n\0\t\t\t\r\n\t\t\0\t\t\t\t\r\n"},
        {"a 0 without tabs counts", std::string("abcdef\0ghijk\r\n", 14)},
        {"Ctrl-Z ending a line", "abc\x1a\r\nd\x1a\ne\r\n"},
        {"Ctrl-Z inside a line",
         "ab\x1a"
         "cd\r\n"},
        {"Ctrl-Z ending an 82-byte piece", std::string(81, 'p') + "\x1a" + "tail\r\nnext\r\n"},
        {"Ctrl-Z at the end of the file", "last\r\n\x1a"},
        {"Ctrl-Z ending the last line", "last\x1a"},
        {"Ctrl-Z, tab and 0 together", "\x1a\t\0x\t\r\n"},
        {"a long line with a tab past the kept part", std::string(40000, 'w') + "\tx\r\nafter\r\n"},
        {"a long line with a 0 and a tab past the kept part",
         std::string(100, 'w') + std::string(1, '\0') + std::string(40000, 'w') + "\t\r\n"},
        {"a line longer than a block", std::string(600'000, 'L') + "\r\nshort\r\n"},
        {"a line longer than a block with a tab", std::string(300'000, 'L') + "\tend\r\nok\n"},
        {"a line longer than a block with a tab and a 0",
         "\t" + std::string(300'000, 'L') + std::string(1, '\0') + "\r\nok\n"},
        {"a line longer than a block with a 0 near its start",
         "ab" + std::string(1, '\0') + "\t" + std::string(300'000, 'L') + "\r\n"},
        {"a line longer than a block with a Ctrl-Z", std::string(300'000, 'L') + "\x1a\r\n"},
        {"a line longer than a block at the end", "first\r\n" + std::string(400'000, 'E')},
        // Among plain lines, where the scan takes many lines at once.
        {"the longest line, with a Ctrl-Z before its end, among plain lines",
         Repeat("plain line\r\n", 300) + std::string(200, 'x') + "\x1a\r\n" +
             Repeat("plain line\r\n", 300)},
        {"the longest line, with a tab and a 0, among plain lines",
         Repeat("plain line\r\n", 300) + "ab\tcd" + std::string(1, '\0') + std::string(200, 'x') +
             "\r\n" + Repeat("plain line\r\n", 300)},
        {"a short longest line with a Ctrl-Z before its end, among plain lines",
         "abcdefgh\x1a\r\n" + Repeat("x\r\n", 100)},
        {"a short line with a Ctrl-Z among plain lines",
         Repeat("plain line\r\n", 300) + "ab\x1a\r\n" + Repeat("plain line\r\n", 300)},
    };
    for (const FileCase& c : cases)
        ExpectSameIndex(c.what, c.bytes);
}

// The reader drops a Ctrl-Z that ends one of its 82-byte pieces: a long line
// with one at the end of every piece keeps 32,767 characters only from
// 33,172 bytes on. Longer lines are known without reading them again.
TEST(BlockIndexer, LongLinesWithCtrlZAtEveryPieceEnd) {
    const auto line = [](size_t length, const std::string& start) {
        std::string out = start + std::string(length - start.size(), 'c');
        for (size_t k = 81; k < length; k += 82)
            out[k] = '\x1a';
        out.back() = '\x1a';
        return out + "\r\nnext\r\n";
    };
    for (const size_t length : {size_t{33'100}, size_t{33'171}, size_t{33'172}, size_t{33'210},
                                size_t{40'000}, size_t{300'000}}) {
        const std::string n = std::to_string(length);
        ExpectSameIndex(n + " bytes", line(length, ""));
        ExpectSameIndex(n + " bytes with a tab", line(length, "\t"));
        ExpectSameIndex(n + " bytes with a tab and a 0", line(length, std::string("\t\0", 2)));
    }
}

// Line ends on and around the places where the indexers' reads end: a
// background unit stops after 60 KiB and reads 65,535 bytes, End 256 KiB.
TEST(BlockIndexer, LineEndsAtBlockBoundaries) {
    for (const size_t at : {size_t{61440}, size_t{65535}, size_t{65536}, size_t{69631},
                            size_t{69632}, size_t{262143}, size_t{262144}}) {
        for (const size_t shift : {size_t{0}, size_t{1}}) {
            const size_t where = at - shift;
            const std::string n = std::to_string(where);
            ExpectSameIndex("CR LF at " + n, TailAt(where, "\r\nafter\r\n" + Repeat("z\r\n", 100)));
            ExpectSameIndex("lone CR at " + n, TailAt(where, "\rXafter\r\n" + Repeat("z\r\n", 9)));
            ExpectSameIndex("CR CR at " + n, TailAt(where, "\r\r\nafter\r\n"));
            ExpectSameIndex("CR CR CR at " + n, TailAt(where, "\r\r\rafter\r"));
            ExpectSameIndex("LF at " + n, TailAt(where, "\n\nafter\n"));
            ExpectSameIndex("tab at " + n, TailAt(where, "\t\t\t\t\t\t\t\t\t\t\t\t\r\nz\r\n"));
            ExpectSameIndex("Ctrl-Z at " + n, TailAt(where, "\x1a\r\nz\r\n"));
            ExpectSameIndex("CR ending the file at " + n, TailAt(where, "\r"));
        }
    }
}

// A line that a read's end cuts, with a 0 on one side and a Ctrl-Z on the
// other: the Ctrl-Z ends one of the reader's pieces, which drops it, so the
// line is one shorter than its bytes, and the longest of the file. The
// scanner has learnt of the first before the cut and must still find the
// second after it.
TEST(BlockIndexer, ZerosAndCtrlZsOnEitherSideOfARead) {
    for (const size_t at : {size_t{61440}, size_t{65535}, size_t{262144}}) {
        for (const bool zeroFirst : {true, false}) {
            // The line starts 30 bytes before the read ends; its piece ends
            // at its byte 81, its 0 or Ctrl-Z at byte 5.
            std::string line(200, 'c');
            line[5] = zeroFirst ? '\0' : '\x1a';
            line[81] = zeroFirst ? '\x1a' : '\0';
            if (!zeroFirst) line[163] = '\x1a';
            for (const bool tab : {false, true}) {
                std::string withTab = line;
                if (tab) withTab[2] = '\t';
                ExpectSameIndex(std::string(zeroFirst ? "0" : "Ctrl-Z") + " first, " +
                                    (tab ? "a tab, " : "") + "cut at " + std::to_string(at),
                                TailAt(at - 32, "\r\n" + withTab + "\r\nz\r\n"));
            }
        }
    }
}

// A UTF-8 file's lines are measured in characters, on whichever side of a
// read their bytes lie: lines long in bytes and short in characters, and a
// character's bytes split by the places where the reads end.
TEST(BlockIndexer, UTF8LinesAtBlockBoundaries) {
    const std::string e = "\xC3\xA9", sun = "\xE6\x97\xA5";
    std::string longest = e;
    for (int i = 0; i < 79; ++i)
        longest += e;  // 80 characters in 160 bytes
    std::string wide;
    for (int i = 0; i < 30; ++i)
        wide += sun;  // 30 characters in 90 bytes, after up to 42 of the padding
    for (const size_t at : {size_t{61440}, size_t{65536}, size_t{69632}, size_t{262144}}) {
        for (const size_t shift : {size_t{1}, size_t{2}, size_t{3}}) {
            const size_t where = at - shift;
            SCOPED_TRACE(where);
            const std::string text =
                e + "\r\n" +
                TailAt(where, sun + wide + "\r\n" + longest + "\r" + sun + "\t" + e + "\n");
            ExpectSameIndex("UTF-8 lines at " + std::to_string(where), text);
            Indexing indexing(text);
            EXPECT_EQ(indexing.Run(Way::End).longestLine, 80);
        }
    }
}

// Long UTF-8 lines: kept to 32,767 characters, however many bytes that takes,
// also when a line is longer than a block and its first bytes are gone.
TEST(BlockIndexer, LongUTF8Lines) {
    const auto times = [](const std::string& s, size_t n) { return Repeat(s, n); };
    const std::string e = "\xC3\xA9", sun = "\xE6\x97\xA5", smile = "\xF0\x9F\x98\x80";
    const std::vector<FileCase> cases{
        {"30,000 characters in 90,000 bytes", times(sun, 30'000) + "\r\nx\r\n"},
        {"33,000 characters in 99,000 bytes", times(sun, 33'000) + "\r\nx\r\n"},
        {"more than a block, 4 bytes a character", times(smile, 70'000) + "\r\nx\r\n"},
        {"more than a block, 2 bytes a character, with tabs", times(e + "\t", 100'000) + "\n"},
        {"a Ctrl-Z and 33,000 characters", times(sun, 33'000) + "\x1a\r\nnext\r\n"},
        {"a Ctrl-Z and more than a block", "\x1a" + times(e, 150'000) + "\r\n"},
    };
    for (const FileCase& c : cases)
        ExpectSameIndex(c.what, c.bytes);
    EXPECT_EQ(Indexing(cases[0].bytes).Run(Way::End).longestLine, 30'000);
    EXPECT_EQ(Indexing(cases[2].bytes).Run(Way::End).longestLine, kMaxPreparedLength);
}

// Text like the files people view, and bytes like the ones they should not:
// random files over several blocks, from a few seeds.
TEST(BlockIndexer, GeneratedAndRandomFiles) {
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        std::mt19937 random(seed);
        const auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };

        std::string text;
        const bool crlf = seed % 2 == 1;
        while (text.size() < 700'000) {
            const uint32_t words = below(16);
            for (uint32_t w = 0; w < words; ++w) {
                text += below(10) == 0 ? "\t" : std::string(below(9) + 1, 'a' + char(below(26)));
                text += ' ';
            }
            if (below(500) == 0) text += std::string(below(3000), 'W');
            text += crlf ? "\r\n" : "\n";
        }
        ExpectSameIndex("text, seed " + std::to_string(seed), text);

        // The same lines with CR alone, and with every kind of end by turns.
        std::string crOnly, mixed;
        const std::string kEnds[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r"};
        for (size_t from = 0; from < text.size();) {
            const size_t end = text.find('\n', from);
            const size_t stop = end > from && text[end - 1] == '\r' ? end - 1 : end;
            crOnly.append(text, from, stop - from).append("\r");
            mixed.append(text, from, stop - from).append(kEnds[below(5)]);
            from = end + 1;
        }
        ExpectSameIndex("CR-only text, seed " + std::to_string(seed), crOnly);
        ExpectSameIndex("text with mixed line ends, seed " + std::to_string(seed), mixed);

        // The same text with now and then a byte that stops the quick
        // scan, so that quick and careful stretches take turns.
        const std::string kOdd[] = {std::string(1, '\0'), "\x1a", "\r\r", "\r",
                                    std::string(9, '\t')};
        std::string odd = text;
        for (size_t at = below(3000); at < odd.size(); at += 500 + below(5000)) {
            odd.insert(at, kOdd[below(5)]);
        }
        ExpectSameIndex("text with odd bytes, seed " + std::to_string(seed), odd);

        // Mostly letters, with every byte that means something to a line.
        static const char kBytes[] = {'\r', '\n', '\t', '\0', '\x1a', '\x01', '\x7f'};
        std::string bytes(600'000, 'b');
        for (char& c : bytes) {
            const uint32_t r = below(100);
            if (r < 14) c = kBytes[r % sizeof kBytes];
            if (r == 99) c = static_cast<char>(below(256));
        }
        ExpectSameIndex("random bytes, seed " + std::to_string(seed), bytes);
    }
}

// End's segments of 100 bytes, followed for 10 past a segment's end: a line
// that ends sooner is finished by the scan of the segment it starts in, a
// longer one is measured from what the scans of its pieces tell (whether it
// holds a tab, a 0, a Ctrl-Z, and how long it is), or read the usual way.
// Short lines after each long one, so that its end falls among the segments
// rather than in the last bytes, which End reads itself.
TEST(BlockIndexer, LinesAcrossSegments) {
    const std::vector<Segments> cut{{3, 100, 10}};
    const std::string after = Repeat("line\r\n", 60);
    const std::string zero(1, '\0');
    const auto ctrlZs = [](size_t length) {  // one at the end of each of the reader's pieces
        std::string out(length, 'c');
        for (size_t k = 81; k < length; k += 82)
            out[k] = '\x1a';
        out.back() = '\x1a';
        return out;
    };
    const std::vector<FileCase> cases{
        {"a long line with a 0 before the segments' ends and a tab after",
         "ab" + zero + Repeat("c", 20'000) + "\t" + Repeat("d", 20'000) + "\r\n" + after},
        {"the same with the tab first",
         "a\t" + Repeat("c", 20'000) + zero + Repeat("d", 20'000) + "\r\n" + after},
        {"a 0 and a tab both far into the line", Repeat("c", 10'000) + zero + Repeat("c", 10'000) +
                                                     "\t" + Repeat("d", 20'000) + "\n" + after},
        {"a long line with neither", Repeat("c", 40'000) + "\r\n" + after},
        {"a long line with a Ctrl-Z far into it",
         Repeat("c", 20'000) + "\x1a" + Repeat("d", 20'000) + "\r\n" + after},
        {"a long line with a Ctrl-Z, a 0 and a tab far into it",
         Repeat("c", 20'000) + "\x1a\t" + Repeat("d", 20'000) + zero + "\r\n" + after},
        {"Ctrl-Zs ending every piece, 33,171 bytes", ctrlZs(33'171) + "\r\n" + after},
        {"Ctrl-Zs ending every piece, 33,172 bytes", ctrlZs(33'172) + "\r\n" + after},
        {"Ctrl-Zs ending every piece, 33,171 bytes and an LF", ctrlZs(33'171) + "\n" + after},
        {"Ctrl-Zs ending every piece but the first, 33,170 bytes",
         "c" + ctrlZs(33'170).substr(1, 80) + "c" + ctrlZs(33'170).substr(82) + "\r\n" + after},
        {"a line of 32,767 bytes and a lone CR", Repeat("c", 32'767) + "\r" + after},
        {"a line of 32,766 bytes and a CR LF", Repeat("c", 32'766) + "\r\n" + after},
        {"a long line ended by a lone CR where the segments end",
         Repeat("L", 33'999) + "\rx\r\nshort\r\n"},
        {"the same ended by a CR LF split there", Repeat("L", 33'999) + "\r\nx\r\nshort\r\n"},
        {"the same with a 0 and a tab", "\t" + zero + Repeat("L", 33'997) + "\rx\r\nshort\r\n"},
        {"a long line ending at a segment's end", "x\r\n" + Repeat("L", 39'996) + "\n" + after},
        {"one line over every segment into the last bytes", Repeat("\t", 40'005) + "\r\nz"},
        {"a short line of tabs over segments, the longest by its tabs",
         Repeat("line\r\n", 5) + Repeat("\t", 300) + "\r\n" + after},
    };
    for (const FileCase& c : cases)
        ExpectSameIndex(c.what, c.bytes, cut);
    // In UTF-8, whose characters take up to four bytes each.
    const std::string sun = "\xE6\x97\xA5";
    ExpectSameIndex("UTF-8: 33,000 characters", Repeat(sun, 33'000) + "\r\n" + after, cut);
    ExpectSameIndex("UTF-8: 44,000 characters", Repeat(sun, 44'000) + "\r\n" + after, cut);
}

// Where each line of a text with CR LF ends starts, counted from 1.
std::vector<int64_t> CrLfStarts(const std::string& text) {
    std::vector<int64_t> starts{1};
    for (size_t i = text.find("\r\n"); i != std::string::npos; i = text.find("\r\n", i + 2))
        starts.push_back(static_cast<int64_t>(i) + 3);
    return starts;
}

// The window often knows lines ahead of the indexer; the indexer then reads
// on from its own line, and the starts already known stay as they are.
TEST(BlockIndexer, GoesOnFromWhereTheWindowLeftIt) {
    const std::string text = NumberedLines(30000) + "\ttabbed line at the end\r\n";
    const std::vector<int64_t> starts = CrLfStarts(text);
    Indexing indexing(text);
    for (int64_t line = 2; line <= 19; ++line)  // as the first page records them
        indexing.V().Index.NoteLineRead(line - 1, starts[static_cast<size_t>(line - 1)] - 1);
    const Outcome got = indexing.Run(Way::IdleUnits);
    EXPECT_EQ(got.starts, starts);
    EXPECT_EQ(got.indexedCount, 30002);  // the first line not read: the end
    EXPECT_EQ(got.longestLine, 30);      // the tab widens the last line
}

// A unit that stops in the middle of a long line leaves its place for the
// next; a file opened afterwards, even one that begins the same way on the
// same handle, is indexed from its own bytes.
TEST(BlockIndexer, AFileOpenedAfterwardsDoesNotGoOnFromTheLastFilesPlace) {
    const std::string head = NumberedLines(18);
    const std::string first = head + std::string(300'000, 'A') + "\r\nafter A\r\n";
    const std::string second = head + "B\r\n" + NumberedLines(50) + std::string(200, 'b') + "\r\n";
    HeadlessPc pc;
    TempFolder dir;
    dir.Write("FIRST.TXT", first);
    dir.Write("SECOND.TXT", second);
    ASSERT_TRUE(pc.machine.Files().SetCurrentHostDirectory(dir.Path()));
    ViewerState& v = Viewer(pc.machine);
    const auto open = [&](std::string name) {
        Locate(pc.machine, 3, 2);
        SetUpWindow(pc.machine, v, name, 76, 18, 0x1E, 1);
        ASSERT_TRUE(OpenAndReadFirstPage(pc.machine, v, name));
    };
    open("FIRST.TXT");
    const int16_t handle = v.Handle;
    for (int unit = 0; unit < 2; ++unit)
        v.Index.Advance(pc.machine, v, IndexUnit::Idle);
    ASSERT_EQ(v.Index.IndexedCount(), 19);  // in the middle of the long line
    CloseWindow(pc.machine, v);

    open("SECOND.TXT");
    ASSERT_EQ(v.Handle, handle);
    ASSERT_EQ(v.Index.IndexedCount(), 19);
    v.Index.IndexToEnd(pc.machine, v);
    const Outcome reference = Indexing(second).Run(Way::LineByLine);
    EXPECT_EQ(v.Index.IndexedCount(), reference.indexedCount);
    EXPECT_EQ(v.Index.LongestLine(), reference.longestLine);
    for (int64_t line = 1; line <= reference.indexedCount; ++line)
        ASSERT_EQ(v.Index.LineStarts().Start(line), reference.starts[static_cast<size_t>(line - 1)])
            << "start of line " << line;
    CloseWindow(pc.machine, v);
}

// A background unit is one DOS read, so that a key waits no longer, however
// long the line it is in; the next goes on after the bytes it read, so that
// the units read the file once. After each, every line that ends in the
// bytes read is known, and only the line they leave unfinished is not.
TEST(BlockIndexer, AnIdleUnitIsOneReadAndTheNextGoesOnAfterIt) {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += std::string(60 + i % 37, 'u') + (i % 3 == 0 ? "\n" : "\r\n");
        if (i == 7000) text += "\t" + std::string(400'000, 'L') + "\r\n";
    }
    Indexing indexing(text);
    int64_t before = 0, units = 0;
    while (indexing.V().Index.IndexComplete() == 0 && units < 1000) {
        indexing.V().Index.Advance(indexing.M(), indexing.V(), IndexUnit::Idle);
        ++units;
        const int64_t readTo = FilePosition(indexing.M(), indexing.V().Handle);
        EXPECT_LE(readTo - before, 0xFFFF) << "unit " << units;
        if (indexing.V().Index.IndexComplete() == 0) {
            EXPECT_GT(readTo, before) << "unit " << units;
            const int64_t open = indexing.V().Index.Offset(indexing.V().Index.IndexedCount());
            ASSERT_LE(open, readTo) << "unit " << units;
            const std::string unfinished =
                text.substr(static_cast<size_t>(open), static_cast<size_t>(readTo - open));
            EXPECT_EQ(unfinished.find_first_of("\r\n"), std::string::npos) << "unit " << units;
        }
        before = readTo;
    }
    // As many units as reads of 65,535 bytes the file takes, and the one
    // that finds its end.
    EXPECT_EQ(units, static_cast<int64_t>(text.size() / 0xFFFF) + 2);
    EXPECT_EQ(indexing.V().Index.IndexedCount(), 20002);
    EXPECT_EQ(indexing.V().Index.LongestLine(), 32767);
}

// One line read the usual way, or one background unit.
void IndexOnce(Indexing& indexing, Way way) {
    if (way == Way::LineByLine) {
        indexing.V().Index.IndexNextLine(indexing.M(), indexing.V());
    } else {
        indexing.V().Index.Advance(indexing.M(), indexing.V(), IndexUnit::Idle);
    }
}

// A read the device keeps failing (the read fault) does not end the file:
// nothing of it is recorded, the lines found stay known, and indexing waits
// for a key before it asks the device again; then it goes on to the end.
TEST(BlockIndexer, AReadFaultKeepsTheLinesFoundAndTheNextKeyReadsOn) {
    const std::string text = NumberedLines(40000);
    const std::vector<int64_t> starts = CrLfStarts(text);
    for (const Way way : {Way::LineByLine, Way::IdleUnits}) {
        SCOPED_TRACE(Name(way));
        Indexing indexing(text);
        for (int i = 0; i < 2; ++i)
            IndexOnce(indexing, way);
        const int64_t known = indexing.V().Index.IndexedCount();
        EXPECT_GT(known, 1);
        indexing.M().Files().InjectReadFault();
        IndexOnce(indexing, way);
        EXPECT_EQ(indexing.V().Index.IndexComplete(), 0);
        EXPECT_TRUE(indexing.V().Index.ReadFailed());
        EXPECT_EQ(indexing.V().Index.IndexedCount(), known);
        EXPECT_EQ(indexing.V().Index.LineStarts().Start(known),
                  starts[static_cast<size_t>(known - 1)]);
        IndexOnce(indexing, way);  // no key yet: nothing read
        EXPECT_EQ(indexing.V().Index.IndexedCount(), known);
        indexing.V().Index.TryReadingAgain();
        const Outcome out = indexing.Run(way);
        EXPECT_EQ(out.starts, starts);
    }
}

// The string-space guard the line-by-line indexer kept holds for the blocks
// too: with too little space the viewer is left with code 14.
TEST(BlockIndexer, TheStringSpaceGuardStillStopsTheViewer) {
    Indexing indexing(NumberedLines(100));
    SetStringPoolSize(indexing.M(), kStringSpaceReserve - 1);
    EXPECT_THROW(indexing.V().Index.Advance(indexing.M(), indexing.V(), IndexUnit::Idle),
                 LeaveViewer);
    EXPECT_EQ(DosErrorCode(indexing.M()), ToolkitError::OutOfStringSpace);
    EXPECT_EQ(indexing.V().Index.IndexedCount(), 1);
}

}  // namespace
}  // namespace orvante::testing
