// ORVANTE: reads its command line, builds the PC, attaches the terminal to it
// and starts the program. Whatever stops it before it starts is said in one
// line on standard error before the terminal is touched.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "command_line/arguments.h"
#include "command_line/file_argument.h"
#include "command_line/installed_manual.h"
#include "platform/dos_file_system.h"
#include "platform/machine.h"
#include "platform/program_exit.h"
#include "shell/shell_state.h"
#include "shell/start_up.h"
#include "terminal/terminal_host.h"
#include "terminal/terminal_profile.h"

namespace {

// DOS takes names of up to 78 characters; the shell joins the path to the
// file list's 12-character name.
constexpr size_t kLongestDosPath = 78 - 12;

int Refuse(const std::string& message) {
    std::fprintf(stderr, "orvante: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orvante;
    const Arguments arguments = ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    switch (arguments.action) {
        case Arguments::Action::UsageError:
            std::fprintf(stderr, "orvante: %s\n%s\n", arguments.error.c_str(), UsageLine().c_str());
            return 2;
        case Arguments::Action::Help: {
            const std::vector<std::string> manuals = InstalledManuals();
            std::fputs(HelpText(manuals.empty() ? "" : manuals.front()).c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        case Arguments::Action::Version:
            std::printf("%s\n", VersionLine().c_str());
            return std::fflush(stdout) == 0 ? 0 : 1;
        case Arguments::Action::Run:
            break;
    }

    std::optional<HostFile> file;
    if (arguments.file) {
        FileArgument checked = CheckFileArgument(*arguments.file);
        if (!checked.file) return Refuse(*arguments.file + ": " + checked.error);
        file = std::move(checked.file);
    }
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
        return Refuse("standard input and output must be a terminal");
    const char* term = std::getenv("TERM");
    if (!CanAddressTheCursor(term)) {
        return Refuse(std::string("the terminal (TERM=") + (term ? term : "") +
                      ") cannot address the cursor; a full-screen terminal is needed");
    }

    const TerminalProfile profile = ProfileOf(term, std::getenv("COLORTERM"));
    TerminalHost host(STDIN_FILENO, STDOUT_FILENO, profile);
    MachineConfig config;
    // Whether a mouse driver is loaded is settled before the program starts,
    // as on a PC: only a terminal that reports the mouse has one.
    config.mouseDriver = profile.mouse;
    Machine pc(config, host);

    // The DOS names are settled before the terminal is taken, so that a file
    // DOS cannot name is refused like any other.
    DosFileNames names;
    if (file) {
        names = DosNamesOf(pc.Files(), *file);
        if (names.path.size() > kLongestDosPath) {
            return Refuse(*arguments.file + ": its DOS path " + names.path +
                          " is longer than DOS allows (" + std::to_string(kLongestDosPath) +
                          " characters)");
        }
    }
    Shell(pc).ClassicScreen = arguments.classic;
    for (const std::string& manual : InstalledManuals())
        Shell(pc).ManualElsewhere.push_back(pc.Files().DosPathOf(manual));

    try {
        host.Start();
    } catch (const std::exception& error) {
        return Refuse(error.what());
    }
    int code = 0;
    try {
        if (file) {
            StartUpWithFile(pc, names.path, names.name);
        } else {
            StartUp(pc);
        }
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
