#include "viewer/utf8_line.h"

#include <algorithm>
#include <cstring>

#include "platform/character_rom.h"
#include "platform/utf8.h"
#include "viewer/line_preparation.h"

namespace orvante {

namespace {

constexpr uint8_t kPlaceholder = 254;
constexpr char32_t kFirstC1 = 0x80, kPastC1 = 0xA0;
constexpr uint64_t kHighBits = 0x8080808080808080ull;
constexpr uint64_t kEveryByte = 0x0101010101010101ull;

// Whether the eight bytes of word are all printable ASCII, 32 to 127: each
// shows as itself, whatever the filter.
bool Printable(uint64_t word) {
    // A byte below 32 borrows into its bit 7 when 32 is taken from it.
    return ((word | (word - 32 * kEveryByte)) & kHighBits) == 0;
}

// The character a code point other than the tab shows as.
uint8_t Shown(char32_t c, int16_t filter) {
    if (c < 32) return filter != 0 ? ' ' : static_cast<uint8_t>(c);
    if (c < kFirstC1) return static_cast<uint8_t>(c);  // 127 stays
    if (c < kPastC1) return filter != 0 ? ' ' : kPlaceholder;
    return Cp437FromUnicode(c).value_or(kPlaceholder);
}

// Goes through the raw line's characters as the window shows them, each
// appended to out when building; the number of characters shown.
template <bool kBuild>
int32_t Walk(std::string_view raw, int16_t filter, std::string* out) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(raw.data());
    const size_t n = raw.size();
    const bool tabs = raw.find('\t') != std::string_view::npos;
    constexpr auto kMax = static_cast<size_t>(kMaxPreparedLength);
    size_t column = 0;
    size_t at = 0;
    while (at < n && column < kMax) {
        if (at + 8 <= n && column + 8 <= kMax) {
            uint64_t word;
            std::memcpy(&word, bytes + at, 8);
            if constexpr (kBuild) {
                // Eight printable ASCII bytes are the eight characters shown.
                if (Printable(word)) {
                    out->append(reinterpret_cast<const char*>(bytes + at), 8);
                    at += 8;
                    column += 8;
                    continue;
                }
            } else if (!tabs && (word & kHighBits) == 0) {
                // Without tabs, eight ASCII bytes are eight characters.
                at += 8;
                column += 8;
                continue;
            }
        }
        const uint8_t b = bytes[at];
        if (b == '\t') {
            const size_t blanks = std::min<size_t>(kTabWidth - column % kTabWidth, kMax - column);
            if constexpr (kBuild) out->append(blanks, ' ');
            column += blanks;
            ++at;
            continue;
        }
        if (b == 0 && tabs) break;
        char32_t c = b;
        uint8_t length = 1;
        bool valid = true;
        if (b >= 0x80) {
            const Utf8Character decoded = DecodeUtf8(bytes + at, n - at);
            valid = decoded.kind == Utf8Character::Kind::Valid;
            c = decoded.codePoint;
            length = valid ? decoded.length : 1;
        }
        if constexpr (kBuild)
            out->push_back(static_cast<char>(valid ? Shown(c, filter) : kPlaceholder));
        at += length;
        ++column;
    }
    return static_cast<int32_t>(column);
}

}  // namespace

void PrepareUtf8Line(std::string& line, int16_t filter) {
    std::string shown;
    shown.reserve(std::min<size_t>(line.size() + 64, static_cast<size_t>(kMaxPreparedLength)));
    Walk<true>(line, filter, &shown);
    line.swap(shown);
}

int32_t PreparedUtf8Length(std::string_view raw) {
    return Walk<false>(raw, 0, nullptr);
}

}  // namespace orvante
