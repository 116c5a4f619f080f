// ORVANTE: builds the PC, attaches the terminal to it and starts the program.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/machine.h"
#include "platform/program_exit.h"
#include "shell/start_up.h"
#include "terminal/terminal_host.h"
#include "terminal/terminal_profile.h"

int main(int argc, char** argv) {
    using namespace orvante;
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s (it takes no arguments)\n", argv[0]);
        return 2;
    }
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "orvante: standard input and output must be a terminal\n");
        return 1;
    }

    const TerminalProfile profile = ProfileOf(std::getenv("TERM"), std::getenv("COLORTERM"));
    TerminalHost host(STDIN_FILENO, STDOUT_FILENO, profile);
    try {
        host.Start();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvante: %s\n", error.what());
        return 1;
    }

    MachineConfig config;
    // Whether a mouse driver is loaded is settled before the program starts,
    // as on a PC: only a terminal that reports the mouse has one.
    config.mouseDriver = profile.mouse;
    Machine pc(config, host);
    int code = 0;
    try {
        StartUp(pc);
    } catch (const ProgramExit& exit) {
        code = exit.code;
    } catch (const std::exception& error) {
        host.Finish(pc);
        std::fprintf(stderr, "orvante: internal error: %s\n", error.what());
        return 70;
    }
    host.Finish(pc);
    return code;
}
