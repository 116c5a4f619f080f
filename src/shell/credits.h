#pragma once
#include <string_view>

namespace orvante {

// The maker's credit lines. The exit screen centres its line by its length,
// and the boxes they sit in are drawn for these widths, so the lengths are
// fixed.

// In the splash box: a blank, the maker's name, "(c)".
inline constexpr std::string_view SplashCreditLine = " ORVANTE Project Group(c)";
// On the exit screen: name, address and telephone, two blanks at each end.
inline constexpr std::string_view ExitCreditLine =
    "  ORVANTE Project Group, 42 Loom Road, Fairhaven ME 04999, (555) 010-4242  ";
// The title of the main menu's credit box: two blanks, the maker's name,
// "(c)", a blank and two two-digit years joined by a comma.
inline constexpr std::string_view MenuCreditLine = "  ORVANTE Project Group(c) 91,94";

static_assert(SplashCreditLine.size() == 25);
static_assert(ExitCreditLine.size() == 75);
static_assert(MenuCreditLine.size() == 32);

}  // namespace orvante
