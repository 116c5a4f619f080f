#pragma once
#include <cstdint>
#include <deque>

namespace orvante {

class Machine;

struct MouseState {
    uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    uint16_t x = 0;        // horizontal position in mouse units
    uint16_t y = 0;        // vertical position in mouse units
    friend bool operator==(MouseState, MouseState) = default;
};

// The resident mouse driver behind INT 33h. The host reports what the mouse
// does as a queue of states; each status read takes at most one of them, so a
// press and release that arrive together are both seen by a polling program.
class MouseDriver {
public:
    static constexpr uint16_t kUnitsPerCell = 8;

    MouseDriver(Machine& machine, bool installed) : pc_(machine), installed_(installed) {}

    bool Installed() const { return installed_; }

    uint16_t Reset();        // function 0: FFFFh when installed; cursor hidden
    void ShowCursor();       // function 1
    void HideCursor();       // function 2
    MouseState GetStatus();  // function 3

    // The host's side.
    void Report(MouseState state) { pending_.push_back(state); }
    bool CursorVisible() const { return installed_ && visibility_ == 0; }
    int Visibility() const { return visibility_; }
    const MouseState& Current() const { return current_; }

private:
    Machine& pc_;
    bool installed_;
    int visibility_ = -1;
    MouseState current_{};
    std::deque<MouseState> pending_;
};

}  // namespace orvante
