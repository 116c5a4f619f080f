#pragma once
#include <cstdint>
#include <optional>

namespace orvante {

class Machine;

// A keystroke as BIOS keyboard function 00h delivers it: the character code
// (0 for an extended key) and the scan code.
struct Keystroke {
    uint8_t character = 0;
    uint8_t scan = 0;
    friend bool operator==(Keystroke, Keystroke) = default;
};

// INT 16h on the keyboard buffer in the BIOS data area (head at 1Ah, tail at
// 1Ch, slots from 1Eh), and the keyboard interrupt's side that stores keys.
class KeyboardBios {
public:
    explicit KeyboardBios(Machine& machine) : pc_(machine) {}

    // Function 01h: the waiting keystroke, left in the buffer.
    std::optional<Keystroke> Peek();
    // Function 00h: waits for a keystroke and removes it.
    Keystroke Read();
    // Functions 11h and 10h, the same for the enhanced keyboard: they also
    // deliver the keys only it has, which 01h and 00h take out of the
    // buffer unseen (EnhancedOnly).
    std::optional<Keystroke> PeekEnhanced();
    Keystroke ReadEnhanced();

    // Alt with the arrows, with , and . (Alt+< and Alt+>), F11, F12 and the
    // other codes from 85h on: keys that only the enhanced functions deliver.
    static bool EnhancedOnly(Keystroke key);

    // The keyboard interrupt: stores a keystroke at the tail. False when the
    // buffer is full or interrupts are held off; the host keeps the key then.
    bool Store(Keystroke key);
    bool Empty() const;

private:
    std::optional<Keystroke> Front() const;
    // The waiting keystroke, after the keys only the enhanced functions
    // deliver are taken away unless enhanced.
    std::optional<Keystroke> Waiting(bool enhanced);
    std::optional<Keystroke> PeekKey(bool enhanced);
    Keystroke ReadKey(bool enhanced);
    void RemoveFront();
    Machine& pc_;
};

}  // namespace orvante
