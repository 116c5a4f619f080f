/*
 * Builds repeatable text for timed runs and searches, drawing words and lengths from a small
 * seeded random generator. Generate adds line after line to a chunk of about 1 MiB and hands each
 * full chunk to a sink, which gathers the text in a string or writes it to a file, so a large file
 * needs little memory. A second writer puts one very long line among short ones from the same
 * words. Files pass through Create, Put and Finish in that order, and each of these throws on
 * failure.
 */
#include "test_file_generator.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace orvante::bench {

namespace {

// Words are picked by index, so adding, removing or moving one changes the text that a seed gives.
// They are plain ASCII because AppendLine may cut one at any byte.
constexpr std::string_view kWords[] = {
    "the",    "file",   "viewer", "reads",  "lines",   "of",    "text",   "and",
    "shows",  "them",   "in",     "a",      "window",  "with",  "scroll", "bars",
    "page",   "down",   "up",     "search", "print",   "disk",  "drive",  "memory",
    "screen", "column", "row",    "cursor", "key",     "menu",  "report", "table",
    "index",  "buffer", "offset", "record", "printer", "mouse", "tab",    "end"};
// Words of UTF-8 text besides those: two to three bytes a character.
constexpr std::string_view kUtf8Words[] = {"caf\xC3\xA9",
                                           "na\xC3\xAFve",
                                           "\xC3\x84rger",
                                           "gr\xC3\xB6\xC3\x9F"
                                           "e",
                                           "\xC2\xBD",
                                           "\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80",
                                           "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                                           "\xC3\xA9t\xC3\xA9",
                                           "se\xC3\xB1or",
                                           "\xCE\xB1\xCE\xB2\xCE\xB3"};
// Lengths of 0 to 120 average 60, and CR LF adds 2. This only turns a byte target into a guess at
// the line count; the bytes made decide where the text stops.
constexpr uint64_t kAverageLineBytes = 62;
constexpr unsigned kRareEvery = 1'000'000;

class Random {
public:
    // A state of zero would stay zero through every shift and xor; the + 1 lets seed 0 start from
    // 1.
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }

private:
    uint64_t state_;
};

// One line without its end: words and blanks (a tab now and then) up to a
// length of 0 to 120 bytes, with a planted word when one is due.
void AppendLine(std::string& out, Random& random, std::string_view planted, bool utf8) {
    const unsigned length = random.Below(121);
    const size_t start = out.size();
    // A planted word goes in whole even when the drawn length is shorter: length 5 with a 14-byte
    // word gives a line of 14 bytes, and the loop below adds nothing.
    if (!planted.empty() && planted.size() <= 120) {
        out += planted;
        if (out.size() - start < length) out += ' ';
    }
    while (out.size() - start < length) {
        if (random.Below(12) == 0) {
            out += '\t';
            continue;
        }
        std::string_view word = kWords[random.Below(std::size(kWords))];
        // The extra draws are made for UTF-8 text only, so they leave the ASCII text of a seed as
        // it is.
        if (utf8 && random.Below(5) == 0) {
            word = kUtf8Words[random.Below(std::size(kUtf8Words))];
            // Never cut inside a character: what does not fit is blanks.
            if (word.size() > length - (out.size() - start)) word = " ";
        }
        // Cuts the word to the room left: with 8 of 10 bytes filled, "viewer" goes in as "vi". The
        // loop condition keeps the subtraction from wrapping.
        out += word.substr(0, length - (out.size() - start));
        if (out.size() - start < length) out += ' ';
    }
}

// The line from start on in colour: its first word in one of the eight
// colours and a reset after it, and on every other line an erase to its end.
void Colour(std::string& out, size_t start, uint64_t line) {
    static constexpr std::string_view kColours[] = {"\x1b[31m", "\x1b[32m",      "\x1b[33m",
                                                    "\x1b[34m", "\x1b[1;35m",    "\x1b[36m",
                                                    "\x1b[1m",  "\x1b[38;5;208m"};
    // The search runs to the end of out, so the line must be the last thing there, its line end
    // not yet added. An empty line, or one that begins with a tab, gets colour and reset with
    // nothing between.
    const size_t blank = out.find_first_of(" \t", start);
    const size_t wordEnd = blank == std::string::npos ? out.size() : blank;
    // The later position goes first: inserting the colour at start would move wordEnd.
    out.insert(wordEnd, "\x1b[0m");
    out.insert(start, kColours[line % std::size(kColours)]);
    if (line % 2 == 0) out += "\x1b[K";
}

// Drives the generation: sink receives the text in chunks.
template <class Sink>
TestFileSummary Generate(const TestFileOptions& options, Sink&& sink) {
    if (options.bytes == 0 && options.lines == 0) throw std::invalid_argument("no size given");
    Random random(options.seed);
    TestFileSummary s;
    const uint64_t expectedLines =
        options.lines != 0 ? options.lines : options.bytes / kAverageLineBytes + 1;
    s.middleLine = expectedLines / 2;
    s.nearEndLine = expectedLines > 100 ? expectedLines - 100 : expectedLines - 1;
    std::string chunk;
    chunk.reserve(1 << 20);
    const std::string_view lineEnd = options.crlf ? "\r\n" : "\n";
    for (;;) {
        // A line count wins when both targets are set.
        if (options.lines != 0 ? s.lines >= options.lines : s.bytes >= options.bytes) break;
        std::string_view planted;
        if (s.lines == s.middleLine) {
            planted = kMiddleWord;
        } else if (s.lines == s.nearEndLine) {
            planted = options.utf8 ? kNearEndUtf8Word : kNearEndWord;
        } else if (s.lines % kRareEvery == kRareEvery / 3) {
            planted = kRareWord;
        }
        const size_t before = chunk.size();
        AppendLine(chunk, random, planted, options.utf8);
        if (options.coloured) Colour(chunk, before, s.lines);
        chunk += lineEnd;
        s.bytes += chunk.size() - before;
        ++s.lines;
        // The longest line is 120 bytes of text, 18 of colour and 2 of line end, so the 256 spare
        // bytes keep the chunk within its reserve.
        if (chunk.size() >= (1 << 20) - 256) {
            sink(chunk);
            chunk.clear();
        }
    }
    if (!chunk.empty()) sink(chunk);
    // With a byte target the line count is only known now.
    if (s.nearEndLine >= s.lines) s.nearEndLine = s.lines == 0 ? 0 : s.lines - 1;
    return s;
}

}  // namespace

std::string MakeTestText(const TestFileOptions& options, TestFileSummary* summary) {
    std::string text;
    const TestFileSummary s = Generate(options, [&](const std::string& chunk) { text += chunk; });
    if (summary != nullptr) *summary = s;
    return text;
}

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

File Create(const std::string& path) {
    // The deleter closes the file when a later write throws.
    File file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) throw std::runtime_error("cannot create " + path);
    return file;
}

void Put(FILE* file, const std::string& chunk, const std::string& path) {
    if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
        throw std::runtime_error("cannot write " + path);
    }
}

// On the disk before anything is timed on it: the kernel writing a large
// file back during a timed run takes processor and cache from it.
void Finish(File file, const std::string& path) {
    // fflush must come before fsync, which cannot see bytes still in the stdio buffer.
    if (std::fflush(file.get()) != 0 || ::fsync(::fileno(file.get())) != 0)
        throw std::runtime_error("cannot write " + path);
    // Released first, so that the deleter does not close the file a second time.
    if (std::fclose(file.release()) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace

TestFileSummary WriteTestFile(const std::string& path, const TestFileOptions& options) {
    File file = Create(path);
    const TestFileSummary s =
        Generate(options, [&](const std::string& chunk) { Put(file.get(), chunk, path); });
    Finish(std::move(file), path);
    return s;
}

void WriteLongLineFile(const std::string& path, const LongLineFile& options) {
    File file = Create(path);
    // A fixed seed: equal options give equal files.
    Random random(7);
    std::string chunk;
    const auto shortLines = [&](uint64_t n) {
        for (uint64_t k = 0; k < n; ++k) {
            AppendLine(chunk, random, {}, false);
            chunk += "\r\n";
        }
    };
    shortLines(options.shortBefore);
    Put(file.get(), chunk, path);
    chunk.clear();
    // The long line a chunk at a time, its special bytes at fixed steps
    // from its start.
    constexpr uint64_t kChunk = 1 << 20;
    for (uint64_t done = 0; done < options.longBytes;) {
        const uint64_t from = done;
        const uint64_t size = std::min(kChunk, options.longBytes - done);
        while (chunk.size() < size) {
            const std::string_view word = kWords[random.Below(std::size(kWords))];
            chunk += word;
            chunk += ' ';
        }
        // Only ever shortens, perhaps cutting the last word. A long line of 2,500,000 bytes is
        // made in pieces of 1,048,576, 1,048,576 and 402,848.
        chunk.resize(size);
        for (uint64_t i = 0; i < size; ++i) {
            // Counted from the start of the line, not of the piece, so the steps run on evenly
            // across pieces.
            const uint64_t at = from + i;
            char& c = chunk[i];
            switch (options.kind) {
                case LongLineKind::Plain:
                    break;
                case LongLineKind::Tabs:
                    if (at % 100 == 50) c = '\t';
                    break;
                case LongLineKind::Zeros:
                    if (at % 1000 == 500) c = '\0';
                    break;
                case LongLineKind::CtrlZs:
                    // The three never meet on one byte: tabs fall on offsets ending in 50, zeros
                    // on those ending in 500, and Ctrl-Zs (81, 163, 245) on odd ones.
                    if (at % 100 == 50) c = '\t';
                    if (at % 1000 == 500) c = '\0';
                    if (at % 82 == 81) c = '\x1a';
                    break;
            }
        }
        Put(file.get(), chunk, path);
        chunk.clear();
        done += size;
    }
    // The chunk is empty here, so this ends the long line; with longBytes 0 it makes an empty
    // line.
    chunk += "\r\n";
    shortLines(options.shortAfter);
    Put(file.get(), chunk, path);
    Finish(std::move(file), path);
}

LongLineKind LongLineKindNamed(const std::string& name) {
    if (name == "plain") return LongLineKind::Plain;
    if (name == "tabs") return LongLineKind::Tabs;
    if (name == "zeros") return LongLineKind::Zeros;
    if (name == "ctrlzs") return LongLineKind::CtrlZs;
    throw std::invalid_argument("no kind of long line named " + name);
}

}  // namespace orvante::bench
