// Typing one line at the console cursor, with the editing keys of the
// console's line input.
#include <algorithm>
#include <string>

#include "platform/machine.h"
#include "platform/scan_codes.h"
#include "screen/console.h"
#include "screen/console_state.h"

namespace orvante {

namespace {

constexpr size_t kLongestLine = 255;

bool IsWordCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsFunctionKey(uint8_t scan) {
    return (scan >= scan::kF1 && scan <= scan::kF10) || scan == scan::kF11 || scan == scan::kF12 ||
           (scan >= scan::kShiftF1 && scan <= scan::kAltF10) ||
           (scan >= scan::kShiftF11 && scan <= scan::kAltF12);
}

// The control characters that are typed into the line like any other.
bool IsStoredControl(uint8_t c) {
    switch (c) {
        case 1:   // Ctrl+A
        case 4:   // Ctrl+D
        case 15:  // Ctrl+O
        case 16:  // Ctrl+P
        case 17:  // Ctrl+Q
        case 19:  // Ctrl+S
        case 22:  // Ctrl+V
        case 23:  // Ctrl+W
        case 24:  // Ctrl+X
        case 25:  // Ctrl+Y
        case 26:  // Ctrl+Z
            return true;
        default:
            return false;
    }
}

// The line's text lies in consecutive cells from where the input began,
// running on from column 80 to column 1 of the next row; the rows it needs
// are scrolled into the viewport as it grows.
class LineEditor {
public:
    explicit LineEditor(Machine& pc) : pc_(pc), console_(Console(pc)) {
        // A cursor past the end of the row means the next row.
        if (console_.column > ScreenColumnCount(pc_)) ConsoleLineEnd(pc_);
        row_ = console_.row;
        column_ = console_.column;
    }

    std::string Run() {
        for (;;) {
            PlaceCursor();
            const Keystroke key = pc_.Keyboard().Read();
            if (key.character == 13) break;
            Obey(key);
        }
        // The console cursor follows the text; then the line ends.
        MoveConsoleTo(line_.size());
        ConsoleLineEnd(pc_);
        return line_;
    }

private:
    void Obey(Keystroke key) {
        const uint8_t c = key.character;
        if (c == 3 || (c == 0 && key.scan == 0)) {
            // Ctrl+C, Ctrl+Break: the "*Break*" goes after the typed text.
            MoveConsoleTo(line_.size());
            const uint16_t column =
                console_.column > ScreenColumnCount(pc_) ? ScreenColumnCount(pc_) : console_.column;
            SetBiosCursor(pc_, console_.row, column);
            BreakProgram(pc_);
        }
        if (c == 0) return ObeyExtended(key.scan);
        if (c >= 32 || IsStoredControl(c)) {
            Store(static_cast<char>(c));
            return;
        }
        switch (c) {
            case 8:
                return Backspace();
            case 9:
                return Tab();
            case 10:
                return;  // Ctrl+J
            case 2:
                return EndInsert(), WordLeft();
            case 6:
                return EndInsert(), WordRight();
            case 11:
                return EndInsert(), MoveTo(0);
            case 14:
                return EndInsert(), MoveTo(line_.size());
            case 5:
                return EndInsert(), Truncate(position_);
            case 27:
            case 21:
                return EndInsert(), Truncate(0), MoveTo(0);
            case 18:
                return ToggleInsert();
            default:
                return Bell();  // Ctrl+G, Ctrl+L and the unlisted ones
        }
    }

    void ObeyExtended(uint8_t scan) {
        if (IsFunctionKey(scan)) return;
        switch (scan) {
            case scan::kDelete:
                return Delete(position_);
            case scan::kLeft:
                EndInsert();
                if (position_ > 0) MoveTo(position_ - 1);
                return;
            case scan::kRight:
                EndInsert();
                if (position_ == line_.size()) {
                    if (line_.size() >= kLongestLine) return Bell();
                    line_.push_back(' ');
                    Draw(position_);
                }
                return MoveTo(position_ + 1);
            case scan::kCtrlLeft:
                return EndInsert(), WordLeft();
            case scan::kCtrlRight:
                return EndInsert(), WordRight();
            case scan::kHome:
                return EndInsert(), MoveTo(0);
            case scan::kEnd:
                return EndInsert(), MoveTo(line_.size());
            case scan::kCtrlEnd:
                return EndInsert(), Truncate(position_);
            case scan::kInsert:
                return ToggleInsert();
            default:
                return Bell();  // Up, Down and the other extended keys
        }
    }

    // A character at the cursor, over the one there or pushing it right.
    bool Store(char c) {
        const bool grows = insert_ || position_ == line_.size();
        if (grows && line_.size() >= kLongestLine) {
            Bell();
            return false;
        }
        if (grows) {
            line_.insert(position_, 1, c);
        } else {
            line_[position_] = c;
        }
        Draw(position_);
        MoveTo(position_ + 1);
        return true;
    }

    void Backspace() {
        if (position_ > 0) {
            MoveTo(position_ - 1);
        }
        Delete(position_);
    }

    void Delete(size_t at) {
        if (at >= line_.size()) return;
        line_.erase(at, 1);
        Draw(at, 1);
    }

    void Tab() {
        do {
            if (!Store(' ')) return;
        } while (position_ % 8 != 0);
    }

    void WordLeft() {
        size_t p = position_;
        while (p > 0 && !IsWordCharacter(line_[p - 1]))
            --p;
        while (p > 0 && IsWordCharacter(line_[p - 1]))
            --p;
        MoveTo(p);
    }

    void WordRight() {
        size_t p = position_;
        while (p < line_.size() && IsWordCharacter(line_[p]))
            ++p;
        while (p < line_.size() && !IsWordCharacter(line_[p]))
            ++p;
        MoveTo(p);
    }

    void Truncate(size_t length) {
        if (length >= line_.size()) return;
        const size_t removed = line_.size() - length;
        line_.resize(length);
        Draw(length, removed);
    }

    void ToggleInsert() { insert_ = !insert_; }
    void EndInsert() { insert_ = false; }
    void Bell() { pc_.GetHost().Beep(); }
    void MoveTo(size_t position) { position_ = position; }

    // The row and column of a character position (row 0 when it would lie
    // below the screen: the viewport has not been scrolled for it yet).
    struct Cell {
        int row;
        int column;
    };
    Cell CellOf(size_t position) const {
        const int linear = (column_ - 1) + static_cast<int>(position);
        return {row_ + linear / ScreenColumnCount(pc_), linear % ScreenColumnCount(pc_) + 1};
    }

    // Scrolls rows 1 to 24 until the position's row is on the screen. Input
    // begun on row 25 stays there: that row never scrolls, so what does not
    // fit on it is kept but not shown.
    bool Reach(size_t position) {
        if (row_ > ViewportBottom(pc_)) {
            return CellOf(position).row <= ScreenRowCount(pc_);
        }
        while (CellOf(position).row > ViewportBottom(pc_) && row_ > 1) {
            ScrollViewport(pc_);
            --row_;
        }
        return CellOf(position).row <= ViewportBottom(pc_);
    }

    // Redraws the text from a position to its end, then blanks the cells of
    // characters that were removed.
    void Draw(size_t from, size_t removed = 0) {
        const size_t end = line_.size() + removed;
        for (size_t p = from; p < end; ++p) {
            if (!Reach(p)) break;
            const Cell cell = CellOf(p);
            const char c = p < line_.size() ? line_[p] : ' ';
            WriteConsoleCell(pc_, static_cast<uint8_t>(cell.row), static_cast<uint8_t>(cell.column),
                             static_cast<uint8_t>(c), console_.attribute);
        }
    }

    void PlaceCursor() {
        Cell cell = CellOf(position_);
        if (Reach(position_)) {
            cell = CellOf(position_);
        } else {
            cell = {ScreenRowCount(pc_), ScreenColumnCount(pc_)};
        }
        SetBiosCursor(pc_, static_cast<uint8_t>(cell.row), static_cast<uint8_t>(cell.column));
        // An underline, or the lower half of the cell in insert mode.
        const uint8_t endLine = static_cast<uint8_t>(console_.startShape & 0x1F);
        const uint8_t startLine = insert_ ? static_cast<uint8_t>((endLine + 1) / 2)
                                          : static_cast<uint8_t>(endLine > 0 ? endLine - 1 : 0);
        ShowCursorShape(pc_, startLine, endLine);
    }

    // The console cursor just after a character position: past the end of
    // the row when it lands beyond column 80.
    void MoveConsoleTo(size_t position) {
        if (position == 0) {
            console_.row = static_cast<uint16_t>(row_);
            console_.column = static_cast<uint16_t>(column_);
            return;
        }
        Reach(position - 1);
        const Cell last = CellOf(position - 1);
        const int row = std::min(last.row, static_cast<int>(ScreenRowCount(pc_)));
        console_.row = static_cast<uint16_t>(row);
        console_.column = static_cast<uint16_t>(last.column + 1);
    }

    Machine& pc_;
    ConsoleState& console_;
    int row_ = 1;
    int column_ = 1;
    std::string line_;
    size_t position_ = 0;
    bool insert_ = false;
};

}  // namespace

void InputLine(Machine& pc, std::string& target) {
    std::string line = LineEditor(pc).Run();
    ApplyCursorVisibility(pc);
    target = std::move(line);
}

}  // namespace orvante
