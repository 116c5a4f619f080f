#pragma once
// The first steps that many flows take through the real program, each
// waiting for the screen it leads to: from the splash to the menu, and
// "Select File Name" on a folder's only file. In tmux, and on a
// pseudo-terminal of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "pty_session.h"
#include "tmux_session.h"

namespace orvante::e2e {

// --- in tmux

// Any key ends the splash.
inline void FromSplashToMenu(TmuxSession& session) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(session.WaitForText("Please Wait", 15s)) << session.Capture().Picture();
    session.SendKeys({"x"});
    ASSERT_TRUE(session.WaitForText("ORVANTE(c) MENU", 5s));
}

// From the menu: "Select File Name", the offered folder, its one name, and
// back at the menu.
inline void SelectTheOnlyFile(TmuxSession& session) {
    using namespace std::chrono_literals;
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText("[Enter To Accept Default]", 5s))
        << session.Capture().Picture();
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText("1 file(s) found", 5s)) << session.Capture().Picture();
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText("ORVANTE(c) MENU", 5s));
}

// --- on a pseudo-terminal

// The program, started in the folder.
inline PtyOptions ProgramIn(const std::filesystem::path& folder) {
    PtyOptions options;
    options.program = ORVANTE_BINARY;
    options.workingDirectory = folder;
    return options;
}

inline void FromSplashToMenu(PtySession& session) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(session.WaitForText("Please Wait", 10s)) << session.Picture();
    session.Type("x");
    ASSERT_TRUE(session.WaitForText("ORVANTE(c) MENU", 5s)) << session.Picture();
}

inline void SelectTheOnlyFile(PtySession& session) {
    using namespace std::chrono_literals;
    session.Type("\r");
    ASSERT_TRUE(session.WaitForText("[Enter To Accept Default]", 5s)) << session.Picture();
    session.Type("\r");
    ASSERT_TRUE(session.WaitForText("1 file(s) found", 5s)) << session.Picture();
    session.Type("\r");
    ASSERT_TRUE(session.WaitForText("ORVANTE(c) MENU", 5s)) << session.Picture();
}

}  // namespace orvante::e2e
