/*
 * Feeds bytes written for a terminal into an in-memory libvterm emulator and reports what its
 * screen then holds. Cells and the cursor position are read from libvterm on demand. Cursor
 * visibility, shape and blinking instead arrive by callback while bytes are parsed, and are kept
 * here until asked for.
 */
#pragma once
#include <vterm.h>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvante {

// A terminal emulator that reads back what the host writes, so tests see
// the screen as a user of the terminal would.
class VtermScreen {
public:
    struct Cell {
        char32_t character;
        VTermColor foreground;
        VTermColor background;
        bool blink;
    };

    VtermScreen(int rows, int columns) : vt_(vterm_new(rows, columns)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        static const VTermScreenCallbacks callbacks = [] {
            VTermScreenCallbacks c{};
            c.settermprop = &VtermScreen::SetProperty;
            return c;
        }();
        // libvterm keeps both pointers, so the table is static and the object must stay at one
        // address. Callbacks come before the reset so that the cursor properties it sets reach
        // SetProperty.
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        // As xterm does: a program may keep the shell's screen apart.
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }
    ~VtermScreen() { vterm_free(vt_); }
    // A copy would free vt_ twice.
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

    // Row and column from 0.
    Cell At(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        return {cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]), cell.fg, cell.bg,
                cell.attrs.blink != 0};
    }
    // One char per cell, trailing blanks included: "é" in column 0 with columns 3 gives "?  ".
    std::string RowText(int row, int columns) const {
        std::string text;
        for (int column = 0; column < columns; ++column) {
            const char32_t c = At(row, column).character;
            text += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return text;
    }
    VTermPos Cursor() const {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }
    bool CursorVisible() const { return cursorVisible_; }
    int CursorShape() const { return cursorShape_; }
    bool CursorBlinks() const { return cursorBlink_; }

private:
    static int SetProperty(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<VtermScreen*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
        if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
        if (prop == VTERM_PROP_CURSORBLINK) self->cursorBlink_ = value->boolean;
        // Nonzero accepts the property; on 0 libvterm would not store the new value.
        return 1;
    }

    VTerm* vt_;
    // Belongs to vt_ and is freed with it.
    VTermScreen* screen_;
    bool cursorVisible_ = true;
    int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
    bool cursorBlink_ = false;
};

}  // namespace orvante
