#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/keyboard_bios.h"
#include "platform/mouse_driver.h"

namespace orvante {

// What the terminal's input bytes turn into: a keystroke as BIOS keyboard
// function 00h gives it, or a new state of the mouse (buttons and position in
// mouse units).
using InputEvent = std::variant<Keystroke, MouseState>;

// Turns the bytes a terminal sends (xterm, tmux, rxvt, PuTTY, the Linux
// console) into keystrokes and mouse states. Pure: it is fed bytes and the
// time they came, and does no input or output of its own. Keys the BIOS
// function does not deliver (F11, F12, Ctrl+Up, ...) and sequences it does not
// know are swallowed, never typed.
class InputParser {
public:
    // A lone Escape becomes the Escape key once this long has passed without
    // the rest of a sequence.
    static constexpr uint64_t kEscapeTimeoutMicros = 25000;

    // Mouse positions are clamped to a screen of this many cells.
    explicit InputParser(int columns = 80, int rows = 25) : columns_(columns), rows_(rows) {}

    // The bytes that arrived at nowMicros. A sequence left pending from
    // earlier bytes is settled first if its time ran out.
    std::vector<InputEvent> Feed(std::string_view bytes, uint64_t nowMicros);
    // Settles a pending sequence whose time has run out: a lone Escape is the
    // key, anything else incomplete is dropped.
    std::vector<InputEvent> Expire(uint64_t nowMicros);
    // When Expire has something to settle; 0 when nothing is pending.
    uint64_t Deadline() const;

private:
    enum class State { Ground, Escape, Csi, Ss3, LinuxFunction, X10Mouse, Utf8 };

    void Byte(uint8_t byte, std::vector<InputEvent>& out);
    void Ground(uint8_t byte, std::vector<InputEvent>& out);
    void FinishCsi(uint8_t final, std::vector<InputEvent>& out);
    void FinishSs3(uint8_t final, std::vector<InputEvent>& out);
    // The key of a whole sequence, looked up among every form the parser knows.
    void EmitSequence(char introducer, std::string_view body, uint8_t final,
                      std::vector<InputEvent>& out);
    // The UTF-8 character in sequence_, once it is whole (or cannot be).
    void TakeUtf8(std::vector<InputEvent>& out);
    void Mouse(int code, int column, int row, bool release, std::vector<InputEvent>& out);
    void Reset() {
        state_ = State::Ground;
        sequence_.clear();
    }

    int columns_;
    int rows_;
    State state_ = State::Ground;
    std::string sequence_;  // bytes of the sequence after its introducer, or of a character
    uint64_t lastByteMicros_ = 0;
    uint16_t buttons_ = 0;
    MouseState lastMouse_{};
    bool mouseReported_ = false;
};

}  // namespace orvante
