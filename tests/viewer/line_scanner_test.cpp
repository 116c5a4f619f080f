// The indexer's scanner on its own: the same text handed over in blocks cut
// at every place, with and without the unfinished line carried in front of
// the next block, must give the line starts and the longest line that the
// reading rule gives line by line.
#include "viewer/line_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "viewer/line_masks.h"
#include "viewer/line_preparation.h"

namespace orvante {
namespace {

struct Found {
    std::vector<int64_t> nextStarts;  // offsets from 0
    int32_t longest = 0;
    friend bool operator==(const Found&, const Found&) = default;
};

// Line by line: the first CR or LF ends a line, and an LF right after the
// CR belongs to that end; the last line may have none.
Found ByTheRule(const std::string& text, FileText fileText) {
    Found f;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        const size_t stop = end == std::string::npos ? text.size() : end;
        f.longest =
            std::max(f.longest,
                     PreparedLength(std::string_view(text).substr(start, stop - start), fileText));
        size_t next = stop == text.size() ? stop : stop + 1;
        if (stop < text.size() && text[stop] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        f.nextStarts.push_back(static_cast<int64_t>(next));
        start = next;
    }
    return f;
}

// The scanner on the text in blocks ending at the cuts. With carry, each
// block starts at the line not yet ended, as the indexer hands them over;
// without, each holds only bytes not scanned before.
Found Scanned(const std::string& text, const std::vector<size_t>& cuts, bool carry,
              FileText fileText) {
    Found f;
    LineScanner scanner(0, fileText);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // A line the scanner leaves to the reader is measured here as it would be.
    const auto onLines = [&](const ScannedLines& lines) {
        for (const uint32_t next : lines.next)
            f.nextStarts.push_back(lines.base + next);
        if (lines.lastReadIt) {
            const size_t n = f.nextStarts.size();
            const auto from = static_cast<size_t>(n >= 2 ? f.nextStarts[n - 2] : 0);
            const size_t to = text.find_first_of("\r\n", from);
            const std::string_view line = std::string_view(text).substr(from, to - from);
            f.longest = std::max(f.longest, PreparedLength(line, fileText));
        }
        return true;
    };
    int64_t from = 0;
    for (const size_t cut : cuts) {
        const int64_t base = carry ? scanner.LineStart() : from;
        scanner.Scan(std::span<const uint8_t>(bytes + base, cut - static_cast<size_t>(base)), base,
                     f.longest, onLines);
        from = static_cast<int64_t>(cut);
    }
    const int64_t base = carry ? std::min<int64_t>(scanner.LineStart(), from) : from;
    scanner.LastLine(std::span<const uint8_t>(bytes + base, static_cast<size_t>(from - base)), base,
                     f.longest, onLines);
    return f;
}

void ExpectSameEverywhere(const std::string& what, const std::string& text, FileText fileText) {
    SCOPED_TRACE(what);
    const Found want = ByTheRule(text, fileText);
    for (const bool avx2 : {true, false}) {
        const Avx2Choice choice(avx2);
        for (const bool carry : {false, true}) {
            ASSERT_EQ(Scanned(text, {text.size()}, carry, fileText), want);
            for (size_t cut = 1; cut < text.size(); ++cut) {
                ASSERT_EQ(Scanned(text, {cut, text.size()}, carry, fileText), want)
                    << "cut at " << cut << (carry ? ", carried" : "")
                    << (avx2 ? "" : ", without AVX2");
            }
            // Three blocks, the middle one of one to three bytes.
            for (size_t cut = 1; cut + 3 < text.size(); cut += 7) {
                for (size_t width = 1; width <= 3; ++width) {
                    ASSERT_EQ(Scanned(text, {cut, cut + width, text.size()}, carry, fileText), want)
                        << "cuts at " << cut << " and " << cut + width;
                }
            }
        }
    }
}

std::string Repeat(const std::string& s, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += s;
    return out;
}

TEST(LineScanner, LineEndsWhereverTheBlocksEnd) {
    const std::string words = "some words of a line ";
    ExpectSameEverywhere("CR LF", Repeat(words + "\r\n", 8), FileText::Bytes);
    ExpectSameEverywhere("CR alone", Repeat(words + "\r", 8) + "last", FileText::Bytes);
    ExpectSameEverywhere("CR CR LF", Repeat(words + "\r\r\n", 6), FileText::Bytes);
    ExpectSameEverywhere("LF CR", Repeat(words + "\n\r", 6) + "x", FileText::Bytes);
    ExpectSameEverywhere("runs of CRs", Repeat("ab\r\r\r\n\r\ncd\r", 16), FileText::Bytes);
    ExpectSameEverywhere(
        "every end, a long line and tabs",
        "first\r\n" + std::string(150, 'L') + "\rtab\there\n\r\n\t\t\r\r" + Repeat("x\r", 40),
        FileText::Bytes);
    ExpectSameEverywhere("a CR ending the text", Repeat(words + "\r\n", 4) + "end\r",
                         FileText::Bytes);
}

TEST(LineScanner, UTF8LinesAreMeasuredInCharacters) {
    // Long in bytes, short in characters: 3 bytes a character, and 2.
    const std::string cjk = Repeat("\xE6\x97\xA5", 60);  // 60 characters
    const std::string accents = Repeat("\xC3\xA9", 70);  // 70 characters, 140 bytes
    ExpectSameEverywhere("CJK and accents", cjk + "\r\n" + accents + "\r" + Repeat("ab\r\n", 20),
                         FileText::Utf8);
    ExpectSameEverywhere("tabs after characters of several bytes",
                         Repeat("\xC3\xA9\t\xE6\x97\xA5\tx\r\n", 12), FileText::Utf8);
    ExpectSameEverywhere("invalid bytes count one each",
                         Repeat("\xFF\xC3(\x80\xE6\x97", 30) + "\r\n" + accents + "\n",
                         FileText::Utf8);
}

}  // namespace
}  // namespace orvante
