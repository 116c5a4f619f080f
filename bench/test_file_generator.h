#pragma once
#include <cstdint>
#include <string>

namespace orvante::bench {

// Deterministic text files for benchmarks: lines of 0 to 120 bytes of words,
// some with tabs, ending in CR LF or LF; in UTF-8 text one word in five is
// one of accented letters, box drawing or CJK. Three words are planted so
// that searches have something to find: one line in the middle, one about
// 100 lines before the end (with an accented letter in UTF-8 text), and a
// rare one about once per million lines. A coloured file holds the same
// lines with terminal colour sequences in them.
constexpr const char* kMiddleWord = "HalfwayBeacon";
constexpr const char* kNearEndWord = "TrailingNeedle";
constexpr const char* kRareWord = "Quokkafish";
constexpr const char* kNearEndUtf8Word =
    "Trailingn\xC3\xA9"
    "edle";

struct TestFileOptions {
    uint64_t bytes = 0;  // stop after about this many bytes (a whole line more at most) ...
    uint64_t lines = 0;  // ... or after exactly this many lines, when set
    bool crlf = true;
    uint64_t seed = 1;
    bool utf8 = false;
    // A coloured log: the same lines, each with two or three colour
    // sequences (its first word in a colour, then a reset, and on every
    // other line an erase to its end).
    bool coloured = false;
};

// What was written, for checks.
struct TestFileSummary {
    uint64_t bytes = 0;
    uint64_t lines = 0;
    uint64_t middleLine = 0;  // 0-based line numbers of the planted words
    uint64_t nearEndLine = 0;
};

// Writes the file; throws std::runtime_error when it cannot.
TestFileSummary WriteTestFile(const std::string& path, const TestFileOptions& options);

// A file with one very long line among short ones, for the keys that must
// stay quick however long a line is: shortBefore short lines, the long line
// of longBytes bytes of words, then shortAfter short lines, all ending in
// CR LF. What the long line holds besides words and blanks:
enum class LongLineKind {
    Plain,
    Tabs,    // a tab every 100 bytes or so
    Zeros,   // a 0 every 1,000 bytes or so, and no tab
    CtrlZs,  // tabs, 0s, and a Ctrl-Z at the end of every 82-byte piece
};
struct LongLineFile {
    uint64_t shortBefore = 0;
    uint64_t longBytes = 0;
    uint64_t shortAfter = 100;
    LongLineKind kind = LongLineKind::Plain;
};
// Throws std::runtime_error when it cannot write; the long line's number
// (from 1) is shortBefore + 1.
void WriteLongLineFile(const std::string& path, const LongLineFile& options);
// The kind named plain, tabs, zeros or ctrlzs; throws std::invalid_argument
// for another name.
LongLineKind LongLineKindNamed(const std::string& name);
// The same text in memory.
std::string MakeTestText(const TestFileOptions& options, TestFileSummary* summary = nullptr);

}  // namespace orvante::bench
