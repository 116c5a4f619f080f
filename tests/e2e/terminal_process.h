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
    std::string out;  // standard output, when it is a pipe or a file
};

// Where standard input comes from: the terminal, or bytes the test writes
// into a pipe or a socket and then closes, or a file opened for reading.
enum class InputFrom { Terminal, Pipe, Socket, File };
// Where standard output goes: the terminal, a pipe, or a file; both of the
// last come back as TerminalRun::out.
enum class OutputTo { Terminal, Pipe, File };

struct TerminalRunOptions {
    std::vector<std::string> environment;  // the whole environment, "NAME=value"
    std::string workingDirectory;          // empty: this process's
    // Run as this user and group (when this process may change to them).
    std::optional<unsigned> user;
    InputFrom input = InputFrom::Terminal;
    std::string inputBytes;  // for a pipe or a socket; the path of a file
    OutputTo output = OutputTo::Terminal;
    // False: the terminal is standard input and output (as asked) but not
    // the program's controlling terminal, as under a daemon or a cron job.
    bool controllingTerminal = true;
};

TerminalRun RunOnTerminal(const std::vector<std::string>& argv, const TerminalRunOptions& options);

}  // namespace orvante::e2e
