// The options of a pager start on the real binary: -F writing a text that
// fits one window and ending, or opening the viewer when it does not; the
// alternate screen and -X, seen in the bytes the terminal gets; -K; the
// options callers pass, joined letters and the ORVANTE variable.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../platform/compressed_bytes.h"
#include "headless/host_temp_folder.h"
#include "pty_session.h"
#include "terminal_process.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

// Checks which of two endings a set of options leads to: the text written straight out with status
// 0, or the viewer opened and left by Ctrl-C with status 2. The fixture fills a new folder with
// sample texts chosen to fall just inside or just outside one window. Run is for programs that end
// by themselves and hands back status, error text and terminal bytes, while StartViewer hands back
// a live session that the test waits on, types into and reads. A session test waits for the screen
// first, then types, then waits for the end, and only then judges the whole output.
constexpr std::string_view kAlternateOn = "\x1b[?1049h";
constexpr std::string_view kAlternateOff = "\x1b[?1049l";
const std::string kViewingTitle = "ORVANTE(c) VIEWING SCREEN";

std::string NumberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The start of what reached the terminal, for a failure's message: a
// viewer's whole screen would drown it.
std::string Opening(const std::string& terminal) {
    // Cuts at 120 bytes, not at a character or sequence boundary, so the text may stop inside an
    // escape sequence. It is for messages only and no check compares it.
    return terminal.size() <= 120 ? terminal : terminal.substr(0, 120) + "...";
}

// googletest builds a new fixture for each test, so the folder and its files are written anew
// every time and no test sees what another left.
class PagerOptions : public testing::Test {
protected:
    void SetUp() override {
        folder.Write("short.txt", kShort);
        // The window has 18 text rows, so this file is the longest that still fits and long.txt,
        // with one line more, is the shortest that does not.
        folder.Write("eighteen.txt", NumberedLines(18));
        folder.Write("long.txt", NumberedLines(19));
        // Two lines only, so height cannot be what keeps it out of one window: the 77 letters are
        // one more than the 76 columns a row of the window holds.
        folder.Write("wide.txt", "short\n" + std::string(77, 'w') + "\n");
        folder.Write("short.txt.gz", testing_support::Gzip(kShort));
        folder.Write("empty.txt", "");
    }

    // The program run to its end on a terminal of its own.
    TerminalRun Run(const std::vector<std::string>& arguments, const std::string& environment = "",
                    InputFrom input = InputFrom::Terminal,
                    const std::string& inputBytes = "") const {
        std::vector<std::string> argv = {ORVANTE_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        TerminalRunOptions options;
        // ORVANTE is set in each run, empty unless a case fills it, so the options under test are
        // those the case names.
        options.environment = {"PATH=/usr/bin:/bin", "LC_ALL=C", "TERM=xterm-256color",
                               "ORVANTE=" + environment};
        options.workingDirectory = folder.Path();
        options.input = input;
        // What this holds depends on input: the pipe and socket cases pass the content itself, the
        // File case passes the path of a file.
        options.inputBytes = inputBytes;
        return RunOnTerminal(argv, options);
    }

    // The program in the viewer on a terminal the test reads back.
    std::unique_ptr<PtySession> StartViewer(const std::vector<std::string>& arguments,
                                            int standardInput = -1) const {
        PtyOptions options;
        options.program = ORVANTE_BINARY;
        options.arguments = arguments;
        options.workingDirectory = folder.Path();
        options.environment = {"ORVANTE=", "LC_ALL=C"};
        // The default of -1 is no descriptor at all; the test with an unfinished stream passes the
        // read end of its pipe here and closes its own copy afterwards.
        options.standardInput = standardInput;
        return std::make_unique<PtySession>(options, PtyParent::HangupIgnoringShell);
    }

    // Colour sequences and a tab, which -F writes as they are.
    const std::string kShort = "\x1b[1;31mred\x1b[0m words\n\tindented\nlast line\n";
    // Sessions are locals of the test bodies and so are destroyed before this member, which means
    // the folder outlives the programs started in it.
    HostTempFolder folder;
};

TEST_F(PagerOptions, QuitIfOneScreenWritesATextThatFitsAsItIsAndEnds) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string environment;
        std::string written;
    };
    // The last two cases give no option on the command line, so only the variable can bring -F in,
    // once with its dash and once as bare letters.
    const Case cases[] = {
        {"-F on a short file", {"-F", "short.txt"}, "", kShort},
        {"its long form", {"--quit-if-one-screen", "short.txt"}, "", kShort},
        {"18 lines, as many as the window has", {"-F", "eighteen.txt"}, "", NumberedLines(18)},
        {"letters joined as git passes them", {"-FRX", "short.txt"}, "", kShort},
        {"a compressed file, decoded", {"-F", "short.txt.gz"}, "", kShort},
        {"an empty file", {"-F", "empty.txt"}, "", ""},
        {"-F from the variable", {"short.txt"}, "-F", kShort},
        {"-F as pagers read their variable", {"short.txt"}, "FRX", kShort},
    };
    for (const Case& c : cases) {
        const TerminalRun run = Run(c.arguments, c.environment);
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts in full. The match
        // is exact, so a single extra byte, such as a mode switch, fails it.
        EXPECT_TRUE(run.terminal == c.written) << c.what << ": " << Opening(run.terminal);
        EXPECT_EQ(run.err, "") << c.what;
    }
}

TEST_F(PagerOptions, QuitIfOneScreenWritesAShortStreamOnceItHasEnded) {
    struct Case {
        const char* what;
        InputFrom from;
        std::string input;
    };
    const Case cases[] = {
        {"a pipe", InputFrom::Pipe, kShort},
        {"a socket", InputFrom::Socket, kShort},
        {"a compressed stream", InputFrom::Pipe, testing_support::Gzip(kShort)},
        {"a file as standard input", InputFrom::File, folder.Path("short.txt")},
    };
    for (const Case& c : cases) {
        // No file name is given, so standard input is the text to show, while the output still
        // goes to the terminal.
        const TerminalRun run = Run({"-F"}, "", c.from, c.input);
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
        EXPECT_TRUE(run.terminal == kShort) << c.what << ": " << Opening(run.terminal);
    }
}

TEST_F(PagerOptions, QuitIfOneScreenPutOffByTheCommandLineOpensTheViewer) {
    // The options stand after the file name and still count: without -K being taken, Ctrl-C would
    // not give the status 2 expected below.
    auto session = StartViewer({"short.txt", "-+F", "-K"});
    ASSERT_TRUE(session->WaitForText(kViewingTitle, 5s)) << session->Picture();
    // The byte 3 is what a terminal sends for Ctrl-C.
    session->Type("\x03");
    EXPECT_EQ(session->WaitForEnd(5s), 2);
}

// What does not fit opens the viewer: longer, wider, a stream of more lines.
TEST_F(PagerOptions, QuitIfOneScreenOpensTheViewerOnATextThatDoesNotFit) {
    for (const auto& [name, shown] : {std::pair{"long.txt", "line 18"}, {"wide.txt", "wwwww"}}) {
        SCOPED_TRACE(name);
        auto session = StartViewer({"-F", "-K", name});
        ASSERT_TRUE(session->WaitForText(kViewingTitle, 5s)) << session->Picture();
        EXPECT_TRUE(session->WaitForText(shown, 1s)) << session->Picture();
        session->Type("\x03");
        EXPECT_EQ(session->WaitForEnd(5s), 2);
    }
}

TEST_F(PagerOptions, QuitIfOneScreenOpensTheViewerOnAStreamOfMoreLinesThatHasNotEnded) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    auto session = StartViewer({"-F", "-K"}, fds[0]);
    ::close(fds[0]);
    // 19 lines, and the pipe left open: the 19th decides.
    const std::string lines = NumberedLines(19);
    // These are 143 bytes, nine lines of 7 and ten of 8, which is far less than a pipe holds, so
    // the write completes whether or not the program has begun to read.
    ASSERT_EQ(::write(fds[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    ASSERT_TRUE(session->WaitForText(kViewingTitle, 5s)) << session->Picture();
    EXPECT_TRUE(session->WaitForText("line 18", 2s)) << session->Picture();
    session->Type("\x03");
    EXPECT_EQ(session->WaitForEnd(5s), 2);
    ::close(fds[1]);
}

TEST_F(PagerOptions, APagerStartUsesTheAlternateScreenAndDashXLeavesTheLastScreen) {
    {
        auto session = StartViewer({"-K", "short.txt"});
        ASSERT_TRUE(session->WaitForText(kViewingTitle, 5s)) << session->Picture();
        session->Type("\x03");
        ASSERT_EQ(session->WaitForEnd(5s), 2);
        // Reads once more after the end, so that the bytes sent while leaving, the switch back
        // among them, are there for the checks below.
        session->Read();
        const std::string& sent = session->OutputSinceMark();
        // Searching backward from position 0 can match only at the start, so this asks whether the
        // output begins with the switch.
        EXPECT_EQ(sent.rfind(kAlternateOn, 0), 0u) << "the alternate screen before anything";
        const size_t off = sent.rfind(kAlternateOff);
        ASSERT_NE(off, std::string::npos);
        // Looks for "ORVANTE" only, the first 7 characters of the title. Had it never been sent,
        // find would return npos, which no offset exceeds, so the check would fail then too.
        EXPECT_GT(off, sent.find(kViewingTitle.substr(0, 7))) << "left after the last screen";
        EXPECT_FALSE(session->Screen().RowText(0, 80).find("VIEWING") != std::string::npos);
        for (int row = 0; row < 25; ++row)
            EXPECT_FALSE(Contains(session->Screen().RowText(row, 80), "red words"))
                << "the shell's (empty) screen is back";
    }
    // The short form, the long form and X joined to another letter must all have the same effect.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-X", "-K", "short.txt"},
          std::vector<std::string>{"--no-alternate-screen", "-K", "short.txt"},
          std::vector<std::string>{"-KX", "short.txt"}}) {
        SCOPED_TRACE(arguments[0]);
        auto session = StartViewer(arguments);
        ASSERT_TRUE(session->WaitForText(kViewingTitle, 5s)) << session->Picture();
        session->Type("\x03");
        ASSERT_EQ(session->WaitForEnd(5s), 2);
        session->Read();
        // The sequence is left without its final letter, so that both switching on (h) and
        // switching off (l) would be found.
        EXPECT_FALSE(Contains(session->OutputSinceMark(), "\x1b[?1049"));
        EXPECT_TRUE(session->WaitForText("red words", 1s)) << "the last screen stays";
    }
}

TEST_F(PagerOptions, TheBareProgramNeverUsesTheAlternateScreen) {
    auto session = StartViewer({"-K"});
    // No file is named, so the wait is for the program's name and not for the title of the viewing
    // screen.
    ASSERT_TRUE(session->WaitForText("ORVANTE", 5s)) << session->Picture();
    session->Type("\x03");
    ASSERT_EQ(session->WaitForEnd(5s), 2);
    session->Read();
    EXPECT_FALSE(Contains(session->OutputSinceMark(), "\x1b[?1049"));
}

// Every option a caller may pass is taken: with -F the program shows it by
// writing the short file and ending with 0.
TEST_F(PagerOptions, EveryOptionCallersPassIsTaken) {
    // The loop variable is a std::string built from each literal, ready to go into the argument
    // list. The last entry joins six letters behind one dash.
    for (const std::string option : {"-R",
                                     "-r",
                                     "-S",
                                     "-s",
                                     "-M",
                                     "-m",
                                     "-N",
                                     "-n",
                                     "-~",
                                     "-e",
                                     "-E",
                                     "-i",
                                     "-I",
                                     "-K",
                                     "-X",
                                     "-f",
                                     "--RAW-CONTROL-CHARS",
                                     "--raw-control-chars",
                                     "--chop-long-lines",
                                     "--squeeze-blank-lines",
                                     "--LONG-PROMPT",
                                     "--long-prompt",
                                     "--LINE-NUMBERS",
                                     "--line-numbers",
                                     "--tilde",
                                     "--quit-at-eof",
                                     "--QUIT-AT-EOF",
                                     "--ignore-case",
                                     "--IGNORE-CASE",
                                     "--quit-on-intr",
                                     "--no-init",
                                     "--follow",
                                     "--follow-name",
                                     "--classic",
                                     "+G",
                                     "+3",
                                     "+/line",
                                     "+F",
                                     "-RSimn~"}) {
        // The option comes before -F, so an option that wrongly took the next argument as its
        // value would swallow -F and the short file would not be written as it is.
        const TerminalRun run = Run({option, "-F", "short.txt"});
        EXPECT_EQ(run.status, 0) << option << ": " << run.err;
        EXPECT_TRUE(run.terminal == kShort) << option << ": " << Opening(run.terminal);
    }
}

TEST_F(PagerOptions, AnUnknownOptionOnTheCommandLineOrInTheVariableExitsWithTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string environment;
        std::string err;
    };
    const std::string usage =
        "usage: orvante [--help | --version] [OPTION]... [+COMMAND] [--] [FILE]...\n";
    // The first case shows that a known letter does not hide an unknown one after it: R is
    // accepted, q is named, and the whole argument is quoted. In the last, the variable is split
    // at the blank, and the message names ORVANTE as the source.
    const Case cases[] = {
        {{"-Rq", "short.txt"}, "", "orvante: unknown option '-q' in '-Rq'\n" + usage},
        {{"+x", "short.txt"},
         "",
         "orvante: unknown start command '+x' (+G, +NUMBER, +/PATTERN or +F)\n" + usage},
        {{"short.txt"}, "-R --bogus", "orvante: ORVANTE: unknown option '--bogus'\n" + usage},
    };
    for (const Case& c : cases) {
        const TerminalRun run = Run(c.arguments, c.environment);
        EXPECT_EQ(run.status, 2) << c.arguments[0];
        EXPECT_EQ(run.err, c.err);
        // Empty means not even the switch to the alternate screen was sent, so the options are
        // judged before the terminal is touched.
        EXPECT_EQ(run.terminal, "") << "nothing reached the terminal";
    }
}

}  // namespace
}  // namespace orvante::e2e
