/*
 * Checks through one table how ProfileOf turns a terminal name and a colour hint into mouse
 * support and colour depth, two answers that do not depend on each other: "dumb" with "truecolor"
 * has no mouse but full colour.
 */
#include "terminal/terminal_profile.h"

#include <gtest/gtest.h>

namespace orvante {
namespace {

TEST(TerminalProfileTest, MouseAndColoursFromTheEnvironment) {
    struct Case {
        const char* term;
        const char* colorterm;
        bool mouse;
        ColorDepth depth;
    };
    // A null pointer stands for an unset variable. "linux-16color" counts as the console but
    // "linuxish" does not, so a bare prefix match on "linux" would fail here.
    const Case cases[] = {
        {"xterm-256color", nullptr, true, ColorDepth::Ansi16},
        {"tmux-256color", "truecolor", true, ColorDepth::TrueColor},
        {"screen", "24bit", true, ColorDepth::TrueColor},
        {"rxvt-unicode", "yes", true, ColorDepth::Ansi16},
        {"linux", nullptr, false, ColorDepth::Ansi16},
        {"linux-16color", nullptr, false, ColorDepth::Ansi16},
        {"vt100", nullptr, false, ColorDepth::Ansi16},
        {"dumb", "truecolor", false, ColorDepth::TrueColor},
        {"", nullptr, false, ColorDepth::Ansi16},
        {nullptr, nullptr, false, ColorDepth::Ansi16},
        {"linuxish", nullptr, true, ColorDepth::Ansi16},
    };
    for (const auto& c : cases) {
        const TerminalProfile profile = ProfileOf(c.term, c.colorterm);
        EXPECT_EQ(profile.mouse, c.mouse) << (c.term ? c.term : "(unset)");
        EXPECT_EQ(profile.depth, c.depth) << (c.term ? c.term : "(unset)");
    }
}

}  // namespace
}  // namespace orvante
