// Starts that are not on a file named alone: standard input that is the
// text (a pipe, a socket, a file, "-"), standard output that is not a
// terminal (the input copied through, a compressed file decoded), and no
// controlling terminal to show the text on. Each case runs the real binary
// with a pseudo-terminal, so a case also shows what reached the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/compressed_bytes.h"
#include "headless/host_temp_folder.h"
#include "terminal_process.h"

namespace orvante::e2e {
namespace {

using testing_support::Compress;
using testing_support::NumberedLines;

// Fixture for starts whose output or refusal is checked as a whole. SetUp fills the test's own
// folder with one text in plain and compressed forms, Run starts the program there, and the cases
// compare what came out with kText or with the exact bytes they fed in.
class StreamStart : public testing::Test {
protected:
    void SetUp() override {
        folder.Write("notes.txt", kText);
        folder.Write("notes.gz", kText);  // a name that lies: plain text
        for (const auto& [name, format] : kCompressed)
            folder.Write(name, Compress(format, kText));
        // Half of a gzip stream has a good header and a decodable beginning but breaks off before
        // its end. The text is long so that the half still yields output before the decoder fails.
        const std::string gz = Compress(CompressionFormat::Gzip, NumberedLines(20000));
        folder.Write("damaged.gz", gz.substr(0, gz.size() / 2));
    }

    // Takes the options by value: environment and working directory are set on the copy, replacing
    // whatever the caller put there, and a const Case stays as it was. Arguments {"-"} become the
    // command line {ORVANTE_BINARY, "-"}.
    TerminalRun Run(const std::vector<std::string>& arguments, TerminalRunOptions options) const {
        std::vector<std::string> argv = {ORVANTE_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // LC_ALL=C keeps the system's error texts in English; the refusals are compared with "No
        // such device or address" word for word.
        options.environment = {"PATH=/usr/bin:/bin", "LC_ALL=C", "TERM=xterm-256color"};
        // The cases name files relative to this folder, so an expected message can hold
        // "damaged.gz" without a path that changes from run to run.
        options.workingDirectory = folder.Path();
        return RunOnTerminal(argv, options);
    }

    const std::string kText = NumberedLines(3000);
    const std::vector<std::pair<std::string, CompressionFormat>> kCompressed = {
        {"notes.txt.gz", CompressionFormat::Gzip},
        {"notes.txt.bz2", CompressionFormat::Bzip2},
        {"notes.txt.xz", CompressionFormat::Xz},
        {"notes.txt.zst", CompressionFormat::Zstd},
    };
    HostTempFolder folder;
};

// What bytes means depends on input: the content for a pipe or a socket, the path of the file to
// open for InputFrom::File, and empty for the terminal. The controlling terminal keeps its
// default; a case without one clears it afterwards.
TerminalRunOptions Options(InputFrom input, std::string bytes, OutputTo output) {
    TerminalRunOptions options;
    options.input = input;
    options.inputBytes = std::move(bytes);
    options.output = output;
    return options;
}

// As pagers do: standard output that is not a terminal gets the input,
// byte for byte, and the terminal gets nothing.
TEST_F(StreamStart, StandardOutputThatIsNotATerminalGetsTheInputCopied) {
    const std::string gz = Compress(CompressionFormat::Gzip, kText);
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        TerminalRunOptions options;
        std::string out;
    };
    std::vector<Case> cases = {
        {"a file to a pipe",
         {"notes.txt"},
         Options(InputFrom::Terminal, "", OutputTo::Pipe),
         kText},
        {"a file to a file",
         {"notes.txt"},
         Options(InputFrom::Terminal, "", OutputTo::File),
         kText},
        {"a pipe to a pipe", {}, Options(InputFrom::Pipe, kText, OutputTo::Pipe), kText},
        {"a pipe to a pipe, named -",
         {"-"},
         Options(InputFrom::Pipe, kText, OutputTo::Pipe),
         kText},
        {"a socket to a file", {}, Options(InputFrom::Socket, kText, OutputTo::File), kText},
        {"a file as standard input",
         {},
         Options(InputFrom::File, folder.Path("notes.txt"), OutputTo::Pipe),
         kText},
        {"a name that lies", {"notes.gz"}, Options(InputFrom::Terminal, "", OutputTo::Pipe), kText},
        // Standard input goes through as it is, compressed or not.
        {"a compressed pipe", {}, Options(InputFrom::Pipe, gz, OutputTo::Pipe), gz},
        {"nothing from a pipe", {}, Options(InputFrom::Pipe, "", OutputTo::Pipe), ""},
    };
    // A compressed file given by name must come out decoded, so kText is expected here, while the
    // same kind of data arriving on standard input is expected back still compressed.
    for (const auto& [name, format] : kCompressed) {
        cases.push_back({CompressionName(format),
                         {name},
                         Options(InputFrom::Terminal, "", OutputTo::Pipe),
                         kText});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TerminalRun run = Run(c.arguments, c.options);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        // Compared inside EXPECT_TRUE so that a failure prints two sizes instead of thousands of
        // lines.
        EXPECT_TRUE(run.out == c.out) << run.out.size() << " bytes of " << c.out.size();
        EXPECT_EQ(run.terminal, "");
    }
}

TEST_F(StreamStart, ADamagedCompressedFileIsCopiedUpToTheDamageAndFails) {
    const TerminalRun run = Run({"damaged.gz"}, Options(InputFrom::Terminal, "", OutputTo::Pipe));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "orvante: damaged.gz: the gzip data is damaged; the rest could not be decoded\n");
    const std::string text = NumberedLines(20000);
    // Three checks together pin a proper prefix: an empty output would pass the comparison below,
    // and so would the whole text.
    EXPECT_GT(run.out.size(), 0u);
    EXPECT_LT(run.out.size(), text.size());
    EXPECT_TRUE(text.compare(0, run.out.size(), run.out) == 0);
    EXPECT_EQ(run.terminal, "");
}

TEST_F(StreamStart, RefusalsSayWhyInOneLineAndLeaveTheTerminalAlone) {
    TerminalRunOptions detached = Options(InputFrom::Pipe, kText, OutputTo::Terminal);
    detached.controllingTerminal = false;
    // The pipe is empty because the text would come from the named file; the start is refused all
    // the same, for want of a terminal to take keys from.
    TerminalRunOptions detachedFile = Options(InputFrom::Pipe, "", OutputTo::Terminal);
    detachedFile.controllingTerminal = false;
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        TerminalRunOptions options;
        std::string err;
    };
    const Case cases[] = {
        {"a pipe with no controlling terminal",
         {},
         detached,
         "orvante: no controlling terminal for the keys and the screen (No such device or "
         "address)\n"},
        {"a file named, standard input a pipe, no controlling terminal",
         {"notes.txt"},
         detachedFile,
         "orvante: no controlling terminal for the keys and the screen (No such device or "
         "address)\n"},
        {"- on the terminal",
         {"-"},
         Options(InputFrom::Terminal, "", OutputTo::Terminal),
         "orvante: -: standard input is the terminal\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TerminalRun run = Run(c.arguments, c.options);
        EXPECT_EQ(run.status, 1);
        // Equality, not a search, so a second line or a stray warning fails the case too.
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.terminal, "") << "the terminal was written to";
    }
}

}  // namespace
}  // namespace orvante::e2e
