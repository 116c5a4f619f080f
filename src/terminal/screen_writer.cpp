/*
 * Turns ScreenImage frames into escape sequences and UTF-8 text, sending only what differs from
 * the frame before. Render compares each cell with shadow_, and MoveTo and SetAttribute leave out
 * moves and colours the terminal already has. That works only while row_, column_, attribute_ and
 * cursorShown_ match the terminal, so other output that moves the cursor or changes colours must
 * be followed by Invalidate or Resize.
 */
#include "terminal/screen_writer.h"

#include <array>

#include "platform/character_rom.h"

namespace orvante {

namespace {

// ANSI colour numbers of the PC colours 0 to 7: blue and red change places.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
    uint8_t r, g, b;
};
// Indexed by PC colour number, 0 to 15; backgrounds use only the first eight.
constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

void AppendRgb(std::string& out, const char* selector, Rgb color) {
    out += selector;
    out += std::to_string(color.r) + ';' + std::to_string(color.g) + ';' + std::to_string(color.b);
}

constexpr int kScreenRowsNeeded = 24;
constexpr int kScreenColumnsNeeded = 80;

}  // namespace

std::string AttributeSgr(uint8_t attribute, ColorDepth depth) {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    // The leading 0 clears the attribute before, so an earlier blink does not linger. In 16
    // colours, 1Eh gives foreground 14, whose low bits 6 map to 3, so 93, and background 1 maps to
    // 4, so 44: "0;93;44".
    std::string out = "\x1b[0;";
    if (depth == ColorDepth::TrueColor) {
        AppendRgb(out, "38;2;", kVgaPalette[foreground]);
        AppendRgb(out, ";48;2;", kVgaPalette[background]);
    } else {
        const int ansi = kAnsiOfPc[foreground & 7];
        out += std::to_string(foreground >= 8 ? 90 + ansi : 30 + ansi);
        out += ';';
        out += std::to_string(40 + kAnsiOfPc[background]);
    }
    if (attribute & 0x80) out += ";5";
    out += 'm';
    return out;
}

std::string TooSmallMessage(int terminalColumns) {
    std::string text = "Please make the terminal at least 80 x 25 (80 x 24 will do).";
    // Cut to the width so that the text keeps to one line; a negative width leaves it whole.
    if (terminalColumns >= 0 && static_cast<int>(text.size()) > terminalColumns) {
        text.resize(static_cast<size_t>(terminalColumns));
    }
    return text;
}

ScreenWriter::ScreenWriter(ColorDepth depth, int terminalRows, int terminalColumns)
    : depth_(depth), terminalRows_(terminalRows), terminalColumns_(terminalColumns) {}

void ScreenWriter::Resize(int terminalRows, int terminalColumns) {
    terminalRows_ = terminalRows;
    terminalColumns_ = terminalColumns;
    // Clearing both flags makes the next Render send something in either case: a full frame, or
    // the message again if the terminal is still too small.
    valid_ = false;
    tooSmallShown_ = false;
}

int ScreenWriter::ShownRows(const ScreenImage& image) const {
    // Columns are never cut off, so a terminal narrower than the image shows nothing of it. Rows
    // may be: a 25-row image on 24 rows gives 24, on 23 rows 0.
    if (terminalColumns_ < image.columns || terminalColumns_ < kScreenColumnsNeeded) return 0;
    if (terminalRows_ < kScreenRowsNeeded) return 0;
    return terminalRows_ < image.rows ? terminalRows_ : image.rows;
}

void ScreenWriter::MoveTo(std::string& out, int row, int column) {
    if (row == row_ && column == column_) return;
    out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
    row_ = row;
    column_ = column;
}

void ScreenWriter::SetAttribute(std::string& out, uint8_t attribute) {
    if (attribute_ == attribute) return;
    out += AttributeSgr(attribute, depth_);
    attribute_ = attribute;
}

std::string ScreenWriter::Render(const ScreenImage& image) {
    std::string out;
    const int shown = ShownRows(image);
    if (shown == 0) {
        // The message goes out once; it is sent again only after a Resize or after a frame that
        // fitted.
        if (tooSmallShown_) return out;
        out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J" + TooSmallMessage(terminalColumns_);
        tooSmallShown_ = true;
        // The message has overwritten the screen, so the shadow no longer holds and the next frame
        // that fits is drawn in full.
        valid_ = false;
        attribute_ = -1;
        row_ = column_ = -1;
        cursorShown_ = 0;
        return out;
    }
    tooSmallShown_ = false;

    // A changed row count or width also forces a full frame, since the shadow's indexes would then
    // mean other places on the terminal.
    const bool full = !valid_ || shownRows_ != shown || shadowColumns_ != image.columns ||
                      shadow_.size() != image.cells.size();
    if (full) {
        out += "\x1b[0m\x1b[H\x1b[2J";
        attribute_ = -1;
        // The home sequence has just put the cursor at the top left, so the first cell needs no
        // move.
        row_ = column_ = 0;
        shadow_ = image.cells;
        shadowColumns_ = image.columns;
        shownRows_ = shown;
        valid_ = true;
    }

    bool hidCursor = false;
    for (int row = 0; row < shown; ++row) {
        for (int column = 0; column < image.columns; ++column) {
            const size_t index = static_cast<size_t>(row * image.columns + column);
            const uint16_t cell = image.cells[index];
            // On a full frame the shadow already equals the image, so the comparison is skipped
            // and every shown cell is sent.
            if (!full && shadow_[index] == cell) continue;
            shadow_[index] = cell;
            // Drawing with the cursor shown makes it flicker over the screen.
            if (!hidCursor && cursorShown_ != 0) {
                out += "\x1b[?25l";
                cursorShown_ = 0;
            }
            hidCursor = true;
            MoveTo(out, row, column);
            SetAttribute(out, static_cast<uint8_t>(cell >> 8));
            out += Cp437ToUtf8(static_cast<uint8_t>(cell));
            // At the terminal's last column the cursor waits to wrap; where
            // it is then differs between terminals.
            if (column + 1 >= terminalColumns_) {
                row_ = column_ = -1;
            } else {
                // Follows the terminal's own advance, so that a run of changed neighbours needs a
                // single move.
                ++column_;
            }
        }
    }

    // A cursor on a row that is cut off, such as row 24 (from 0) when 24 rows are shown, is hidden
    // rather than moved to a wrong row.
    const bool visible = image.cursor != CursorLook::Hidden && image.cursorRow < shown;
    if (visible) {
        MoveTo(out, image.cursorRow, image.cursorColumn);
        if (!shapeKnown_ || shape_ != image.cursor) {
            // DECSCUSR: 1 blinking block, 3 blinking underline, as on a PC.
            out += image.cursor == CursorLook::Block ? "\x1b[1 q" : "\x1b[3 q";
            shape_ = image.cursor;
            shapeKnown_ = true;
        }
        if (cursorShown_ != 1) {
            out += "\x1b[?25h";
            cursorShown_ = 1;
        }
    } else if (cursorShown_ != 0) {
        out += "\x1b[?25l";
        cursorShown_ = 0;
    }
    return out;
}

std::string ScreenWriter::LeaveAt(int biosRow, int biosColumn) const {
    int row = biosRow;
    // Before the first full frame shownRows_ is 0 and sets no lower edge.
    if (shownRows_ > 0 && row > shownRows_) row = shownRows_;
    if (row < 1) row = 1;
    int column = biosColumn < 1 ? 1 : biosColumn;
    if (column > terminalColumns_ && terminalColumns_ > 0) column = terminalColumns_;
    return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

}  // namespace orvante
