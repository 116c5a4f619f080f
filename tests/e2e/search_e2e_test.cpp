// The real program in tmux: the manual in the viewer, F3 and a word, the
// match highlighted, F3 and Enter for the next one, and a word that is not
// there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "manual_folder.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 76, kHeight = 18;

std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// Where a match is and how the window shows it.
struct Shown {
    int top = 1;         // the file line on the window's first row
    int row = 0;         // the window row of the match
    int column = 0;      // its window column
    int leftColumn = 1;  // the line position shown in window column 1
};

class SearchFlow : public testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
        copy_.emplace();
        folder_ = copy_->Root();
        manual_ = copy_->Lines();
        ASSERT_GT(manual_.size(), 40u);
    }

    // The occurrences of a word in the manual, in file order: line and
    // position from 1, without regard to case.
    std::vector<std::pair<int, int>> Occurrences(const std::string& word) const {
        std::vector<std::pair<int, int>> found;
        for (size_t k = 0; k < manual_.size(); ++k) {
            const std::string line = Upper(manual_[k]);
            for (size_t at = line.find(Upper(word)); at != std::string::npos;
                 at = line.find(Upper(word), at + 1)) {
                found.emplace_back(static_cast<int>(k) + 1, static_cast<int>(at) + 1);
            }
        }
        return found;
    }

    // How the viewer shows a match on line, position, from a window whose
    // first row is top: in place when it is inside, else on the second row
    // (the first for line 1, the window ending with the last line near the
    // end); sideways when it would end in the last column or beyond.
    Shown Placed(int top, int line, int position, int length) const {
        Shown s;
        const int lines = static_cast<int>(manual_.size());
        s.top = top;
        if (line < top || line > top + kHeight - 1) {
            s.top = std::max(1, line - 1);
            s.top = std::min(s.top, std::max(1, lines - kHeight + 1));
        }
        s.row = line - s.top + 1;
        s.column = position;
        if (s.column > kWidth - length) {
            s.leftColumn = std::max(1, position - kWidth / 2);
            s.column = position - s.leftColumn + 1;
        }
        return s;
    }

    static std::string WindowRow(const PaneCapture& c, int r) { return c.Text(3 + r, 3, kWidth); }
    static bool BlackOnWhite(const PaneCell& cell) {
        return cell.foreground == PaneColor::Index(ansi::Black) &&
               cell.background == PaneColor::Index(ansi::White);
    }
    // The window as the manual shows it from line top, with exactly the
    // cells of one match in black on white (none when length is 0).
    bool ShowsMatch(const PaneCapture& c, const Shown& s, int length) const {
        for (int r = 1; r <= kHeight; ++r) {
            const std::string& line = manual_[static_cast<size_t>(s.top + r - 2)];
            const std::string shown = static_cast<size_t>(s.leftColumn - 1) < line.size()
                                          ? line.substr(static_cast<size_t>(s.leftColumn - 1))
                                          : std::string();
            if (WindowRow(c, r) != Padded(shown, kWidth)) return false;
            for (int col = 1; col <= kWidth; ++col) {
                const bool inMatch =
                    length > 0 && r == s.row && col >= s.column && col < s.column + length;
                if (BlackOnWhite(c.At(3 + r, 2 + col)) != inMatch) return false;
            }
        }
        return true;
    }

    bool WaitForMatch(TmuxSession& session, const Shown& s, int length) {
        std::optional<PaneCapture> seen;
        const bool ok = session.WaitFor(
            [&](const PaneCapture& c) { return ShowsMatch(c, s, length); }, 10s, &seen);
        EXPECT_TRUE(ok) << "want top " << s.top << ", row " << s.row << ", column " << s.column
                        << "\n"
                        << (seen ? seen->Picture() : "");
        return ok;
    }

    std::optional<ManualFolder> copy_;
    std::filesystem::path folder_;
    std::vector<std::string> manual_;
};

TEST_F(SearchFlow, ManualSearchedForAWordThenTheNextThenAWordThatIsNotThere) {
    const std::string word = "search";
    const auto found = Occurrences(word);
    ASSERT_GE(found.size(), 3u);
    const int length = static_cast<int>(word.size());

    SessionOptions options;
    options.program = ORVANTE_BINARY;
    options.workingDirectory = folder_;
    TmuxSession session(options);
    ASSERT_TRUE(session.WaitForText("Please Wait", 10s));
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText("ORVANTE(c) MENU", 10s));
    session.SendKeys({"End", "Enter"});  // the manual
    ASSERT_TRUE(session.WaitForText("[F3-Search]", 10s));
    ASSERT_TRUE(WaitForMatch(session, Shown{}, 0));

    // F3 opens the dialog, with a blank field the first time.
    session.SendKeys({"F3"});
    std::optional<PaneCapture> seen;
    ASSERT_TRUE(session.WaitFor(
        [](const PaneCapture& c) { return c.Text(6, 11, 20) == " Enter Search Text: "; }, 10s,
        &seen))
        << (seen ? seen->Picture() : "");
    EXPECT_EQ(seen->Text(6, 32, 37), std::string(37, ' '));
    EXPECT_TRUE(BlackOnWhite(seen->At(6, 40)));

    // A word in lower case finds its first occurrence from the top.
    session.SendBytes(word);
    session.SendKeys({"Enter"});
    Shown first = Placed(1, found[0].first, found[0].second, length);
    ASSERT_TRUE(WaitForMatch(session, first, length));

    // F3 offers the word, in upper case; Enter goes on to the next one.
    session.SendKeys({"F3"});
    ASSERT_TRUE(session.WaitFor(
        [&](const PaneCapture& c) { return c.Text(6, 32, 37) == Padded(Upper(word), 37); }, 10s,
        &seen))
        << (seen ? seen->Picture() : "");
    session.SendKeys({"Enter"});
    const Shown second = Placed(first.top, found[1].first, found[1].second, length);
    ASSERT_TRUE(WaitForMatch(session, second, length));

    // A word that is nowhere: the box, the window unmoved behind it, and any
    // key takes it down.
    session.SendKeys({"F3", "M-c"});
    session.SendBytes("zqxjvkw");
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitFor(
        [](const PaneCapture& c) { return c.Text(5, 32, 16) == "Match not found!"; }, 30s, &seen))
        << (seen ? seen->Picture() : "");
    EXPECT_TRUE(BlackOnWhite(seen->At(5, 32)));
    EXPECT_EQ(seen->At(4, 30).text, "\u2554");
    for (int r = 5; r <= kHeight; ++r) {
        EXPECT_EQ(WindowRow(*seen, r),
                  Padded(manual_[static_cast<size_t>(second.top + r - 2)], kWidth))
            << r;
    }
    // The key was the next key after the last match: its highlight is gone.
    session.SendKeys({"x"});
    ASSERT_TRUE(WaitForMatch(session, second, 0));

    // Back to the menu and out.
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitFor(
        [](const PaneCapture& c) {
            return c.Contains("ORVANTE(c) MENU") && !c.Contains("[F3-Search]");
        },
        10s, &seen))
        << (seen ? seen->Picture() : "");
    session.SendKeys({"Home", "Down", "Down", "Down", "Enter"});
    EXPECT_EQ(session.WaitForExit(15s), 0);
}

// Letters the code page lacks, typed on the terminal: each goes into the
// box as the placeholder the window shows for it, and the word is found.
TEST_F(SearchFlow, ALetterTheCodePageLacksIsTypedAsThePlaceholderAndFound) {
    HostTempFolder docs;
    std::string text;
    for (int k = 1; k <= 30; ++k)
        text += k == 25 ? "soubor vytvo\xC5\x99"
                          "en dnes\r\n"
                        : "radek " + std::to_string(k) + "\r\n";
    docs.Write("ZPRAVA.TXT", text);
    SessionOptions options;
    options.program = ORVANTE_BINARY;
    options.arguments = {"ZPRAVA.TXT"};
    options.workingDirectory = docs.Root();
    TmuxSession session(options);
    ASSERT_TRUE(session.WaitForText("[F3-Search]", 10s));

    session.SendKeys({"F3"});
    ASSERT_TRUE(session.WaitForText(" Enter Search Text: ", 10s));
    session.SendBytes(
        "vytvo\xC5\x99"
        "en");
    const std::string placeholder = "\u25A0";
    std::optional<PaneCapture> seen;
    ASSERT_TRUE(session.WaitFor(
        [&](const PaneCapture& c) { return c.Text(6, 32, 8) == "vytvo" + placeholder + "en"; }, 10s,
        &seen))
        << (seen ? seen->Picture() : "");

    // Line 25 of 30: the last window, from line 13; the word from column 8.
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitFor(
        [](const PaneCapture& c) {
            return c.Text(4, 3, 7) == "radek 1" && BlackOnWhite(c.At(16, 10));
        },
        10s, &seen))
        << (seen ? seen->Picture() : "");
    EXPECT_EQ(seen->Text(16, 3, 20), "soubor vytvo" + placeholder + "en dnes");
    for (int column = 9; column <= 18; ++column)
        EXPECT_EQ(BlackOnWhite(seen->At(16, column)), column >= 10 && column <= 17) << column;

    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForText("ORVANTE(c) MENU", 10s));
    session.SendKeys({"Home", "Down", "Down", "Down", "Enter"});
    EXPECT_EQ(session.WaitForExit(15s), 0);
}

}  // namespace
}  // namespace orvante::e2e
