// ORVANTE: reads its command line, builds the PC, attaches the terminal to it
// and starts the program. Whatever stops it before it starts is said in one
// line on standard error before the terminal is touched.
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "command_line/arguments.h"
#include "command_line/copy_through.h"
#include "command_line/file_argument.h"
#include "command_line/installed_manual.h"
#include "command_line/one_screen.h"
#include "command_line/standard_streams.h"
#include "platform/byte_stream.h"
#include "platform/dos_file_system.h"
#include "platform/ending_signals.h"
#include "platform/machine.h"
#include "platform/program_exit.h"
#include "platform/spool.h"
#include "shell/shell_state.h"
#include "shell/start_up.h"
#include "terminal/terminal_host.h"
#include "terminal/terminal_profile.h"

namespace {

using namespace orvante;

// Standard input's DOS name: its characters are never in a DOS file name,
// so no host file can be seen by it.
const std::string kStandardInputName = "<STDIN>";

// DOS takes names of up to 78 characters; the shell joins the path to the
// file list's 12-character name.
constexpr size_t kLongestDosPath = 78 - 12;

int Refuse(const std::string& message) {
    std::fprintf(stderr, "orvante: %s\n", message.c_str());
    return 1;
}

// What the program is started on: nothing (the splash and the menu), the
// files named on the command line ("-" among them for standard input), or
// its standard input alone (no name while it is not a terminal).
enum class Start { Menu, File, StandardInput };

const std::string kStandardInputArgument = "-";

// Standard output is not a terminal: the input is copied there, as a pager
// does, a compressed file decoded; standard input goes through as it is.
int CopyInput(const std::string& file) {
    if (file == kStandardInputArgument) return CopyThrough(STDIN_FILENO, "standard input", false);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Refuse(file + ": " + std::strerror(errno));
    const int code = CopyThrough(fd, file, true);
    ::close(fd);
    return code;
}

OpeningPlace OpeningPlaceOf(const PagerOptions& pager) {
    switch (pager.start) {
        case StartPlace::End:
            return {OpeningPlace::Kind::End};
        case StartPlace::Line:
            // Any line past the end is the last page; so large a number
            // leaves room for the window's height after it.
            return {OpeningPlace::Kind::Line,
                    static_cast<int64_t>(std::min<uint64_t>(pager.startLine, INT64_MAX / 2))};
        case StartPlace::FirstLine:
        case StartPlace::Match:
            break;
    }
    return {};
}

// -F: a text that fits in one window is written to the terminal as it is
// and the program ends without taking the screen. Nothing when it does not
// fit (or cannot be read whole): the viewer shows it.
// file is nullopt for standard input, spooled or read in place.
std::optional<int> WriteIfOneScreen(const std::optional<HostFile>& file, const Spool* spool) {
    std::optional<std::string> text;
    if (!file && spool != nullptr) {
        text = StreamAsOneScreen(*spool);
    } else if (!file) {
        text = FileAsOneScreen(STDIN_FILENO);
    } else {
        const std::string path = file->folder + "/" + file->name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return std::nullopt;
        text = FileAsOneScreen(fd);
        ::close(fd);
    }
    if (!text) return std::nullopt;
    HostByteSink out(STDOUT_FILENO);
    if (out.Write(std::span(reinterpret_cast<const uint8_t*>(text->data()), text->size())))
        return 0;
    std::fprintf(stderr, "orvante: standard output: %s\n", std::strerror(out.Error()));
    return 1;
}

// Each of the texts in turn, as cat does: one that fails is said and the
// others still go through.
int CopyInputs(const std::vector<std::string>& files) {
    int code = 0;
    for (const std::string& file : files) {
        if (const int failed = CopyInput(file); failed != 0) code = failed;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orvante;
    const char* environmentOptions = std::getenv(kOptionsVariable);
    const Arguments arguments = ParseArguments(std::vector<std::string>(argv + 1, argv + argc),
                                               environmentOptions ? environmentOptions : "");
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

    const StandardInput input = KindOfStandardInput();
    std::vector<std::string> texts = arguments.files;
    Start start = Start::File;
    if (texts.empty()) {
        start = Start::Menu;
        if (input == StandardInput::RegularFile || input == StandardInput::Stream) {
            start = Start::StandardInput;
            texts.push_back(kStandardInputArgument);
        }
    }
    const bool readsStandardInput =
        std::find(texts.begin(), texts.end(), kStandardInputArgument) != texts.end();
    if (start == Start::File && readsStandardInput) {
        if (input == StandardInput::Terminal) return Refuse("-: standard input is the terminal");
        if (input == StandardInput::Closed) return Refuse("-: standard input is not open");
    }

    // Every file is looked at before anything is shown; nullopt stands for
    // standard input.
    std::vector<std::optional<HostFile>> files;
    for (const std::string& text : texts) {
        if (text == kStandardInputArgument) {
            files.emplace_back();
            continue;
        }
        FileArgument checked = CheckFileArgument(text);
        if (!checked.file) return Refuse(text + ": " + checked.error);
        files.push_back(std::move(checked.file));
    }
    if (start != Start::Menu && !StandardOutputIsTerminal()) return CopyInputs(texts);
    if (start == Start::Menu && (input != StandardInput::Terminal || !StandardOutputIsTerminal()))
        return Refuse("standard input and output must be a terminal");
    // Standard input is the text (or not a terminal): the keys and the
    // screen are the controlling terminal's.
    int terminalFd = STDIN_FILENO;
    if (input != StandardInput::Terminal) {
        terminalFd = OpenControllingTerminal();
        if (terminalFd < 0) {
            return Refuse(std::string("no controlling terminal for the keys and the screen (") +
                          std::strerror(errno) + ")");
        }
    }
    const char* term = std::getenv("TERM");
    if (!CanAddressTheCursor(term)) {
        return Refuse(std::string("the terminal (TERM=") + (term ? term : "") +
                      ") cannot address the cursor; a full-screen terminal is needed");
    }

    const TerminalProfile profile = ProfileOf(term, std::getenv("COLORTERM"));
    TerminalUse use;
    // A pager start gives the shell's lines back at the end, as pagers do;
    // the bare program leaves its last screen, as it did on a PC.
    use.alternateScreen = start != Start::Menu && arguments.pager.alternateScreen;
    use.interruptEnds = arguments.pager.interruptEnds;
    TerminalHost host(terminalFd, terminalFd == STDIN_FILENO ? STDOUT_FILENO : terminalFd, profile,
                      {}, use);
    MachineConfig config;
    // Whether a mouse driver is loaded is settled before the program starts,
    // as on a PC: only a terminal that reports the mouse has one.
    config.mouseDriver = profile.mouse;
    Machine pc(config, host);

    // The DOS names are settled before the terminal is taken, so that a file
    // DOS cannot name is refused like any other.
    std::vector<CommandLineFile>& shown = Shell(pc).Files;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!files[i]) {
            shown.push_back({"", kStandardInputName});
            continue;
        }
        const DosFileNames names = DosNamesOf(pc.Files(), *files[i]);
        if (names.path.size() > kLongestDosPath) {
            return Refuse(texts[i] + ": its DOS path " + names.path +
                          " is longer than DOS allows (" + std::to_string(kLongestDosPath) +
                          " characters)");
        }
        shown.push_back({names.path, names.name});
    }
    Shell(pc).ClassicScreen = arguments.classic;
    Shell(pc).FollowAtStart = arguments.pager.follow;
    Shell(pc).FollowByName = arguments.pager.followName;
    Shell(pc).IgnoreCaseAlways = arguments.pager.patternCase == PatternCase::Ignore;
    if (arguments.pager.start == StartPlace::Match)
        Shell(pc).SearchAtStart = arguments.pager.startPattern;
    Shell(pc).StartPlace = OpeningPlaceOf(arguments.pager);
    Shell(pc).QuitAtTextEnd = arguments.pager.quitAtEnd         ? QuitAtEnd::FirstTime
                              : arguments.pager.quitAtSecondEnd ? QuitAtEnd::SecondTime
                                                                : QuitAtEnd::Never;
    std::shared_ptr<Spool> spool;
    if (readsStandardInput) {
        // Kept as it arrives from now on; a file is read where it is.
        try {
            if (input == StandardInput::Stream) {
                spool = std::make_shared<Spool>(STDIN_FILENO, Spool::Options{});
                // A producer that is quick to its first bytes has them on
                // the first screen.
                spool->WaitForFirstBytes(std::chrono::milliseconds(10));
                OwnedFd spooled(::fcntl(spool->Descriptor(), F_DUPFD_CLOEXEC, 0));
                pc.Files().AttachFile(kStandardInputName, std::move(spooled), spool);
            } else {
                pc.Files().AttachFile(kStandardInputName,
                                      OwnedFd(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)), nullptr);
            }
        } catch (const std::exception& error) {
            return Refuse(std::string("standard input: ") + error.what());
        }
    }
    for (const std::string& manual : InstalledManuals())
        Shell(pc).ManualElsewhere.push_back(pc.Files().DosPathOf(manual));

    // Several texts are never one screen: :n and :p are for them.
    if (start != Start::Menu && arguments.pager.quitIfOneScreen && files.size() == 1) {
        if (const std::optional<int> code = WriteIfOneScreen(files.front(), spool.get()))
            return *code;
    }
    try {
        host.Start();
    } catch (const std::exception& error) {
        return Refuse(error.what());
    }
    int code = 0;
    try {
        if (start != Start::Menu) {
            StartUpWithFile(pc, shown.front().Path, shown.front().Name);
        } else {
            StartUp(pc);
        }
    } catch (const ProgramExit& exit) {
        code = exit.code;
    } catch (const std::bad_alloc&) {
        // Memory ran out: what is being printed is stopped rather than
        // queued in part, the terminal given back, and that said in one line.
        children_to_stop::StopAll();
        host.Finish(pc);
        std::fputs("orvante: out of memory\n", stderr);
        return 70;
    } catch (const std::exception& error) {
        host.Finish(pc);
        std::fprintf(stderr, "orvante: internal error: %s\n", error.what());
        return 70;
    }
    host.Finish(pc);
    return code;
}
