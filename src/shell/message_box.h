#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dosfile/toolkit_error.h"

namespace orvante {

class Machine;

// A full-screen message in the style of the file-not-found screen: the
// screen cleared in the colours in effect, the press-any-key button with its
// shadow, the stars, a red-framed cyan box (rows 6 to 16, columns 23 to 62)
// with the title on row 7 and a second double line on row 15, and up to five
// lines of black-on-cyan text on rows 9 to 13 from column 24 (each at most
// 38 characters). Waits for any key and discards it; the colours are left
// at black on cyan.
void ShowMessageBox(Machine& pc, std::string_view title, std::span<const std::string_view> lines);

// The reason a toolkit error code stands for, in plain words ("Access
// denied", "Out of string space", ...), for the message boxes.
std::string DosErrorReason(ToolkitError code);

}  // namespace orvante
