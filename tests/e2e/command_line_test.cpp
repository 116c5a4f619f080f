// What the program does when it cannot run: arguments, or no terminal.
#include <gtest/gtest.h>

#include <algorithm>

#include "tmux_session.h"

namespace orvante::e2e {
namespace {

TEST(CommandLine, AnyArgumentIsAUsageError) {
    // An empty string still counts as an argument, so the program must go by the number of
    // arguments and not by their text.
    for (const char* argument : {"FILE.TXT", "-h", ""}) {
        const ProcessResult result = RunProcess({ORVANTE_BINARY, argument});
        // The status must be exactly 2 here, while the missing terminal below may give any nonzero
        // one.
        EXPECT_EQ(result.status, 2) << argument;
        // One newline means the message is a single line.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find("usage"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "") << "nothing may reach the terminal";
    }
}

TEST(CommandLine, WithoutATerminalItSaysSoAndFails) {
    const ProcessResult result = RunProcess({ORVANTE_BINARY}, "/dev/null");
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("terminal"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace orvante::e2e
