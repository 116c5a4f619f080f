/*
 * Judges a terminal only by the strings passed in, taking null as empty, since a string_view must
 * not be built from null.
 */
#include "terminal/terminal_profile.h"

#include <string_view>

namespace orvante {

namespace {

// A name or one of its variants ("linux-16color", "vt100-am").
bool IsKind(std::string_view term, std::string_view kind) {
    // The longer size keeps the index in range, and the dash stops "vt1000" from passing as
    // "vt100".
    return term == kind || (term.size() > kind.size() && term.substr(0, kind.size()) == kind &&
                            term[kind.size()] == '-');
}

}  // namespace

TerminalProfile ProfileOf(const char* term, const char* colorterm) {
    TerminalProfile profile;
    const std::string_view name = term ? term : "";
    profile.mouse =
        !(name.empty() || IsKind(name, "linux") || IsKind(name, "vt100") || IsKind(name, "dumb"));
    const std::string_view colors = colorterm ? colorterm : "";
    // Matched exactly, case included; anything else keeps the Ansi16 default.
    if (colors == "truecolor" || colors == "24bit") profile.depth = ColorDepth::TrueColor;
    return profile;
}

bool CanAddressTheCursor(const char* term) {
    const std::string_view name = term ? term : "";
    return !(name.empty() || IsKind(name, "dumb"));
}

}  // namespace orvante
