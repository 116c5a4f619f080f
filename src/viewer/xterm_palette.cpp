/*
 * Turns colour numbers into RGB, RGB into the nearest of the palette's first entries, and such a
 * number into PC order; the functions share only constant tables, so they can be chained in that
 * order.
 */
#include "viewer/xterm_palette.h"

namespace orvante {

namespace {

constexpr Rgb kDefaultPalette[16] = {
    {0x00, 0x00, 0x00}, {0xCD, 0x00, 0x00}, {0x00, 0xCD, 0x00}, {0xCD, 0xCD, 0x00},
    {0x00, 0x00, 0xEE}, {0xCD, 0x00, 0xCD}, {0x00, 0xCD, 0xCD}, {0xE5, 0xE5, 0xE5},
    {0x7F, 0x7F, 0x7F}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x5C, 0x5C, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
};
constexpr uint8_t kCubeLevels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
constexpr uint8_t kPcOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int Square(int x) {
    return x * x;
}

}  // namespace

Rgb XtermColour(uint8_t n) {
    if (n < 16) return kDefaultPalette[n];
    if (n < 232) {
        const int cube = n - 16;
        // The offset is read as three base-6 digits, red first: n = 208 gives 192, digits 5, 2, 0,
        // so FF 87 00.
        return {kCubeLevels[cube / 36], kCubeLevels[cube / 6 % 6], kCubeLevels[cube % 6]};
    }
    const auto grey = static_cast<uint8_t>(8 + 10 * (n - 232));
    return {grey, grey, grey};
}

uint8_t NearestTerminalColour(Rgb colour, uint8_t count) {
    uint8_t best = 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry examined
    // replaces it.
    int bestDistance = 1 << 30;
    for (uint8_t k = 0; k < count && k < 16; ++k) {
        const Rgb p = kDefaultPalette[k];
        const int distance =
            Square(colour.r - p.r) + Square(colour.g - p.g) + Square(colour.b - p.b);
        if (distance < bestDistance) best = k, bestDistance = distance;
    }
    return best;
}

uint8_t PcColourOfTerminal(uint8_t n) {
    // Bit 3, the bright half, passes through: 9 becomes 4 | 8 = 12.
    return static_cast<uint8_t>(kPcOrder[n & 7] | (n & 8));
}

}  // namespace orvante
