// What the program says and does about its command line before it starts:
// options, the file argument, and terminals it cannot run on. Each case runs
// the real binary on a pseudo-terminal of its own, so a case also shows that
// nothing but the expected text reached the terminal.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "headless/host_temp_folder.h"
#include "terminal_process.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

const std::string kUsage =
    "usage: orvante [--help | --version] [OPTION]... [+COMMAND] [--] [FILE]...\n";
constexpr unsigned kNobody = 65534;

// A folder with two files, a sub-folder, a file no one may read and a file
// whose name begins with a dash.
class CommandLine : public testing::Test {
protected:
    void SetUp() override {
        folder.Write("notes.txt", "some notes\r\n");
        folder.Write("other.txt", "other notes\r\n");
        folder.Write("-dash.txt", "a dash\r\n");
        folder.Write("locked.txt", "secret\r\n");
        folder.MakeDirectory("folder");
        ::chmod(folder.Path("locked.txt").c_str(), 0);
        // Others may pass, for the case run as another user.
        ::chmod(folder.Path().c_str(), 0755);
    }

    TerminalRun Run(const std::vector<std::string>& arguments,
                    std::optional<std::string> term = "xterm-256color",
                    std::optional<unsigned> user = std::nullopt) const {
        std::vector<std::string> argv = {ORVANTE_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        TerminalRunOptions options;
        options.environment = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
        if (term) options.environment.push_back("TERM=" + *term);
        options.workingDirectory = folder.Path();
        options.user = user;
        return RunOnTerminal(argv, options);
    }

    HostTempFolder folder;
};

// Refused before anything reached the terminal: the exit code and the
// error stream's exact text, and not one byte on the terminal.
struct Refusal {
    const char* what;
    std::vector<std::string> arguments;
    std::optional<std::string> term;
    int status;
    std::string err;
};

TEST_F(CommandLine, RefusalsSayWhyInOneLineAndLeaveTheTerminalAlone) {
    const std::string noCursor = " cannot address the cursor; a full-screen terminal is needed\n";
    const Refusal cases[] = {
        {"unknown option", {"--bogus"}, "xterm", 2, "orvante: unknown option '--bogus'\n" + kUsage},
        {"unknown short option",
         {"-x", "notes.txt"},
         "xterm",
         2,
         "orvante: unknown option '-x'\n" + kUsage},
        {"a dash name without --",
         {"-dash.txt"},
         "xterm",
         2,
         "orvante: unknown option '-d' in '-dash.txt'\n" + kUsage},
        // Every file is looked at before anything is shown.
        {"a second file that is not there",
         {"notes.txt", "missing.txt"},
         "xterm",
         1,
         "orvante: missing.txt: No such file or directory\n"},
        {"a second file, neither there",
         {"a", "b"},
         "xterm",
         1,
         "orvante: a: No such file or directory\n"},
        {"an option after the file",
         {"notes.txt", "--what"},
         "xterm",
         2,
         "orvante: unknown option '--what'\n" + kUsage},
        {"a bad option beside --version",
         {"--version", "--bogus"},
         "xterm",
         2,
         "orvante: unknown option '--bogus'\n" + kUsage},
        {"no such file",
         {"missing.txt"},
         "xterm",
         1,
         "orvante: missing.txt: No such file or directory\n"},
        {"no such file after --",
         {"--", "-missing.txt"},
         "xterm",
         1,
         "orvante: -missing.txt: No such file or directory\n"},
        {"no such folder on the way",
         {"nowhere/notes.txt"},
         "xterm",
         1,
         "orvante: nowhere/notes.txt: No such file or directory\n"},
        {"an empty name", {""}, "xterm", 1, "orvante: : No such file or directory\n"},
        {"a folder", {"folder"}, "xterm", 1, "orvante: folder: Is a directory\n"},
        {"a folder by its absolute path",
         {folder.Path("folder")},
         "xterm",
         1,
         "orvante: " + folder.Path("folder") + ": Is a directory\n"},
        {"a device", {"/dev/null"}, "xterm", 1, "orvante: /dev/null: Not a regular file\n"},
        {"a file as a folder",
         {"notes.txt/"},
         "xterm",
         1,
         "orvante: notes.txt/: Not a directory\n"},
        {"TERM unset, no file", {}, std::nullopt, 1, "orvante: the terminal (TERM=)" + noCursor},
        {"TERM empty", {"notes.txt"}, "", 1, "orvante: the terminal (TERM=)" + noCursor},
        {"TERM dumb", {"notes.txt"}, "dumb", 1, "orvante: the terminal (TERM=dumb)" + noCursor},
        {"TERM dumb, no file", {}, "dumb", 1, "orvante: the terminal (TERM=dumb)" + noCursor},
        // The file is looked at first: the more useful message of the two.
        {"TERM dumb and no such file",
         {"missing.txt"},
         "dumb",
         1,
         "orvante: missing.txt: No such file or directory\n"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        const TerminalRun run = Run(c.arguments, c.term);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.terminal, "") << "the terminal was written to";
    }
}

TEST_F(CommandLine, AnUnreadableFileIsRefusedBeforeTheTerminal) {
    // Root reads everything: the program runs as another user then.
    std::optional<unsigned> user;
    if (::geteuid() == 0) {
        user = kNobody;
        if (Run({"--version"}, "xterm", user).status != 0)
            GTEST_SKIP() << "the program cannot be run as user " << kNobody << " here";
    }
    const TerminalRun run = Run({"locked.txt"}, "xterm", user);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "orvante: locked.txt: Permission denied\n");
    EXPECT_EQ(run.terminal, "");
}

// DOS names a file by at most 78 characters, the list's 12 for the name
// included: a file deeper than that could never be opened, so it is refused.
TEST_F(CommandLine, AFileTooDeepForDosIsRefusedBeforeTheTerminal) {
    std::string deep;
    for (int level = 0; level < 8; ++level) {
        deep += "FOLDER_" + std::to_string(level) + "/";
        folder.MakeDirectory(deep);
    }
    folder.Write(deep + "NOTES.TXT", "deep\r\n");
    const TerminalRun run = Run({deep + "NOTES.TXT"});
    EXPECT_EQ(run.status, 1);
    const std::string start = "orvante: " + deep + "NOTES.TXT: its DOS path C:\\";
    const std::string end = "\\FOLDER_7\\ is longer than DOS allows (66 characters)\n";
    EXPECT_EQ(run.err.substr(0, start.size()), start) << run.err;
    ASSERT_GE(run.err.size(), end.size());
    EXPECT_EQ(run.err.substr(run.err.size() - end.size()), end) << run.err;
    EXPECT_EQ(run.terminal, "");
}

TEST_F(CommandLine, VersionIsTheBuildsOwn) {
    const TerminalRun run = Run({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.terminal, std::string("orvante ") + ORVANTE_VERSION + "\n");
    EXPECT_EQ(run.err, "");
    // Standard output need not be a terminal for it, nor TERM set.
    const ProcessResult piped = RunProcess({ORVANTE_BINARY, "--version"}, "/dev/null");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, std::string("orvante ") + ORVANTE_VERSION + "\n");
}

TEST_F(CommandLine, HelpShowsTheSynopsisOptionsKeysAndTheManual) {
    const TerminalRun run = Run({"--help"}, std::nullopt);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string& help = run.terminal;
    EXPECT_EQ(help.substr(0, kUsage.size()), kUsage);
    for (const char* part :
         {"-h, --help", "--version", "--classic", "--  ", "main menu", "viewer", "file list",
          "line input", "F3", "Escape", "LPDEST", "ORVA4.DOC", "man orvante"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part << " missing from:\n" << help;
    }
    // Run from the build folder, the manual is the source tree's copy.
    const char* source = std::getenv("ORVANTE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    char* real = ::realpath((std::string(source) + "/ORVA4.DOC").c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    EXPECT_NE(help.find(std::string("  ") + real + "\n"), std::string::npos) << help;
    std::free(real);
    // -h is the same, and --help wins over a file.
    EXPECT_EQ(Run({"-h"}).terminal, help);
    EXPECT_EQ(Run({"notes.txt", "--help"}).terminal, help);
}

// With neither a file nor text on standard input there is nothing to copy
// through: the menu needs a terminal on both sides.
TEST_F(CommandLine, TheMenuWithoutATerminalSaysSoAndFails) {
    TerminalRunOptions options;
    options.environment = {"PATH=/usr/bin:/bin", "LC_ALL=C", "TERM=xterm"};
    options.output = OutputTo::Pipe;
    const TerminalRun run = RunOnTerminal({ORVANTE_BINARY}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "orvante: standard input and output must be a terminal\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.terminal, "");
}

// Standard input that is not a terminal is the text, even when it is empty,
// and a pager copies its text to an output that is not a terminal.
TEST(CommandLineWithoutTerminal, AnEmptyInputIsCopiedThrough) {
    const ProcessResult result = RunProcess({ORVANTE_BINARY}, "/dev/null");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace orvante::e2e
