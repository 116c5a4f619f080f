/*
 * Keeps the keyboard queue as a ring of two-byte words inside the BIOS data area, reading head,
 * tail and bounds from there on each call. Store moves only the tail, RemoveFront only the head.
 * The four public reads go through PeekKey or ReadKey, which poll the host when the buffer is
 * empty.
 */
#include "platform/keyboard_bios.h"

#include "platform/machine.h"

namespace orvante {

std::optional<Keystroke> KeyboardBios::Front() const {
    auto& bda = pc_.Bda();
    const uint16_t head = bda.Read16(BiosDataArea::kKeyboardHead);
    if (head == bda.Read16(BiosDataArea::kKeyboardTail)) return std::nullopt;
    const uint16_t word = bda.Read16(head);
    // Low byte first: a word of 3B00h gives character 0 and scan 3Bh.
    return Keystroke{static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
}

bool KeyboardBios::Empty() const {
    return !Front().has_value();
}

bool KeyboardBios::EnhancedOnly(Keystroke key) {
    constexpr uint8_t kAltComma = 0x33, kAltPeriod = 0x34, kFirstEnhanced = 0x85;
    // The character test spares the plain comma: scan 33h with character 2Ch is false, with
    // character 0 true.
    return key.character == 0 &&
           (key.scan == kAltComma || key.scan == kAltPeriod || key.scan >= kFirstEnhanced);
}

void KeyboardBios::RemoveFront() {
    auto& bda = pc_.Bda();
    uint16_t head = static_cast<uint16_t>(bda.Read16(BiosDataArea::kKeyboardHead) + 2);
    if (head >= bda.Read16(BiosDataArea::kKeyboardBufferEndWord)) {
        head = bda.Read16(BiosDataArea::kKeyboardBufferStartWord);
    }
    bda.Write16(BiosDataArea::kKeyboardHead, head);
}

std::optional<Keystroke> KeyboardBios::Waiting(bool enhanced) {
    auto key = Front();
    // Several such keys may be queued in a row; even a plain peek therefore moves the head.
    while (key && !enhanced && EnhancedOnly(*key)) {
        RemoveFront();
        key = Front();
    }
    return key;
}

std::optional<Keystroke> KeyboardBios::PeekKey(bool enhanced) {
    // A key already waiting answers at once; only an empty buffer asks the
    // host for more (and lets it sleep when the program asks in a loop).
    if (auto key = Waiting(enhanced)) return key;
    pc_.PollHost();
    return Waiting(enhanced);
}

Keystroke KeyboardBios::ReadKey(bool enhanced) {
    for (;;) {
        // A buffer holding only enhanced keys skips this poll; Waiting drains it, and the next
        // pass polls.
        if (Empty()) pc_.PollHost();
        if (auto key = Waiting(enhanced)) {
            RemoveFront();
            return *key;
        }
    }
}

std::optional<Keystroke> KeyboardBios::Peek() {
    return PeekKey(false);
}

Keystroke KeyboardBios::Read() {
    return ReadKey(false);
}

std::optional<Keystroke> KeyboardBios::PeekEnhanced() {
    return PeekKey(true);
}

Keystroke KeyboardBios::ReadEnhanced() {
    return ReadKey(true);
}

bool KeyboardBios::Store(Keystroke key) {
    if (!pc_.Ports().InterruptsEnabled()) return false;
    auto& bda = pc_.Bda();
    const uint16_t tail = bda.Read16(BiosDataArea::kKeyboardTail);
    uint16_t next = static_cast<uint16_t>(tail + 2);
    if (next >= bda.Read16(BiosDataArea::kKeyboardBufferEndWord)) {
        next = bda.Read16(BiosDataArea::kKeyboardBufferStartWord);
    }
    // One slot stays unused, since a tail that caught up with the head would read as empty in
    // Front.
    if (next == bda.Read16(BiosDataArea::kKeyboardHead)) return false;  // full
    bda.Write16(tail, static_cast<uint16_t>(key.scan << 8 | key.character));
    bda.Write16(BiosDataArea::kKeyboardTail, next);
    return true;
}

}  // namespace orvante
