/*
 * Turns the parameter text of one sequence into changes to a CellStyle the caller owns. The text
 * is first split into a fixed array of numbers, each with its ':' parts, and these are then
 * applied from left to right, so a later number overrides an earlier one: "1;0" ends without bold,
 * "0;1" with it. Extended colours take a variable count of values, and the helper that reads them
 * reports how many, which keeps the loop in step with the numbers that follow. No state is kept
 * between calls except what style itself carries.
 */
#include "viewer/graphic_rendition.h"

#include <algorithm>
#include <cstdint>

#include "viewer/xterm_palette.h"

namespace orvante {

namespace {

// More numbers than a program sends in one sequence; the rest are ignored.
constexpr size_t kMostNumbers = 32;
// Six is what the longest colour form needs: 38:2:space:R:G:B.
constexpr size_t kMostParts = 6;
constexpr uint32_t kLargest = 65535;

struct Number {
    uint32_t part[kMostParts] = {};
    uint8_t parts = 1;  // the number itself and its ':' parts
};

// The numbers of the parameters; an empty one is 0.
size_t ParseNumbers(std::string_view parameters, Number (&numbers)[kMostNumbers]) {
    // Starting with one number already at 0 makes empty parameters come out as a single 0, a
    // reset; likewise "1;" gives 1 and 0.
    size_t count = 1;
    numbers[0] = {};
    for (const char c : parameters) {
        Number& n = numbers[count - 1];
        if (c == ';') {
            if (count == kMostNumbers) break;
            numbers[count++] = {};
        } else if (c == ':') {
            if (n.parts < kMostParts) n.part[n.parts++] = 0;
        } else if (c >= '0' && c <= '9') {
            uint32_t& v = n.part[n.parts - 1];
            // Clamped at each digit, so the product stays far inside 32 bits and a huge number
            // cannot wrap round to a valid code or colour.
            v = std::min(v * 10 + static_cast<uint32_t>(c - '0'), kLargest);
        }
    }
    return count;
}

// The PC colour of an extended colour (5;N or 2;R;G;B) for a foreground or
// a background, from the values that follow the 38 or 48; how many values
// it took. Nothing when they name no colour.
struct Extended {
    bool valid = false;
    uint8_t colour = 0;
    // Set for invalid colours too, so that their values are not then read as codes of their own.
    size_t used = 0;
};

Extended ExtendedColour(const uint32_t* values, size_t available, bool background) {
    if (available == 0) return {};
    const uint8_t count = background ? 8 : 16;
    if (values[0] == 5) {
        if (available < 2) return {false, 0, available};
        const uint32_t n = values[1];
        if (n > 255) return {false, 0, 2};
        if (n < 16) {
            // As 30-37 and 90-97 (40-47 and 100-107) show them.
            const auto colour = PcColourOfTerminal(static_cast<uint8_t>(n));
            return {true, static_cast<uint8_t>(background ? colour & 7 : colour), 2};
        }
        // A background is matched among the first 8 colours only, a foreground among all 16.
        const uint8_t nearest = NearestTerminalColour(XtermColour(static_cast<uint8_t>(n)), count);
        return {true, PcColourOfTerminal(nearest), 2};
    }
    if (values[0] == 2) {
        if (available < 4) return {false, 0, available};
        if (values[1] > 255 || values[2] > 255 || values[3] > 255) return {false, 0, 4};
        const Rgb rgb{static_cast<uint8_t>(values[1]), static_cast<uint8_t>(values[2]),
                      static_cast<uint8_t>(values[3])};
        return {true, PcColourOfTerminal(NearestTerminalColour(rgb, count)), 4};
    }
    // With an unknown kind only the kind itself is taken; the values after it are read as ordinary
    // numbers.
    return {false, 0, 1};
}

}  // namespace

void ApplyGraphicRendition(std::string_view parameters, CellStyle& style) {
    Number numbers[kMostNumbers];
    const size_t count = ParseNumbers(parameters, numbers);
    for (size_t k = 0; k < count; ++k) {
        const Number& n = numbers[k];
        const uint32_t p = n.part[0];
        if (p == 38 || p == 48 || p == 58) {
            Extended e;
            if (n.parts > 1) {
                // 38:5:N, 38:2:R:G:B or 38:2:space:R:G:B, all in one number.
                const uint32_t* values = n.part + 1;
                size_t available = n.parts - 1u;
                // Five values mean the colour space is present: 38:2::255:0:0 gives 2, 0, 255, 0,
                // 0, and the second is dropped to leave 2, 255, 0, 0.
                if (values[0] == 2 && available == 5) {
                    uint32_t rgb[4] = {2, values[2], values[3], values[4]};
                    e = ExtendedColour(rgb, 4, p == 48);
                } else {
                    e = ExtendedColour(values, available, p == 48);
                }
            } else {
                // 38;5;N or 38;2;R;G;B: the numbers that follow.
                uint32_t values[4] = {};
                size_t available = 0;
                for (; available < 4 && k + 1 + available < count; ++available)
                    values[available] = numbers[k + 1 + available].part[0];
                e = ExtendedColour(values, available, p == 48);
                // The loop's own step then passes the 38: in "38;5;196;1", k goes from 0 to 2,
                // then to 3, the bold.
                k += e.used;
            }
            // An invalid colour leaves the style as it was.
            if (!e.valid || p == 58) continue;
            (p == 38 ? style.foreground : style.background) = e.colour;
            continue;
        }
        if (p == 0) {
            style = {};
        } else if (p == 1) {
            style.emphasis |= CellStyle::kBold;
        } else if (p == 22) {
            style.emphasis &= static_cast<uint8_t>(~CellStyle::kBold);
        } else if (p == 4) {
            // A plain 4 has one part and turns underline on, as 4:3 does.
            if (n.parts > 1 && n.part[1] == 0) {
                style.emphasis &= static_cast<uint8_t>(~CellStyle::kUnderline);
            } else {
                style.emphasis |= CellStyle::kUnderline;
            }
        } else if (p == 24) {
            style.emphasis &= static_cast<uint8_t>(~CellStyle::kUnderline);
        } else if (p == 7) {
            style.emphasis |= CellStyle::kReverse;
        } else if (p == 27) {
            style.emphasis &= static_cast<uint8_t>(~CellStyle::kReverse);
        } else if (p >= 30 && p <= 37) {
            style.foreground = PcColourOfTerminal(static_cast<uint8_t>(p - 30));
        } else if (p >= 90 && p <= 97) {
            style.foreground = PcColourOfTerminal(static_cast<uint8_t>(p - 90 + 8));
        } else if (p == 39) {
            style.foreground = CellStyle::kWindow;
        } else if (p >= 40 && p <= 47) {
            style.background = PcColourOfTerminal(static_cast<uint8_t>(p - 40));
        } else if (p >= 100 && p <= 107) {
            // The PC's backgrounds have no bright half while blink is on.
            style.background = PcColourOfTerminal(static_cast<uint8_t>(p - 100));
        } else if (p == 49) {
            style.background = CellStyle::kWindow;
        }
    }
}

}  // namespace orvante
