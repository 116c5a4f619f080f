#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvante::e2e {

// A colour as the pane holds it: the terminal's default, an index (0 to 255)
// or 24-bit RGB.
struct PaneColor {
    enum class Kind { Default, Indexed, Rgb } kind = Kind::Default;
    uint32_t value = 0;  // index, or 0xRRGGBB

    static PaneColor Index(uint32_t i) { return {Kind::Indexed, i}; }
    static PaneColor Rgb(uint32_t rgb) { return {Kind::Rgb, rgb}; }
    friend bool operator==(const PaneColor&, const PaneColor&) = default;
};

// ANSI colour indexes as the program's 16 colours show in 16-colour mode.
namespace ansi {
inline constexpr uint32_t Black = 0, Red = 1, Green = 2, Brown = 3, Blue = 4, Magenta = 5, Cyan = 6,
                          White = 7, BrightCyan = 14, BrightWhite = 15;
}

struct PaneCell {
    std::string text = " ";  // the character, UTF-8
    PaneColor foreground;
    PaneColor background;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

// One capture of the pane: cells with their characters and colours.
class PaneCapture {
public:
    PaneCapture(int rows, int columns, std::string_view captured);

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    // Row and column from 1.
    const PaneCell& At(int row, int column) const {
        return cells_[static_cast<size_t>((row - 1) * columns_ + (column - 1))];
    }
    // The characters of a row (UTF-8), from column `from`, `count` cells.
    std::string Text(int row, int from = 1, int count = -1) const;
    bool Contains(std::string_view text) const;
    std::string Picture() const;  // every row, for failure messages

private:
    int rows_;
    int columns_;
    std::vector<PaneCell> cells_;
};

struct SessionOptions {
    std::string program;                 // the binary to run
    std::vector<std::string> arguments;  // its arguments
    std::filesystem::path workingDirectory = std::filesystem::current_path();
    std::string term = "xterm-256color";
    std::string colorterm;  // empty: not set
    int columns = 80;
    int rows = 25;
    // Printed by the pane's shell after the program ends, where the
    // program left the cursor and in the colours it left, as a prompt would.
    std::string afterExit;
};

// The result of a program run without a terminal.
struct ProcessResult {
    int status = -1;  // exit code, or 128 + signal
    std::string out;
    std::string err;
};
// Runs argv with stdin from stdinPath (empty: a pipe with nothing in it).
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdinPath = {});

// The program in a detached tmux session of its own (a private server on a
// socket of its own), driven as a user would: keys, mouse reports, and
// captures of the pane. The server goes when the session object does.
class TmuxSession {
public:
    static bool Available();  // tmux is installed

    explicit TmuxSession(SessionOptions options);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Keys by tmux's names ("Enter", "Up", "F3", "C-c", "a").
    void SendKeys(const std::vector<std::string>& keys);
    // Bytes exactly as a terminal would send them.
    void SendBytes(std::string_view bytes);
    // Mouse reports in xterm's SGR form; row and column from 1; button 0
    // left, 1 middle, 2 right.
    void MouseDown(int row, int column, int button = 0);
    void MouseUp(int row, int column, int button = 0);
    void MouseMove(int row, int column);
    void Resize(int columns, int rows);

    PaneCapture Capture();
    // Captures until the predicate holds or the time runs out; the last
    // capture is left in `last`.
    bool WaitFor(const std::function<bool(const PaneCapture&)>& done,
                 std::chrono::milliseconds timeout, std::optional<PaneCapture>* last = nullptr);
    bool WaitForText(std::string_view text, std::chrono::milliseconds timeout);

    // The program's exit code once it has ended, else nothing after timeout.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    bool Exited() const;
    // A tmux format for the pane ("#{mouse_any_flag} #{cursor_x}").
    std::string Format(std::string_view format);

private:
    ProcessResult Tmux(std::vector<std::string> arguments) const;

    SessionOptions options_;
    std::filesystem::path folder_;  // config and exit status
    std::string socket_;
    int rows_;
    int columns_;
};

}  // namespace orvante::e2e
