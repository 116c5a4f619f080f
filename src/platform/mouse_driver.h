#pragma once
#include <cstdint>
#include <deque>
#include <optional>

namespace orvante {

class Machine;

struct MouseState {
    uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    uint16_t x = 0;        // horizontal position in mouse units
    uint16_t y = 0;        // vertical position in mouse units
    friend bool operator==(MouseState, MouseState) = default;
};

// The resident mouse driver behind INT 33h. Its status is the mouse as it is
// now, plus what came while the program was reading it: those reports wait in
// a queue and each status read takes one, so a press and release that arrive
// together are both seen by a polling program. What the mouse does while the
// program reads no mouse (for a couple of timer ticks) only moves the state
// on: a click made then is never replayed later.
class MouseDriver {
public:
    static constexpr uint16_t kUnitsPerCell = 8;
    static constexpr uint16_t kVirtualWidth = 640;
    // How long after its last status read the program still counts as
    // reading the mouse: two timer ticks and a little.
    static constexpr uint64_t kReadingMicros = 110000;

    MouseDriver(Machine& machine, bool installed) : pc_(machine), installed_(installed) {}

    bool Installed() const { return installed_; }

    // The virtual screen the driver's positions lie on, in the current text
    // mode: 640 units wide up to 80 columns (8 or 16 a column), 8 units a
    // column in the wider modes; 8 units a row.
    uint16_t VirtualWidth() const;
    uint16_t VirtualHeight() const;

    uint16_t Reset();        // function 0: FFFFh when installed; cursor hidden, centred
    void ShowCursor();       // function 1
    void HideCursor();       // function 2
    MouseState GetStatus();  // function 3

    // The host's side: a new state of the mouse, kept on the virtual screen.
    void Report(MouseState state);
    bool CursorVisible() const { return installed_ && visibility_ == 0; }
    int Visibility() const { return visibility_; }
    // Where the mouse is now, as the host last reported it; nothing until
    // the first report, so the cursor is not drawn where the pointer is not.
    const std::optional<MouseState>& Pointer() const { return pointer_; }
    // How often the program read the status: tests see through it whether
    // the mouse was read at all.
    uint64_t StatusReads() const { return statusReads_; }

private:
    bool ReadingNow() const;
    void Fold();

    Machine& pc_;
    bool installed_;
    int visibility_ = -1;
    MouseState current_{};  // the state a read gives when nothing waits
    std::deque<MouseState> pending_;
    std::optional<MouseState> pointer_;
    std::optional<uint64_t> lastReadMicros_;
    bool reading_ = false;  // inside a status read
    uint64_t statusReads_ = 0;
};

}  // namespace orvante
