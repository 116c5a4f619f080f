#pragma once
// The keys the shell's tests press, as BIOS keyboard function 00h gives them
// (character code, scan code), and a name as the file list holds it.
#include <string>

#include "platform/keyboard_bios.h"

namespace orvante::shell_test {

namespace keys {
constexpr Keystroke kEnter{13, 28};
constexpr Keystroke kEscape{27, 1};
constexpr Keystroke kSpace{' ', 57};
constexpr Keystroke kF1{0, 59};
constexpr Keystroke kUp{0, 72};
constexpr Keystroke kEnd{0, 79};
constexpr Keystroke kRight{0, 77};
constexpr Keystroke kDown{0, 80};
}  // namespace keys

// The file list's names are 12 characters, blank padded.
inline std::string ListName(std::string name) {
    name.resize(12, ' ');
    return name;
}

}  // namespace orvante::shell_test
