// The real program in tmux, started on a file: / and a regular expression,
// the match highlighted where the window brought it, n and N, ? with Up
// recalling the pattern, a pattern that does not compile, and q.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "headless/host_temp_folder.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 76, kHeight = 18;

// "Line k" on 200 lines, but for two that hold a code and one long line
// whose code lies past the window's right edge.
std::string TextWithCodes() {
    std::string text;
    for (int k = 1; k <= 200; ++k) {
        std::string line = "Line " + std::to_string(k);
        if (k == 60) line = "an error: code 4711 in alpha";
        if (k == 110) line = std::string(100, '-') + " code 42 far right";
        if (k == 150) line = "later, code 815 in beta";
        text += line + "\n";
    }
    return text;
}

bool BlackOnWhite(const PaneCell& cell) {
    return cell.foreground == PaneColor::Index(ansi::Black) &&
           cell.background == PaneColor::Index(ansi::White);
}

// Whether the window shows line top on its first row and exactly the cells
// from column to column + length - 1 of row in black on white.
bool Shows(const PaneCapture& c, int top, int row, int column, int length) {
    if (c.Text(4, 3, 5 + static_cast<int>(std::to_string(top).size())) !=
        "Line " + std::to_string(top))
        return false;
    for (int r = 1; r <= kHeight; ++r) {
        for (int col = 1; col <= kWidth; ++col) {
            const bool inMatch = r == row && col >= column && col < column + length;
            if (BlackOnWhite(c.At(3 + r, 2 + col)) != inMatch) return false;
        }
    }
    return true;
}

TEST(PatternSearchE2e, SlashNShiftNQuestionMarkABadPatternAndQ) {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    HostTempFolder folder;
    {
        std::ofstream out(folder.Root() / "codes.txt", std::ios::binary);
        out << TextWithCodes();
    }
    SessionOptions options;
    options.program = ORVANTE_BINARY;
    options.arguments = {"codes.txt"};
    options.workingDirectory = folder.Root();
    TmuxSession session(options);
    std::optional<PaneCapture> seen;
    const auto waitFor = [&](int top, int row, int column, int length) {
        const bool ok = session.WaitFor(
            [&](const PaneCapture& c) { return Shows(c, top, row, column, length); }, 10s, &seen);
        EXPECT_TRUE(ok) << "want top " << top << ", row " << row << ", column " << column << "\n"
                        << (seen ? seen->Picture() : "");
        return ok;
    };
    ASSERT_TRUE(waitFor(1, 0, 0, 0));

    // The dialog, with its own title and an empty field.
    session.SendKeys({"/"});
    ASSERT_TRUE(session.WaitFor(
        [](const PaneCapture& c) { return c.Text(6, 11, 20) == " Regular Expression:"; }, 10s,
        &seen))
        << (seen ? seen->Picture() : "");
    EXPECT_EQ(seen->Text(4, 32, 16), " Search Forward ");
    EXPECT_EQ(seen->Text(6, 32, 37), std::string(37, ' '));
    session.SendBytes("code [0-9]+");
    session.SendKeys({"Enter"});
    // Line 60 on row 2, "code 4711" highlighted.
    ASSERT_TRUE(waitFor(59, 2, 11, 9));
    // n: the code past the right edge, the window scrolled to show it.
    session.SendKeys({"n"});
    ASSERT_TRUE(session.WaitFor(
        [](const PaneCapture& c) { return c.Text(5, 39, 12) == "- code 42 fa"; }, 10s, &seen))
        << (seen ? seen->Picture() : "");
    EXPECT_TRUE(BlackOnWhite(seen->At(5, 2 + 39)));
    EXPECT_TRUE(BlackOnWhite(seen->At(5, 2 + 45)));
    EXPECT_FALSE(BlackOnWhite(seen->At(5, 2 + 46)));
    // n again, then N back.
    session.SendKeys({"n"});
    ASSERT_TRUE(waitFor(149, 2, 8, 8));
    session.SendKeys({"N"});
    ASSERT_TRUE(session.WaitFor(
        [](const PaneCapture& c) { return c.Text(5, 39, 12) == "- code 42 fa"; }, 10s, &seen))
        << (seen ? seen->Picture() : "");
    // ? with Up: backward from the line above the top one, 108, to line 60.
    session.SendKeys({"?", "Up", "Enter"});
    ASSERT_TRUE(waitFor(59, 2, 11, 9));

    // A pattern that does not compile: the library's words, nothing searched.
    session.SendKeys({"/"});
    session.SendBytes("code (");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText("missing closing parenthesis", 10s))
        << session.Capture().Picture();
    session.SendKeys({"x"});
    ASSERT_TRUE(waitFor(59, 0, 0, 0));

    session.SendKeys({"q"});
    EXPECT_EQ(session.WaitForExit(10s), 0);
}

// +/PATTERN opens at the first match, highlighted; -I ignores the case a
// capital would make count, without it the capital counts.
TEST(PatternSearchE2e, PlusSlashOpensAtTheFirstMatchAndDashCapitalIIgnoresCase) {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    HostTempFolder folder;
    {
        std::ofstream out(folder.Root() / "codes.txt", std::ios::binary);
        out << TextWithCodes();
    }
    for (const bool ignoreCase : {true, false}) {
        SCOPED_TRACE(ignoreCase ? "-I" : "without -I");
        SessionOptions options;
        options.program = ORVANTE_BINARY;
        options.arguments = {"+/CODE [0-9]{3} ", "codes.txt"};
        if (ignoreCase) options.arguments.insert(options.arguments.begin(), "-I");
        options.workingDirectory = folder.Root();
        TmuxSession session(options);
        std::optional<PaneCapture> seen;
        if (ignoreCase) {
            // "code 815 " on line 150.
            EXPECT_TRUE(session.WaitFor([](const PaneCapture& c) { return Shows(c, 149, 2, 8, 9); },
                                        10s, &seen))
                << (seen ? seen->Picture() : "");
        } else {
            EXPECT_TRUE(session.WaitForText("Match not found!", 10s))
                << session.Capture().Picture();
            session.SendKeys({"x"});
            EXPECT_TRUE(session.WaitFor([](const PaneCapture& c) { return Shows(c, 1, 0, 0, 0); },
                                        10s, &seen))
                << (seen ? seen->Picture() : "");
        }
        session.SendKeys({"q"});
        EXPECT_EQ(session.WaitForExit(10s), 0);
    }
}

}  // namespace
}  // namespace orvante::e2e
