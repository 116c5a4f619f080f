#pragma once
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../terminal/vterm_screen.h"

namespace orvante::e2e {

// How the program is started on its pseudo-terminal.
enum class PtyParent {
    // Under a shell that leads the terminal's session and ignores SIGHUP, as
    // a shell left behind by a closed window can: when the terminal goes away
    // no hangup signal reaches the program.
    HangupIgnoringShell,
    // Straight from the test, in a process group of its own as a job is, so
    // that the stop signals stop it; the test sees it stop and go on.
    TestAsJobShell,
};

struct PtyOptions {
    std::string program;
    std::vector<std::string> arguments;
    std::filesystem::path workingDirectory = std::filesystem::current_path();
    std::vector<std::string> environment;  // "NAME=value", over the test's own
    int rows = 25;
    int columns = 80;
    // The program's standard input in place of the terminal (a pipe, a
    // socket, a file), when set; the test keeps its own descriptor.
    int standardInput = -1;
};

// The real program on a pseudo-terminal of its own, for what tmux cannot do:
// close the terminal under it, or stop and continue it as a job. What it
// writes is read back through a terminal emulator.
class PtySession {
public:
    PtySession(PtyOptions options, PtyParent parent);
    ~PtySession();  // ends whatever is left of it
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    void Type(std::string_view bytes);
    // Reads what the program wrote until it has been quiet for a moment.
    void Read();
    // Reads until a row of the screen holds the text or the time runs out.
    bool WaitForText(std::string_view text, std::chrono::milliseconds timeout);
    // Reads until the output since Mark() holds the bytes.
    bool WaitForOutput(std::string_view bytes, std::chrono::milliseconds timeout);
    void Mark() { sinceMark_.clear(); }
    const std::string& OutputSinceMark() const { return sinceMark_; }
    const VtermScreen& Screen() const { return screen_; }
    std::string Picture() const;

    // The terminal's settings as the program sees them, and as they were
    // before it started.
    termios Settings() const;
    const termios& SettingsBefore() const { return before_; }
    // The terminal emulator goes away.
    void CloseTerminal();

    pid_t Program();  // the program's process id
    // How it ended (exit code, or 128 + signal), once it has.
    std::optional<int> WaitForEnd(std::chrono::milliseconds timeout);
    // The signal that stopped it (as a job only).
    std::optional<int> WaitForStop(std::chrono::milliseconds timeout);

private:
    PtyParent parent_;
    int rows_;
    int columns_;
    int master_ = -1;
    int slave_ = -1;  // the test's own hold on the terminal side
    termios before_{};
    pid_t child_ = -1;
    pid_t program_ = -1;
    std::filesystem::path status_;  // where the shell writes the program's end
    VtermScreen screen_;
    std::string sinceMark_;
    bool ended_ = false;
};

}  // namespace orvante::e2e
