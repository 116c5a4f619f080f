#pragma once
#include <cstdint>

// The scan codes BIOS keyboard function 00h gives in a keystroke's high byte
// on the US keyboard. An ordinary key gives its own key's code beside its
// character; an extended key (character code 0) gives a code that names the
// key and its shift state together.
namespace orvante::scan {

// Ordinary keys.
constexpr uint8_t kEscape = 0x01;
constexpr uint8_t kBackspace = 0x0E;
constexpr uint8_t kTab = 0x0F;  // Shift+Tab gives it as an extended key
constexpr uint8_t kEnter = 0x1C;
constexpr uint8_t kSpace = 0x39;

// Letter keys: the key's code whatever shift state is held; with Alt it
// comes as an extended key.
constexpr uint8_t kLetterA = 0x1E;
constexpr uint8_t kLetterC = 0x2E;
constexpr uint8_t kLetterR = 0x13;
constexpr uint8_t kLetterX = 0x2D;
constexpr uint8_t kAltC = kLetterC;
constexpr uint8_t kAltR = kLetterR;
constexpr uint8_t kAltX = kLetterX;

// Function keys: F1 to F10 plain, with Shift, Ctrl and Alt, in runs of ten;
// F11 and F12 come only from the enhanced keyboard.
constexpr uint8_t kF1 = 0x3B;
constexpr uint8_t kF3 = 0x3D;
constexpr uint8_t kF10 = 0x44;
constexpr uint8_t kShiftF1 = 0x54;
constexpr uint8_t kCtrlF1 = 0x5E;
constexpr uint8_t kAltF1 = 0x68;
constexpr uint8_t kAltF10 = 0x71;
constexpr uint8_t kF11 = 0x85;
constexpr uint8_t kF12 = 0x86;
constexpr uint8_t kShiftF11 = 0x87;
constexpr uint8_t kAltF12 = 0x8C;

// The cursor keys, plain (and with Shift), then with Ctrl.
constexpr uint8_t kHome = 0x47;
constexpr uint8_t kUp = 0x48;
constexpr uint8_t kPgUp = 0x49;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F;
constexpr uint8_t kDown = 0x50;
constexpr uint8_t kPgDn = 0x51;
constexpr uint8_t kInsert = 0x52;
constexpr uint8_t kDelete = 0x53;
constexpr uint8_t kCtrlLeft = 0x73;
constexpr uint8_t kCtrlRight = 0x74;
constexpr uint8_t kCtrlEnd = 0x75;
constexpr uint8_t kCtrlPgDn = 0x76;
constexpr uint8_t kCtrlHome = 0x77;
constexpr uint8_t kCtrlPgUp = 0x84;

// Keys of the enhanced keyboard that only its functions (10h, 11h) give.
constexpr uint8_t kAltComma = 0x33;   // Alt+, and Alt+<
constexpr uint8_t kAltPeriod = 0x34;  // Alt+. and Alt+>
constexpr uint8_t kAltLeft = 0x9B;
constexpr uint8_t kAltRight = 0x9D;

}  // namespace orvante::scan
