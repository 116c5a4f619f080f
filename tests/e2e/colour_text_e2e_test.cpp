// Coloured text and a man page's overstrike through the real program in
// tmux: the cells the terminal shows (capture-pane -e), and a plain file
// shown as it always was.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "headless/host_temp_folder.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

// The viewer's window in the 80 x 25 screen: text row r is pane row 3 + r,
// from column 3.
constexpr int kFirstColumn = 3;
int PaneRow(int r) {
    return 3 + r;
}

struct Colours {
    PaneColor foreground, background;
};
// The window's own yellow on blue, and the PC's colours as the terminal
// shows them (red and blue in ANSI order, the bright ones from 8 on).
const Colours kWindow{PaneColor::Index(11), PaneColor::Index(ansi::Blue)};

class ColourTextE2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    }

    // The program on the file in the 80 x 25 screen, once its first line shows.
    PaneCapture View(const std::string& name, const std::string& bytes,
                     const std::string& firstShown) {
        folder.Write(name, bytes);
        SessionOptions options;
        options.program = ORVANTE_BINARY;
        options.arguments = {"--classic", name};
        options.workingDirectory = folder.Root();
        session.emplace(options);
        std::optional<PaneCapture> shown;
        const bool ready = session->WaitFor(
            [&](const PaneCapture& c) {
                return c.Text(PaneRow(1), kFirstColumn, static_cast<int>(firstShown.size())) ==
                       firstShown;
            },
            10s, &shown);
        EXPECT_TRUE(ready) << (shown ? shown->Picture() : "");
        return *shown;
    }

    // The program started by a shell command ($0 is the program), once the
    // pane shows the text.
    PaneCapture Through(const std::string& command, const std::string& shown) {
        SessionOptions options;
        options.program = "/bin/sh";
        options.arguments = {"-c", command, ORVANTE_BINARY};
        options.workingDirectory = folder.Root();
        session.emplace(options);
        std::optional<PaneCapture> seen;
        const bool ready =
            session->WaitFor([&](const PaneCapture& c) { return c.Contains(shown); }, 10s, &seen);
        EXPECT_TRUE(ready) << (seen ? seen->Picture() : "");
        return *seen;
    }

    // The first text row that begins with text; 0 for none.
    static int RowOf(const PaneCapture& pane, const std::string& text) {
        for (int r = 1; r <= 18; ++r)
            if (pane.Text(PaneRow(r), kFirstColumn, static_cast<int>(text.size())) == text)
                return r;
        return 0;
    }

    static bool Installed(const std::string& program) {
        return RunProcess({"/bin/sh", "-c", "command -v " + program}).status == 0;
    }

    // The cells of text row r from column c on, each in the colours given.
    static void ExpectCells(const PaneCapture& pane, int r, int c, const std::string& text,
                            Colours colours) {
        for (size_t k = 0; k < text.size(); ++k) {
            const PaneCell& cell = pane.At(PaneRow(r), kFirstColumn + c - 1 + static_cast<int>(k));
            SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c + k));
            EXPECT_EQ(cell.text, std::string(1, text[k]));
            EXPECT_EQ(cell.foreground, colours.foreground);
            EXPECT_EQ(cell.background, colours.background);
        }
    }

    HostTempFolder folder;
    std::optional<TmuxSession> session;
};

TEST_F(ColourTextE2e, AColouredFileShowsItsColoursAndNoneOfItsSequences) {
    const std::string file =
        "\x1b[31mred\x1b[0m \x1b[1;32mbright green\x1b[0m plain\n"
        "\x1b[44;97mwhite on blue\x1b[K\x1b[0m \x1b]8;;http://x.example/\x1b\\link\x1b]8;;\x1b\\\n"
        "\x1b[38;5;196m256\x1b[0m \x1b[38;2;0;205;0m24-bit\x1b[0m\tafter a tab\n";
    const PaneCapture pane = View("COLOURS.TXT", file, "red bright green plain");
    SCOPED_TRACE(pane.Picture());
    const PaneColor blue = PaneColor::Index(ansi::Blue);
    ExpectCells(pane, 1, 1, "red", {PaneColor::Index(ansi::Red), blue});
    ExpectCells(pane, 1, 4, " ", kWindow);
    ExpectCells(pane, 1, 5, "bright green", {PaneColor::Index(10), blue});
    ExpectCells(pane, 1, 17, " plain", kWindow);
    ExpectCells(pane, 2, 1, "white on blue", {PaneColor::Index(ansi::BrightWhite), blue});
    ExpectCells(pane, 2, 14, " link", kWindow);
    ExpectCells(pane, 3, 1, "256", {PaneColor::Index(9), blue});
    ExpectCells(pane, 3, 5, "24-bit", {PaneColor::Index(ansi::Green), blue});
    ExpectCells(pane, 3, 11, "      after a tab", kWindow);
    // The rest of each row is the window's blank.
    ExpectCells(pane, 1, 23, std::string(76 - 22, ' '), kWindow);
}

// What man sends a pager with MAN_KEEP_FORMATTING: bold as c BS c, words to
// fill in as _ BS c.
std::string Overstruck(const std::string& text, char how) {
    std::string out;
    for (const char c : text) {
        if (how == 'b') out += std::string(1, c) + "\b" + c;
        if (how == 'u') out += std::string("_\b") + c;
    }
    return out;
}

TEST_F(ColourTextE2e, AManPagesOverstrikeShowsBoldAndUnderlined) {
    const std::string page = Overstruck("NAME", 'b') + "\n" + "       " + Overstruck("ls", 'b') +
                             " - list directory contents\n\n" + Overstruck("SYNOPSIS", 'b') + "\n" +
                             "       " + Overstruck("ls", 'b') + " [" + Overstruck("OPTION", 'u') +
                             "]... [" + Overstruck("FILE", 'u') + "]...\n";
    const PaneCapture pane = View("LS.TXT", page, "NAME");
    SCOPED_TRACE(pane.Picture());
    const PaneColor blue = PaneColor::Index(ansi::Blue);
    const Colours bold{PaneColor::Index(ansi::BrightWhite), blue};
    const Colours underlined{PaneColor::Index(ansi::BrightCyan), blue};
    ExpectCells(pane, 1, 1, "NAME", bold);
    ExpectCells(pane, 2, 8, "ls", bold);
    ExpectCells(pane, 2, 10, " - list directory contents", kWindow);
    ExpectCells(pane, 4, 1, "SYNOPSIS", bold);
    ExpectCells(pane, 5, 11, "[", kWindow);
    ExpectCells(pane, 5, 12, "OPTION", underlined);
    ExpectCells(pane, 5, 18, "]... [", kWindow);
    ExpectCells(pane, 5, 24, "FILE", underlined);
}

TEST_F(ColourTextE2e, TheOutputOfManShowsItsHeadingsBoldAndItsArgumentsUnderlined) {
    const ProcessResult man =
        RunProcess({"env", "MAN_KEEP_FORMATTING=1", "MANWIDTH=80", "man", "ls"});
    if (man.status != 0 || man.out.find('\b') == std::string::npos)
        GTEST_SKIP() << "man gives no page of ls with overstrike here";
    const PaneCapture pane = View("MANLS.TXT", man.out, "LS(1)");
    SCOPED_TRACE(pane.Picture());
    const PaneColor blue = PaneColor::Index(ansi::Blue);
    ExpectCells(pane, 3, 1, "NAME", {PaneColor::Index(ansi::BrightWhite), blue});
    // "ls [OPTION]... [FILE]..." below SYNOPSIS
    ExpectCells(pane, 7, 8, "ls", {PaneColor::Index(ansi::BrightWhite), blue});
    ExpectCells(pane, 7, 12, "OPTION", {PaneColor::Index(ansi::BrightCyan), blue});
}

// The program as the pager users set for man and git: man's headings and
// the words it marks bold and for filling in, and git's commit lines, in
// the PC's colours with none of their formatting bytes.
TEST_F(ColourTextE2e, AsMansPagerBoldAndUnderlinedWordsShowInColour) {
    if (!Installed("man") || !Installed("groff"))
        GTEST_SKIP() << "man-db or groff is not installed";
    folder.Write("sample.1",
                 ".TH SAMPLE 1\n.SH NAME\nsample \\- a page in colour\n.SH SYNOPSIS\n"
                 ".B sample\n.I file\n");
    const PaneCapture pane =
        Through("MAN_KEEP_FORMATTING=1 MANWIDTH=76 MANPAGER=\"$0\" man -l sample.1", "SYNOPSIS");
    SCOPED_TRACE(pane.Picture());
    const PaneColor blue = PaneColor::Index(ansi::Blue);
    const Colours bold{PaneColor::Index(ansi::BrightWhite), blue};
    const Colours underlined{PaneColor::Index(ansi::BrightCyan), blue};
    const int name = RowOf(pane, "NAME"), synopsis = RowOf(pane, "SYNOPSIS");
    ASSERT_GT(name, 0);
    ASSERT_GT(synopsis, name);
    ExpectCells(pane, name, 1, "NAME", bold);
    ExpectCells(pane, name + 1, 8, "sample - a page in colour", kWindow);
    ExpectCells(pane, synopsis, 1, "SYNOPSIS", bold);
    ExpectCells(pane, synopsis + 1, 1, "       ", kWindow);
    ExpectCells(pane, synopsis + 1, 8, "sample", bold);
    ExpectCells(pane, synopsis + 1, 14, " ", kWindow);
    ExpectCells(pane, synopsis + 1, 15, "file", underlined);
}

TEST_F(ColourTextE2e, AsGitsPagerTheCommitLineShowsInGitsColour) {
    if (!Installed("git")) GTEST_SKIP() << "git is not installed";
    const auto git = [&](std::vector<std::string> arguments) {
        std::vector<std::string> argv = {"git",
                                         "-C",
                                         (folder.Root() / "repo").string(),
                                         "-c",
                                         "user.name=Tester",
                                         "-c",
                                         "user.email=tester@example.invalid"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunProcess(argv);
    };
    folder.MakeDirectory("repo");
    ASSERT_EQ(git({"init", "-q"}).status, 0);
    ASSERT_EQ(git({"commit", "-q", "--allow-empty", "-m", "A commit in colour"}).status, 0);
    const ProcessResult head = git({"rev-parse", "HEAD"});
    ASSERT_EQ(head.status, 0);
    const std::string hash = head.out.substr(0, 40);
    // git colours the commit line yellow (SGR 33): the PC's brown.
    const PaneCapture pane =
        Through("cd repo && GIT_PAGER=\"$0\" git log --color=always", "A commit in colour");
    SCOPED_TRACE(pane.Picture());
    const PaneColor blue = PaneColor::Index(ansi::Blue);
    const int commit = RowOf(pane, "commit ");
    ASSERT_GT(commit, 0);
    ExpectCells(pane, commit, 1, "commit " + hash, {PaneColor::Index(ansi::Brown), blue});
    ExpectCells(pane, commit + 1, 1, "Author: Tester", kWindow);
}

TEST_F(ColourTextE2e, APlainFileIsShownAsItAlwaysWas) {
    // Tabs, a control character and a byte with bit 7 set: every cell in
    // the window's colours, the text as the filter shows it.
    const std::string file = "plain\ttext\r\nwith \x01 control and d\xE1t\xE1\r\n\r\nend\r\n";
    const PaneCapture pane = View("PLAIN.TXT", file, "plain   text");
    SCOPED_TRACE(pane.Picture());
    const std::vector<std::string> rows = {"plain   text", "with   control and data", "", "end"};
    for (int r = 1; r <= 18; ++r) {
        std::string want = r <= 4 ? rows[static_cast<size_t>(r - 1)] : "";
        want.resize(76, ' ');
        ExpectCells(pane, r, 1, want, kWindow);
    }
}

}  // namespace
}  // namespace orvante::e2e
