#pragma once
// The keys the shell's tests press, as BIOS keyboard function 00h gives them
// (character code, scan code), and a name as the file list holds it.
#include <string>

#include "platform/keyboard_bios.h"
#include "platform/scan_codes.h"

namespace orvante::shell_test {

namespace keys {
constexpr Keystroke kEnter{13, scan::kEnter};
constexpr Keystroke kEscape{27, scan::kEscape};
constexpr Keystroke kSpace{' ', scan::kSpace};
constexpr Keystroke kF1{0, scan::kF1};
constexpr Keystroke kUp{0, scan::kUp};
constexpr Keystroke kEnd{0, scan::kEnd};
constexpr Keystroke kRight{0, scan::kRight};
constexpr Keystroke kDown{0, scan::kDown};
}  // namespace keys

// The file list's names are 12 characters, blank padded.
inline std::string ListName(std::string name) {
    name.resize(12, ' ');
    return name;
}

}  // namespace orvante::shell_test
