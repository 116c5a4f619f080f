#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace orvante::testing {

// Random text of the kinds the viewer's fast ways must read as the line
// reader does: CR LF, LF and lone CR ends mixed, tabs with 0s, Ctrl-Zs where
// the reader's 82-byte pieces end, lines longer than the viewer keeps (also
// in characters of several bytes), and UTF-8 with and without invalid bytes.
struct RandomLines {
    std::vector<std::string> texts;  // each line's text, without its end
    std::vector<std::string> ends;   // "\r\n", "\n", "\r", or "" for the last

    std::string File() const {
        std::string file;
        for (size_t k = 0; k < texts.size(); ++k)
            file += texts[k] + ends[k];
        return file;
    }
    // The offset of each line's first byte.
    std::vector<int64_t> Starts() const {
        std::vector<int64_t> starts;
        int64_t at = 0;
        for (size_t k = 0; k < texts.size(); ++k) {
            starts.push_back(at);
            at += static_cast<int64_t>(texts[k].size() + ends[k].size());
        }
        return starts;
    }
};

// One line's text; one line in longEvery is longer than the viewer keeps.
inline std::string RandomLineText(std::mt19937& random, bool utf8, int longEvery) {
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static const char* const kWords[] = {"alpha", "Beta", "gamma", "DELTA", "zeta", "eta", "x"};
    static const char* const kUtf8[] = {"\xC3\xA9", "\xC3\x89", "\xE6\x97\xA5", "\xC3\xBC", "a"};
    std::string text;
    const auto words = [&](size_t bytes) {
        while (text.size() < bytes) {
            text += kWords[pick(7)];
            text += ' ';
        }
    };
    // Kinds 3 and 12 are the long ones.
    int kind = pick(12);
    if (kind == 3) kind = 5;
    if (pick(longEvery) == 0) kind = pick(2) == 0 ? 3 : 12;
    switch (kind) {
        case 0:  // empty
            break;
        case 1:  // tabs and 0s
            for (int k = 0, n = 2 + pick(60); k < n; ++k) {
                const int c = pick(6);
                text += c == 0 ? '\t' : c == 1 ? '\0' : static_cast<char>('a' + pick(26));
            }
            break;
        case 2: {  // Ctrl-Zs at the ends of the reader's pieces, and elsewhere
            const size_t pieces = 1 + static_cast<size_t>(pick(4));
            for (size_t k = 0; k < pieces * 82; ++k)
                text += k % 82 == 81 || pick(40) == 0 ? '\x1A' : static_cast<char>('A' + pick(26));
            break;
        }
        case 3: {  // longer than the viewer keeps, in bytes and in characters
            const size_t bytes = 32000 + static_cast<size_t>(pick(110000));
            const int extra = pick(4);
            while (text.size() < bytes) {
                text += utf8 && pick(3) == 0 ? kUtf8[pick(5)] : kWords[pick(7)];
                text += pick(200) == 0 && extra & 1 ? '\t' : ' ';
                if (pick(500) == 0 && extra & 2) text += pick(2) == 0 ? '\0' : '\x1A';
            }
            break;
        }
        case 12: {  // just past what the viewer keeps, a Ctrl-Z ending every piece
            const std::string fill = utf8 ? "\xF0\x9F\x98\x80" : "z";
            const size_t bytes = 32767 * fill.size() + static_cast<size_t>(pick(400));
            for (size_t k = 0; text.size() < bytes;)
                text += text.size() % 82 == 81 ? '\x1A' : fill[k++ % fill.size()];
            break;
        }
        case 4:  // characters of several bytes, now and then an invalid byte
            for (int k = 0, n = 1 + pick(40); k < n; ++k) {
                text += kUtf8[pick(5)];
                if (!utf8 && pick(10) == 0) text += '\xFF';
                if (pick(8) == 0) text += '\t';
            }
            break;
        default:
            words(static_cast<size_t>(1 + pick(100)));
            if (pick(10) == 0) text += '\t' + std::string(kWords[pick(7)]);
            break;
    }
    return text;
}

inline RandomLines MakeRandomLines(std::mt19937& random, int count, bool utf8, int longEvery = 8) {
    RandomLines lines;
    for (int k = 0; k < count; ++k)
        lines.texts.push_back(RandomLineText(random, utf8, longEvery));
    for (int k = 0; k < count; ++k) {
        const auto end = random() % 3;
        const bool last = k + 1 == count;
        // A lone CR before an empty line with an LF would make one CR LF.
        const bool loneCr = end == 2 && !last && !lines.texts[static_cast<size_t>(k) + 1].empty();
        lines.ends.push_back(last && random() % 2 == 0 ? ""
                             : end == 0                ? "\r\n"
                             : loneCr                  ? "\r"
                                                       : "\n");
    }
    return lines;
}

}  // namespace orvante::testing
