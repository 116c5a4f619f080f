#pragma once
// A program run with a pseudo-terminal of its own as its standard input and
// output (and controlling terminal) and a pipe as its standard error, so a
// test sees apart what reached the terminal and what the error stream said.
#include <optional>
#include <string>
#include <vector>

namespace orvante::e2e {

struct TerminalRun {
    int status = -1;       // exit code, or 128 + signal
    std::string terminal;  // every byte written to the terminal, "\r\n" read as "\n"
    std::string err;
};

struct TerminalRunOptions {
    std::vector<std::string> environment;  // the whole environment, "NAME=value"
    std::string workingDirectory;          // empty: this process's
    // Run as this user and group (when this process may change to them).
    std::optional<unsigned> user;
};

TerminalRun RunOnTerminal(const std::vector<std::string>& argv, const TerminalRunOptions& options);

}  // namespace orvante::e2e
