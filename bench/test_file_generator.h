#pragma once
#include <cstdint>
#include <string>

namespace orvante::bench {

// Deterministic text files for benchmarks: lines of 0 to 120 bytes of words,
// some with tabs, ending in CR LF or LF; in UTF-8 text one word in five is
// one of accented letters, box drawing or CJK. Three words are planted so
// that searches have something to find: one line in the middle, one about
// 100 lines before the end (with an accented letter in UTF-8 text), and a
// rare one about once per million lines.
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
// The same text in memory.
std::string MakeTestText(const TestFileOptions& options, TestFileSummary* summary = nullptr);

}  // namespace orvante::bench
