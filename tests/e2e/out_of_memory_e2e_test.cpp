// The real program when memory runs out under it (a library loaded into it
// makes large allocations fail): the terminal given back as it found it,
// one line that says so, and the status README and --help list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "headless/host_temp_folder.h"
#include "terminal_process.h"

namespace orvante::e2e {
namespace {

// Whether every mode the program sets is set back after the last time it
// was set.
void ExpectModesGivenBack(const std::string& terminal) {
    for (const auto& [on, off] :
         {std::pair{"\x1b[?1000h", "\x1b[?1000l"}, std::pair{"\x1b[?1006h", "\x1b[?1006l"},
          std::pair{"\x1b[?7l", "\x1b[?7h"}}) {
        SCOPED_TRACE(on);
        const size_t set = terminal.rfind(on);
        ASSERT_NE(set, std::string::npos) << "the program never took the terminal";
        const size_t reset = terminal.rfind(off);
        EXPECT_TRUE(reset != std::string::npos && reset > set) << "left set";
    }
}

// Two million short lines: the viewer's line table, filled while it waits
// for a key, soon needs more than the memory it is given.
TEST(OutOfMemory, EndsWithOneLineAndItsStatusAfterGivingTheTerminalBack) {
    HostTempFolder folder;
    std::string lines;
    for (int k = 0; k < 2'000'000; ++k)
        lines += "x\n";
    folder.Write("MANY.TXT", lines);
    TerminalRunOptions options;
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.environment = {
        "PATH=/usr/bin:/bin", "TERM=xterm-256color", "LC_ALL=C",
        std::string("LD_PRELOAD=") + ORVANTE_SCARCE_MEMORY,
        std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
    options.workingDirectory = folder.Path();
    const TerminalRun run = RunOnTerminal({ORVANTE_BINARY, "MANY.TXT"}, options);
    EXPECT_EQ(run.status, 70);
    EXPECT_EQ(run.err, "orvante: out of memory\n");
    ExpectModesGivenBack(run.terminal);
}

}  // namespace
}  // namespace orvante::e2e
