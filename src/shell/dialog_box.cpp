// The framed dialog box, the star pattern, the key button and the shade
// backdrop, all printed through the console.
#include "shell/dialog_box.h"

#include <array>
#include <string>

#include "screen/console.h"

namespace orvante {

namespace {

constexpr uint8_t kShade = 176;
constexpr uint8_t kDoubleHorizontal = 205;
constexpr uint8_t kDoubleVertical = 186;

// A count of zero or less gives an empty string; cast straight to size_t, a negative one would ask
// for a huge length.
std::string Run(int16_t count, uint8_t character) {
    return std::string(count > 0 ? static_cast<size_t>(count) : 0, static_cast<char>(character));
}
std::string Char(uint8_t character) {
    return std::string(1, static_cast<char>(character));
}
// A corner and the double line after it, made in one piece: g++ 12 takes the
// joining of two short strings for an overlapping copy (-Wrestrict).
std::string CornerAndLine(uint8_t corner, int16_t lineLength) {
    std::string border = Char(corner);
    border.append(lineLength > 0 ? static_cast<size_t>(lineLength) : 0,
                  static_cast<char>(kDoubleHorizontal));
    return border;
}

}  // namespace

// Paints in layers, later prints covering earlier ones: blank fill, frame, shadow, inner line,
// title. The shadow changes the colours, so the layers after it set theirs again.
void DrawDialogBox(Machine& pc, std::string_view title, int16_t top, int16_t left, int16_t width,
                   int16_t height, int16_t frameColor, int16_t background) {
    // The bottom border's row, so the box is height + 1 rows tall: top 4 with height 8 gives rows
    // 4 to 12.
    const int16_t last = static_cast<int16_t>(top + height);

    SetColor(pc, 0, background);
    for (int16_t row = top; row <= last; ++row) {
        Locate(pc, row, left);
        PrintText(pc, Run(width, ' '), LineEnd::Yes);
    }

    SetColor(pc, frameColor, background);
    Locate(pc, top, left);
    // No line end yet, so the right corner follows on the same row. Corner, line and corner add up
    // to width: 1 + 29 + 1 for a width of 31.
    PrintText(pc, CornerAndLine(201, static_cast<int16_t>(width - 2)), LineEnd::No);
    PrintText(pc, Char(187), LineEnd::Yes);
    for (int16_t row = static_cast<int16_t>(top + 1); row <= last - 1; ++row) {
        Locate(pc, row, left);
        PrintText(pc, Char(kDoubleVertical), LineEnd::No);
        PrintBlanks(pc, static_cast<int16_t>(width - 2));
        PrintText(pc, Char(kDoubleVertical), LineEnd::Yes);
    }
    Locate(pc, last, left);
    PrintText(pc, CornerAndLine(200, static_cast<int16_t>(width - 2)), LineEnd::No);
    PrintText(pc, Char(188), LineEnd::Yes);

    // The shadow is shade in black on black: a plain black band.
    SetColor(pc, 0, 8);
    // Starts one column in and runs the full width, so it ends in column left + width, below the
    // vertical band drawn next. Left 22, width 31 and last row 12 put it on row 13, columns 23 to
    // 53.
    Locate(pc, static_cast<int16_t>(last + 1), static_cast<int16_t>(left + 1));
    PrintText(pc, Run(width, kShade), LineEnd::Yes);
    for (int16_t row = static_cast<int16_t>(top + 1); row <= last; ++row) {
        Locate(pc, row, static_cast<int16_t>(left + width));
        PrintText(pc, Char(kShade), LineEnd::Yes);
    }

    Locate(pc, static_cast<int16_t>(top + 2), static_cast<int16_t>(left + 1));
    SetColor(pc, frameColor, background);
    PrintText(pc, Run(static_cast<int16_t>(width - 2), kDoubleHorizontal), LineEnd::Yes);

    // The title is not cut to fit: more than width - 2 characters would run over the right border.
    Locate(pc, static_cast<int16_t>(top + 1), static_cast<int16_t>(left + 1));
    SetColor(pc, 0, background);
    PrintText(pc, title, LineEnd::Yes);

    SetColor(pc, 7, 0);
}

void DrawStarPattern(Machine& pc) {
    struct Star {
        int16_t row, column;
    };
    static constexpr std::array<Star, 17> kStars{{{4, 7},
                                                  {4, 20},
                                                  {4, 33},
                                                  {4, 46},
                                                  {4, 59},
                                                  {4, 72},
                                                  {9, 13},
                                                  {9, 66},
                                                  {14, 7},
                                                  {14, 20},
                                                  {14, 59},
                                                  {14, 72},
                                                  {19, 13},
                                                  {19, 26},
                                                  {19, 39},
                                                  {19, 52},
                                                  {19, 65}}};
    SetColor(pc, 4, 0);
    for (const Star& star : kStars) {
        Locate(pc, star.row, star.column);
        PrintText(pc, Char(15), LineEnd::Yes);
    }
}

void DrawKeyButton(Machine& pc, KeyButtonShadow shadow) {
    Locate(pc, 21, 27);
    SetColor(pc, 11, 4);
    PrintText(pc, " Press Any Key To Continue ", LineEnd::Yes);
    if (shadow == KeyButtonShadow::Yes) {
        // Half blocks make the shadow half a cell thick: 223 fills the upper half of row 22 in
        // columns 28 to 54, and 220 the lower half of column 54 on row 21, just past the
        // 27-character text.
        Locate(pc, 22, 28);
        SetColor(pc, 0, 1);
        PrintText(pc, Run(27, 223), LineEnd::Yes);
        Locate(pc, 21, 54);
        PrintText(pc, Char(220), LineEnd::Yes);
    }
}

void DrawShadeBackdrop(Machine& pc, int16_t foreground, int16_t background) {
    SetColor(pc, foreground, background);
    // One unbroken string fills row after row from the cursor, wrapping at the right edge. The
    // product is narrowed to int16_t, so it must stay at or below 32,767; 80 by 25 gives 2000.
    PrintText(pc, Run(static_cast<int16_t>(ScreenWidth(pc) * ScreenHeight(pc)), kShade),
              LineEnd::Yes);
}

}  // namespace orvante
