#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/host.h"
#include "platform/keyboard_bios.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"

namespace orvante {

// Thrown when the program waits for input that the script will never give.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted()
        : std::runtime_error("the program waits for input the script does not give") {}
};

// A host for tests and benchmarks. It plays a script of keystrokes and mouse
// reports on a virtual clock that moves only while the program waits: a pause
// passes at once unless an event comes first. Untimed events arrive one at a
// time, each at the program's next wait, as a user types.
class HeadlessHost : public Host {
public:
    // An event for the program's next wait.
    void Key(uint8_t character, uint8_t scan) {
        script_.push_back({std::nullopt, Keystroke{character, scan}, {}});
    }
    void Key(Keystroke key) { Key(key.character, key.scan); }
    void Mouse(MouseState state) { script_.push_back({std::nullopt, std::nullopt, state}); }
    // The display (the terminal) takes a new size at the program's next wait.
    void Resize(int columns, int rows) {
        script_.push_back({std::nullopt, std::nullopt, {}, DisplayCells{columns, rows}});
    }
    // The display's size from now on.
    void SetDisplaySize(int columns, int rows) { display_ = {columns, rows}; }
    // An event at a time on the virtual clock, in microseconds.
    void KeyAt(uint64_t micros, Keystroke key) { script_.push_back({micros, key, {}}); }
    void MouseAt(uint64_t micros, MouseState state) {
        script_.push_back({micros, std::nullopt, state});
    }
    // Something the world does at a time on the virtual clock, while the
    // program waits: a file written beside it, the screen looked at.
    void ActionAt(uint64_t micros, std::function<void()> action) {
        script_.push_back({micros, std::nullopt, {}, std::nullopt, std::move(action)});
    }
    // Mouse reports for a cell (row and column from 1), in mouse units.
    static MouseState MouseAtCell(uint16_t buttons, int row, int column) {
        return {buttons, static_cast<uint16_t>((column - 1) * MouseDriver::kUnitsPerCell),
                static_cast<uint16_t>((row - 1) * MouseDriver::kUnitsPerCell)};
    }

    bool ScriptDone() const { return script_.empty(); }
    void Advance(uint64_t micros) { now_ += micros; }
    uint64_t Beeps() const { return beeps_; }
    uint64_t IdleCalls() const { return idleCalls_; }

    uint64_t NowMicros() override { return now_; }
    void Poll(Machine& machine) override;
    void Idle(Machine& machine, uint64_t untilMicros) override;
    DisplayCells DisplaySize() override { return display_; }
    void Beep() override { ++beeps_; }
    void RepaintDisplay() override { ++repaints_; }
    uint64_t Repaints() const { return repaints_; }
    void FlushTypeahead(Machine& machine) override;

private:
    struct Event {
        std::optional<uint64_t> at;
        std::optional<Keystroke> key;
        MouseState mouse;
        std::optional<DisplayCells> display = {};
        std::function<void()> action = {};
    };
    // Hands over the events that are due; returns whether any was.
    bool Deliver(Machine& machine, bool waiting);

    std::deque<Event> script_;
    std::optional<Keystroke> heldKey_;  // waits for room in the keyboard buffer
    DisplayCells display_;
    uint64_t now_ = 0;
    uint64_t idleSince_ = 0;
    uint64_t beeps_ = 0;
    uint64_t repaints_ = 0;
    uint64_t idleCalls_ = 0;
};

// A machine with a headless host, for tests: the machine of the given
// configuration, run by its own host.
struct HeadlessPc {
    explicit HeadlessPc(MachineConfig config = {}) : machine(config, host) {}
    HeadlessHost host;
    Machine machine;
};

}  // namespace orvante
