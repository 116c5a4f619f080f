#include "viewer/styled_line.h"

#include <algorithm>

#include "platform/utf8.h"
#include "viewer/sequence_walk.h"

namespace orvante {

namespace {

struct ShownSink {
    std::string& shown;
    std::vector<CellStyle>* styles;
    void Shown(const uint8_t* bytes, size_t count, CellStyle style) {
        shown.append(reinterpret_cast<const char*>(bytes), count);
        if (styles != nullptr) styles->insert(styles->end(), count, style);
    }
};

// The style of each cell the shown bytes give, as the preparation lays
// them out: a character (a byte, or in UTF-8 text a whole character or a
// byte that is none) to a cell, a tab to the blanks up to the next stop,
// the text ended at its first 0 when it holds a tab, and the cut.
std::vector<CellStyle> CellStyles(std::string_view shown, const std::vector<CellStyle>& byteStyles,
                                  FileText text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(shown.data());
    const size_t n = shown.size();
    const bool tabs = shown.find('\t') != std::string_view::npos;
    constexpr auto kMax = static_cast<size_t>(kMaxPreparedLength);
    std::vector<CellStyle> cells;
    cells.reserve(std::min(n + 64, kMax));
    for (size_t at = 0; at < n && cells.size() < kMax;) {
        const uint8_t b = bytes[at];
        const CellStyle style = byteStyles[at];
        if (b == '\t') {
            const size_t column = cells.size();
            const size_t blanks = std::min<size_t>(kTabWidth - column % kTabWidth, kMax - column);
            cells.insert(cells.end(), blanks, style);
            ++at;
            continue;
        }
        if (b == 0 && tabs) break;
        size_t length = 1;
        if (text == FileText::Utf8 && b >= 0x80) {
            const Utf8Character decoded = DecodeUtf8(bytes + at, n - at);
            if (decoded.kind == Utf8Character::Kind::Valid) length = decoded.length;
        }
        cells.push_back(style);
        at += length;
    }
    return cells;
}

}  // namespace

void ShownBytes(std::string_view raw, FileText text, std::string& shown,
                std::vector<CellStyle>* styles) {
    shown.clear();
    shown.reserve(raw.size());
    if (styles != nullptr) {
        styles->clear();
        styles->reserve(raw.size());
    }
    ShownSink sink{shown, styles};
    const auto* p = reinterpret_cast<const uint8_t*>(raw.data());
    if (styles != nullptr) {
        WalkSequences<true>(p, raw.size(), text == FileText::Utf8, sink);
    } else {
        WalkSequences<false>(p, raw.size(), text == FileText::Utf8, sink);
    }
}

void PrepareStyledLine(std::string& line, int16_t filter, FileText text,
                       std::vector<CellStyle>* styles) {
    std::string shown;
    std::vector<CellStyle> byteStyles;
    ShownBytes(line, text, shown, styles != nullptr ? &byteStyles : nullptr);
    if (styles != nullptr) {
        *styles = CellStyles(shown, byteStyles, text);
        if (std::all_of(styles->begin(), styles->end(), [](CellStyle s) { return s.Plain(); }))
            styles->clear();
    }
    PrepareCharacters(shown, filter, text);
    line.swap(shown);
}

int32_t PreparedStyledLength(std::string_view raw, FileText text) {
    // The indexers measure many such lines, on several processors: each
    // keeps its own room for them.
    thread_local std::string shown;
    ShownBytes(raw, text, shown);
    return PreparedCharactersLength(shown, text);
}

}  // namespace orvante
