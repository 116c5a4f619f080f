/*
 * Runs a program inside a tmux server of its own and reads its screen back as cells with text and
 * colours. Every request to tmux goes through RunProcess, which blocks until the tmux client has
 * ended and its output is read. A capture is plain text mixed with colour sequences, and the
 * PaneCapture constructor replays it with a pen that holds the current colours. Waiting is done by
 * polling such captures. The exit code takes another way: the shell around the program leaves it
 * in a status file in the session's folder, which the destructor removes after killing the server.
 */
#include "tmux_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace orvante::e2e {

namespace {

// Gives the length of a character from its first byte: 0xE2 masked with 0xF0 is 0xE0, so three
// bytes. A byte that cannot start a character counts as one, so the parser keeps moving forward.
size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// The attributes in force at a point of the capture, copied into each cell written. Default
// colours stand for the terminal's own.
struct Pen {
    PaneColor foreground, background;
    bool bold = false, blink = false, reverse = false;
};

// Applies one SGR sequence's parameters, as tmux writes them in a capture.
void ApplySgr(Pen& pen, const std::vector<int>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        const int v = p[i];
        // Reads the operands of 38 or 48 and moves i past them, so they are not taken for
        // parameters themselves. 38;5;14 gives index 14, and 38;2;85;255;255 gives 0x55FFFF. An
        // incomplete list changes neither the colour nor i.
        auto extended = [&](PaneColor& color) {
            if (i + 1 < p.size() && p[i + 1] == 5 && i + 2 < p.size()) {
                color = PaneColor::Index(static_cast<uint32_t>(p[i + 2]));
                i += 2;
            } else if (i + 1 < p.size() && p[i + 1] == 2 && i + 4 < p.size()) {
                color = PaneColor::Rgb(
                    static_cast<uint32_t>(p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]));
                i += 4;
            }
        };
        // The bright ranges continue the palette after the first eight colours: 36 is index 6, and
        // 96 is 96 - 90 + 8 = 14. Parameters not named in the chain, such as 4, are ignored.
        if (v == 0)
            pen = Pen{};
        else if (v == 1)
            pen.bold = true;
        else if (v == 5 || v == 6)
            pen.blink = true;
        else if (v == 7)
            pen.reverse = true;
        else if (v == 22)
            pen.bold = false;
        else if (v == 25)
            pen.blink = false;
        else if (v == 27)
            pen.reverse = false;
        else if (v >= 30 && v <= 37)
            pen.foreground = PaneColor::Index(static_cast<uint32_t>(v - 30));
        else if (v == 38)
            extended(pen.foreground);
        else if (v == 39)
            pen.foreground = {};
        else if (v >= 40 && v <= 47)
            pen.background = PaneColor::Index(static_cast<uint32_t>(v - 40));
        else if (v == 48)
            extended(pen.background);
        else if (v == 49)
            pen.background = {};
        else if (v >= 90 && v <= 97)
            pen.foreground = PaneColor::Index(static_cast<uint32_t>(v - 90 + 8));
        else if (v >= 100 && v <= 107)
            pen.background = PaneColor::Index(static_cast<uint32_t>(v - 100 + 8));
    }
}

// Two digits and the closing null fill the buffer. The unsigned parameter matters: a negative char
// would be widened and print more digits.
std::string Hex(unsigned char byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02x", byte);
    return text;
}

}  // namespace

// Cells that the capture does not reach keep their default value, so a short capture still gives a
// full grid.
PaneCapture::PaneCapture(int rows, int columns, std::string_view captured)
    : rows_(rows), columns_(columns), cells_(static_cast<size_t>(rows * columns)) {
    Pen pen;
    int row = 1, column = 1;
    size_t i = 0;
    while (i < captured.size() && row <= rows_) {
        const auto byte = static_cast<unsigned char>(captured[i]);
        // The pen is not reset at a line end: colours carry over to the next row until a sequence
        // changes them.
        if (byte == '\n') {
            ++row;
            column = 1;
            ++i;
            continue;
        }
        if (byte == 0x1B && i + 1 < captured.size() && captured[i + 1] == '[') {
            // Looks for the byte from 0x40 to 0x7E that ends the sequence. Only those ending in m
            // set colours; others are skipped whole.
            size_t end = i + 2;
            while (end < captured.size() && !(captured[end] >= 0x40 && captured[end] <= 0x7E))
                ++end;
            if (end < captured.size() && captured[end] == 'm') {
                std::vector<int> parameters;
                std::stringstream text(std::string(captured.substr(i + 2, end - i - 2)));
                std::string part;
                while (std::getline(text, part, ';'))
                    parameters.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
                // A sequence without parameters means reset, the same as 0. An empty part among
                // others is 0 too, so "1;;31" is read as 1, 0, 31.
                if (parameters.empty()) parameters.push_back(0);
                ApplySgr(pen, parameters);
            }
            // For a sequence cut off by the end of the capture this lies past the end, and the
            // loop stops.
            i = end + 1;
            continue;
        }
        const size_t length = std::min(Utf8Length(byte), captured.size() - i);
        // Characters beyond the right edge are dropped, yet column goes on counting until the next
        // line end.
        if (column <= columns_) {
            PaneCell& cell = cells_[static_cast<size_t>((row - 1) * columns_ + (column - 1))];
            cell.text = std::string(captured.substr(i, length));
            cell.foreground = pen.foreground;
            cell.background = pen.background;
            cell.bold = pen.bold;
            cell.blink = pen.blink;
            cell.reverse = pen.reverse;
        }
        ++column;
        i += length;
    }
}

// A negative count reads to the right edge, and a large one is cut there: 10 cells from column 75
// of 80 give 6. The starting column must be at least 1.
std::string PaneCapture::Text(int row, int from, int count) const {
    std::string text;
    const int last = count < 0 ? columns_ : std::min(columns_, from + count - 1);
    for (int column = from; column <= last; ++column)
        text += At(row, column).text;
    return text;
}

// The text has to stand within one row; a phrase that wraps to the next is not found.
bool PaneCapture::Contains(std::string_view text) const {
    for (int row = 1; row <= rows_; ++row) {
        if (Text(row).find(text) != std::string::npos) return true;
    }
    return false;
}

std::string PaneCapture::Picture() const {
    std::string picture;
    for (int row = 1; row <= rows_; ++row)
        picture += Text(row) + "\n";
    return picture;
}

// Runs a command to its end and returns both outputs and its status. With no stdinPath the child
// reads an immediate end of file, because nobody writes to the pipe and its write end is closed on
// both sides.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdinPath) {
    int out[2], err[2], in[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0 || ::pipe(in) != 0) throw std::runtime_error("pipe");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        if (stdinPath.empty()) {
            ::dup2(in[0], 0);
        } else {
            const int fd = ::open(stdinPath.c_str(), O_RDONLY);
            if (fd >= 0) ::dup2(fd, 0);
        }
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // The child must drop its spare copies after the dup2 calls. Holding the write end of its
        // own input would keep it from ever seeing the end of that input.
        for (int fd : {out[0], out[1], err[0], err[1], in[0], in[1]})
            ::close(fd);
        ::unsetenv("TMUX");  // a test run inside tmux starts servers of its own
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execvp needs a null pointer at the end of the list. The other pointers refer to argv's
        // strings, which stay alive until the program is replaced.
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ::close(in[0]);
    ::close(in[1]);
    ProcessResult result;
    // Both pipes are watched together. Reading one to its end first could hang, with the child
    // blocked on the other once that pipe is full.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
        for (int k = 0; k < 2; ++k) {
            // A hang-up is handled by reading as well, since data may still be waiting; only a
            // read that returns nothing closes the pipe.
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                (k == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            } else {
                ::close(fds[k].fd);
                // poll skips negative descriptors, so the finished pipe no longer wakes the loop
                // while the other one is still open.
                fds[k].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A death by signal is reported the way a shell does it: signal 9 gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// A missing tmux makes the exec fail and the child exit with 127, so it needs no case of its own
// here.
bool TmuxSession::Available() {
    try {
        return RunProcess({"tmux", "-V"}).status == 0;
    } catch (const std::exception&) {
        return false;
    }
}

TmuxSession::TmuxSession(SessionOptions options)
    : options_(std::move(options)), rows_(options_.rows), columns_(options_.columns) {
    // The process id keeps parallel test processes apart and the counter keeps apart the sessions
    // within one, so no two share a socket or a folder.
    static std::atomic<int> counter{0};
    const std::string name =
        "orvante-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    socket_ = name;
    folder_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(folder_);
    // A status line would take a row from the program's screen. The temporary stream closes at the
    // end of the statement, so the file is complete before tmux reads it.
    std::ofstream(folder_ / "tmux.conf") << "set -g status off\nset -g remain-on-exit on\n";

    // The pane runs the program under a shell that records its exit code
    // and then keeps the pane open, so the last screen and the modes can be
    // read after the program has ended.
    const std::string script =
        "p=$1; s=$2; a=$3; shift 3; \"$p\" \"$@\"; c=$?; printf '%s' \"$a\"; "
        "echo $c > \"$s.part\"; mv \"$s.part\" \"$s\"; exec sleep 100000";
    // env drops the COLORTERM inherited from the developer's terminal and sets TERM for the pane,
    // replacing the one tmux would give it.
    std::vector<std::string> command = {"new-session", "-d",
                                        "-s",          "orvante",
                                        "-x",          std::to_string(columns_),
                                        "-y",          std::to_string(rows_),
                                        "-c",          options_.workingDirectory.string(),
                                        "env",         "-u",
                                        "COLORTERM",   "TERM=" + options_.term};
    if (!options_.colorterm.empty()) command.push_back("COLORTERM=" + options_.colorterm);
    // The second sh becomes $0 of the script, so the program is $1, the status file $2 and the
    // closing text $3. After the shift, the arguments appended below are what "$@" passes on, each
    // one intact without quoting.
    for (const std::string& part :
         {std::string("sh"), std::string("-c"), script, std::string("sh"), options_.program,
          (folder_ / "status").string(), options_.afterExit}) {
        command.push_back(part);
    }
    command.insert(command.end(), options_.arguments.begin(), options_.arguments.end());
    const ProcessResult started = Tmux(command);
    if (started.status != 0) throw std::runtime_error("tmux new-session failed: " + started.err);
}

TmuxSession::~TmuxSession() {
    Tmux({"kill-server"});
    // With an error code, remove_all reports a failure there instead of throwing from the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

// The socket name selects this session's server, and the configuration given here stands in for
// the user's own.
ProcessResult TmuxSession::Tmux(std::vector<std::string> arguments) const {
    std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", (folder_ / "tmux.conf").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProcess(argv);
}

// tmux looks up each string as a key name, such as Enter or Down, and types it as text if it is
// none.
void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> command = {"send-keys", "-t", "orvante"};
    command.insert(command.end(), keys.begin(), keys.end());
    Tmux(command);
}

// Sends each byte as a hex number, so nothing is looked up as a key name: "search" becomes 73 65
// 61 72 63 68.
void TmuxSession::SendBytes(std::string_view bytes) {
    std::vector<std::string> command = {"send-keys", "-t", "orvante", "-H"};
    for (char c : bytes)
        command.push_back(Hex(static_cast<unsigned char>(c)));
    Tmux(command);
}

// An SGR mouse report has the column before the row, the reverse of the parameters here: button 0
// at row 5, column 10 is sent as ESC [ < 0 ; 10 ; 5 M.
void TmuxSession::MouseDown(int row, int column, int button) {
    SendBytes("\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
              std::to_string(row) + "M");
}

// The small m at the end is what marks a release.
void TmuxSession::MouseUp(int row, int column, int button) {
    SendBytes("\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
              std::to_string(row) + "m");
}

// 35 is 32 for motion plus 3 for no button held.
void TmuxSession::MouseMove(int row, int column) {
    SendBytes("\x1b[<35;" + std::to_string(column) + ";" + std::to_string(row) + "M");
}

void TmuxSession::Resize(int columns, int rows) {
    Tmux({"resize-window", "-t", "orvante", "-x", std::to_string(columns), "-y",
          std::to_string(rows)});
    // The next capture is cut into cells by these numbers, so they have to follow the window. Note
    // that columns come first here, unlike in the mouse calls.
    columns_ = columns;
    rows_ = rows;
}

PaneCapture TmuxSession::Capture() {
    // -e keeps the colour sequences and -N the trailing blanks, without which coloured blanks at
    // the end of a row would be lost.
    return PaneCapture(rows_, columns_,
                       Tmux({"capture-pane", "-e", "-p", "-N", "-t", "orvante"}).out);
}

bool TmuxSession::WaitFor(const std::function<bool(const PaneCapture&)>& done,
                          std::chrono::milliseconds timeout, std::optional<PaneCapture>* last) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        PaneCapture capture = Capture();
        // The condition is tested before the clock, so even a zero timeout looks at the screen
        // once. The capture is moved out only after done has used it.
        const bool ok = done(capture);
        if (last) *last = std::move(capture);
        if (ok) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool TmuxSession::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
    return WaitFor([&](const PaneCapture& c) { return c.Contains(text); }, timeout);
}

// The script writes the code under another name and then renames it, so once this file exists it
// is complete.
bool TmuxSession::Exited() const {
    return std::filesystem::exists(folder_ / "status");
}

std::optional<int> TmuxSession::WaitForExit(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!Exited()) {
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The -1 remains if the file cannot be opened, which tells that case from a real exit code.
    int code = -1;
    std::ifstream(folder_ / "status") >> code;
    return code;
}

std::string TmuxSession::Format(std::string_view format) {
    std::string out = Tmux({"display-message", "-p", "-t", "orvante", std::string(format)}).out;
    // tmux ends its answer with a newline, which is removed so that callers can compare the plain
    // values.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

}  // namespace orvante::e2e
