#include "terminal/screen_writer.h"

#include <algorithm>
#include <array>
#include <string_view>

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

// Fewest rows a shift must save before the rows are scrolled, and the
// longest run of unchanged cells written over rather than moved past (a
// cursor move costs about as many bytes).
constexpr int kLeastShiftedRows = 4;
constexpr int kLongestBridge = 6;

// The UTF-8 of every code, made once: a frame of a large text mode has
// thousands of cells.
struct Glyph {
    std::array<char, 4> bytes{};
    size_t length = 0;
};
void AppendGlyph(std::string& out, uint8_t code) {
    static const std::array<Glyph, 256> glyphs = [] {
        std::array<Glyph, 256> table{};
        for (unsigned c = 0; c < 256; ++c) {
            const std::string utf8 = Cp437ToUtf8(static_cast<uint8_t>(c));
            table[c].length = std::min(utf8.size(), table[c].bytes.size());
            std::copy_n(utf8.begin(), table[c].length, table[c].bytes.begin());
        }
        return table;
    }();
    out.append(glyphs[code].bytes.data(), glyphs[code].length);
}

// The request to enlarge the terminal, in the pieces a line may break between:
// a size stays whole.
constexpr std::array<std::string_view, 10> kTooSmallWords = {
    "Please", "make", "the", "terminal", "at", "least", "80 x 25", "(80 x 24", "will", "do)."};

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

std::vector<std::string> TooSmallMessage(int terminalColumns, int terminalRows) {
    std::vector<std::string> lines;
    std::string line;
    for (std::string_view word : kTooSmallWords) {
        const size_t width = line.empty() ? word.size() : line.size() + 1 + word.size();
        if (width <= static_cast<size_t>(std::max(terminalColumns, 0))) {
            if (!line.empty()) line += ' ';
            line += word;
            continue;
        }
        // The word goes on the next line, if there is one and it fits there.
        if (!line.empty()) lines.push_back(std::move(line));
        line.clear();
        if (static_cast<int>(lines.size()) >= terminalRows ||
            word.size() > static_cast<size_t>(std::max(terminalColumns, 0))) {
            return lines;
        }
        line = word;
    }
    if (!line.empty() && static_cast<int>(lines.size()) < terminalRows) lines.push_back(line);
    return lines;
}

ScreenWriter::ScreenWriter(ColorDepth depth, int terminalRows, int terminalColumns)
    : depth_(depth),
      terminalRows_(terminalRows),
      terminalColumns_(terminalColumns),
      placement_(ScreenPlacement::Of(terminalRows, terminalColumns, 25, 80)) {}

void ScreenWriter::Resize(int terminalRows, int terminalColumns) {
    terminalRows_ = terminalRows;
    terminalColumns_ = terminalColumns;
    placement_ = ScreenPlacement::Of(terminalRows, terminalColumns, placement_.screenRows,
                                     placement_.screenColumns);
    valid_ = false;
    tooSmallShown_ = false;
    // Nothing the terminal showed or was set to is known any more.
    attribute_ = -1;
    row_ = column_ = -1;
    cursorShown_ = -1;
    shapeKnown_ = false;
}

void ScreenWriter::MoveTo(std::string& out, int row, int column) {
    if (row == row_ && column == column_) return;
    out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
    row_ = row;
    column_ = column;
}

void ScreenWriter::HideCursor(std::string& out) {
    if (cursorShown_ == 0) return;
    out += "\x1b[?25l";
    cursorShown_ = 0;
}

void ScreenWriter::ScrollShiftedRows(std::string& out, const ScreenImage& image) {
    const int shown = placement_.shownRows;
    const auto columns = static_cast<size_t>(image.columns);
    auto rowOf = [&](const std::vector<uint16_t>& cells, int row) {
        return cells.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(row) * columns);
    };
    auto same = [&](int imageRow, int shadowRow) {
        return std::equal(rowOf(image.cells, imageRow), rowOf(image.cells, imageRow + 1),
                          rowOf(shadow_, shadowRow));
    };
    for (const int shift : {1, -1}) {
        // The rows the shift would save: shown one row further down (up)
        // before, and not already as they are.
        int first = -1, last = -1, saved = 0;
        for (int row = std::max(0, -shift); row < std::min(shown, shown - shift); ++row) {
            if (!same(row, row + shift) || same(row, row)) continue;
            if (first < 0) first = row;
            last = row;
            ++saved;
        }
        if (saved < kLeastShiftedRows) continue;
        // The terminal rows the scroll moves, from 0: the rows found and
        // the one they come from.
        const int top = shift > 0 ? first : first + shift;
        const int bottom = shift > 0 ? last + shift : last;
        // Scrolled in blank in the terminal's own colours, as the shadow
        // then has it written again.
        out += "\x1b[0m";
        attribute_ = -1;
        HideCursor(out);
        const int screenTop = placement_.top;
        out += "\x1b[" + std::to_string(screenTop + top + 1) + ';' +
               std::to_string(screenTop + bottom + 1) + 'r';
        // A line feed on the region's last row scrolls it up, a reverse
        // index on its first row down: VT100's own, on every terminal.
        if (shift > 0) {
            out += "\x1b[" + std::to_string(screenTop + bottom + 1) + ";1H\n";
        } else {
            out += "\x1b[" + std::to_string(screenTop + top + 1) + ";1H\x1bM";
        }
        out += "\x1b[r";  // the whole screen again, the cursor at the top left
        row_ = column_ = -1;
        auto shadowRow = [&](int row) {
            return shadow_.begin() +
                   static_cast<std::ptrdiff_t>(static_cast<size_t>(row) * columns);
        };
        if (shift > 0) {
            std::copy(shadowRow(top + 1), shadowRow(bottom + 1), shadowRow(top));
        } else {
            std::copy_backward(shadowRow(top), shadowRow(bottom), shadowRow(bottom + 1));
        }
        const int blank = shift > 0 ? bottom : top;
        for (size_t column = 0; column < columns; ++column) {
            const size_t index = static_cast<size_t>(blank) * columns + column;
            shadow_[index] = static_cast<uint16_t>(~image.cells[index]);  // sent again
        }
        return;
    }
}

void ScreenWriter::SetAttribute(std::string& out, uint8_t attribute) {
    if (attribute_ == attribute) return;
    out += AttributeSgr(attribute, depth_);
    attribute_ = attribute;
}

std::string ScreenWriter::Render(const ScreenImage& image) {
    std::string out;
    placement_ = ScreenPlacement::Of(terminalRows_, terminalColumns_, image.rows, image.columns);
    if (!placement_.Fits()) {
        if (tooSmallShown_) return out;
        out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
        const std::vector<std::string> lines = TooSmallMessage(terminalColumns_, terminalRows_);
        for (size_t i = 0; i < lines.size(); ++i)
            out += "\x1b[" + std::to_string(i + 1) + ";1H" + lines[i];
        requestLines_ = static_cast<int>(lines.size());
        tooSmallShown_ = true;
        valid_ = false;
        attribute_ = -1;
        row_ = column_ = -1;
        cursorShown_ = 0;
        return out;
    }
    tooSmallShown_ = false;
    const int shown = placement_.shownRows;
    const int top = placement_.top;
    const int left = placement_.left;

    const bool full = !valid_ || drawnRows_ != shown || shadowColumns_ != image.columns ||
                      shadow_.size() != image.cells.size();
    if (full) {
        // The blanks around a centred screen are the terminal's own.
        out += "\x1b[0m\x1b[H\x1b[2J";
        attribute_ = -1;
        row_ = column_ = 0;
        shadow_ = image.cells;
        shadowColumns_ = image.columns;
        drawnRows_ = shown;
        valid_ = true;
    }

    if (!full) ScrollShiftedRows(out, image);

    for (int row = 0; row < shown; ++row) {
        for (int column = 0; column < image.columns; ++column) {
            const size_t index = static_cast<size_t>(row * image.columns + column);
            const uint16_t cell = image.cells[index];
            if (!full && shadow_[index] == cell) continue;
            shadow_[index] = cell;
            // Drawing with the cursor shown makes it flicker over the screen.
            HideCursor(out);
            // A few unchanged cells in the colours in effect just before
            // this one are written again instead of moved past.
            const int gap = left + column - column_;
            if (row_ == top + row && column_ >= left && gap > 0 && gap <= kLongestBridge) {
                bool bridge = true;
                for (int c = column_ - left; c < column && bridge; ++c)
                    bridge =
                        image.cells[index - static_cast<size_t>(column - c)] >> 8 == attribute_;
                if (bridge) {
                    for (int c = column_ - left; c < column; ++c)
                        AppendGlyph(out, static_cast<uint8_t>(
                                             image.cells[index - static_cast<size_t>(column - c)]));
                    column_ = left + column;
                }
            }
            MoveTo(out, top + row, left + column);
            SetAttribute(out, static_cast<uint8_t>(cell >> 8));
            AppendGlyph(out, static_cast<uint8_t>(cell));
            // At the terminal's last column the cursor waits to wrap; where
            // it is then differs between terminals.
            if (left + column + 1 >= terminalColumns_) {
                row_ = column_ = -1;
            } else {
                ++column_;
            }
        }
    }

    const bool visible = image.cursor != CursorLook::Hidden && image.cursorRow < shown;
    if (visible) {
        MoveTo(out, top + image.cursorRow, left + image.cursorColumn);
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

TerminalCell ScreenWriter::LeavePosition(int biosRow, int biosColumn) const {
    if (!placement_.Fits())
        return {std::clamp(requestLines_ + 1, 1, std::max(terminalRows_, 1)), 1};
    const int row = std::clamp(biosRow, 0, placement_.shownRows - 1);
    const int column = std::clamp(biosColumn, 0, placement_.screenColumns - 1);
    return {placement_.top + row + 1, placement_.left + column + 1};
}

}  // namespace orvante
