/*
 * Runs a program on a new pseudo-terminal, directly or under a shell, and lets a test type to it,
 * watch its output and learn how it stopped or ended. The constructor opens the terminal pair and
 * forks; Read() then moves output from the master side into both the emulated screen and the raw
 * bytes since the mark. The waits for text, output and a stop call Read() in a loop until their
 * deadline. The parent mode decides how the end is learned: waitpid for a direct child, a status
 * file for a program under the shell.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace orvante::e2e {

namespace {

// The test's environment with the options' entries over it, on an xterm.
std::vector<std::string> EnvironmentFor(const PtyOptions& options) {
    std::vector<std::string> set = {"TERM=xterm-256color"};
    set.insert(set.end(), options.environment.begin(), options.environment.end());
    auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string e = *entry;
        // These two are dropped from the inherited environment even when the options don't name
        // them; an entry in the options still gets through, as the set is appended afterwards.
        bool replaced = name(e) == "COLORTERM" || name(e) == "TMUX";
        for (const std::string& s : set)
            replaced |= name(s) == name(e);
        if (!replaced) result.push_back(e);
    }
    result.insert(result.end(), set.begin(), set.end());
    return result;
}

// The array execve needs, ended by a null pointer. It points into the strings, which must outlive
// it and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The parent process id in /proc, or -1.
pid_t ParentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), {});
    // The command name stands in parentheses and may itself hold ") ", so the last one is sought.
    // In "42 (a) b) S 17 ..." the parent id starts four characters after that parenthesis. A
    // process already gone gives no text, hence -1.
    const size_t end = stat.rfind(") ");
    if (end == std::string::npos) return -1;
    return static_cast<pid_t>(std::atoi(stat.c_str() + end + 4));  // after the state letter
}

// The same form as a shell's $?, so both parent modes report alike: an end by SIGKILL (9) gives
// 137.
int StatusCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

PtySession::PtySession(PtyOptions options, PtyParent parent)
    : parent_(parent),
      rows_(options.rows),
      columns_(options.columns),
      screen_(options.rows, options.columns) {
    winsize size{static_cast<unsigned short>(rows_), static_cast<unsigned short>(columns_), 0, 0};
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("openpty");
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    ::tcgetattr(slave_, &before_);
    static std::atomic<int> counter{0};
    status_ = std::filesystem::temp_directory_path() /
              ("orvante-pty-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));

    std::vector<std::string> argv;
    if (parent == PtyParent::HangupIgnoringShell) {
        // "sh" becomes $0 and the status path $1; after the shift "$@" is the program with its
        // arguments. The code is written to a .part file and renamed, so WaitForEnd() can't read a
        // half-written one.
        argv = {"/bin/sh", "-c",
                "trap '' HUP; s=$1; shift; \"$@\"; echo $? > \"$s.part\"; "
                "mv \"$s.part\" \"$s\"",
                "sh", status_.string()};
    }
    argv.push_back(options.program);
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    // Built before the fork, so that the child has no strings or arrays left to allocate.
    std::vector<std::string> environment = EnvironmentFor(options);
    auto args = Pointers(argv);
    auto envp = Pointers(environment);

    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("fork");
    if (child_ == 0) {
        // Only a session leader can take the terminal as its controlling one, so setsid comes
        // first. A job stays in the test's session: with its parent in another group there, its
        // group isn't orphaned and terminal stop signals aren't discarded.
        if (parent == PtyParent::HangupIgnoringShell) {
            ::setsid();
            ::ioctl(slave_, TIOCSCTTY, 0);
        } else {
            ::setpgid(0, 0);
        }
        // The copies don't inherit close-on-exec, so they survive execve while the two original
        // descriptors close.
        for (int fd = 0; fd < 3; ++fd)
            ::dup2(slave_, fd);
        if (options.standardInput >= 0) ::dup2(options.standardInput, 0);
        if (::chdir(options.workingDirectory.c_str()) != 0) ::_exit(126);
        // An ignored signal stays ignored across execve, so a test run that ignores SIGHUP would
        // otherwise pass that on.
        signal(SIGHUP, SIG_DFL);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    if (parent == PtyParent::TestAsJobShell) program_ = child_;
}

PtySession::~PtySession() {
    // After WaitForEnd() has reaped a direct child, its process id may belong to another process
    // and must not be signalled.
    if (!ended_) {
        if (program_ > 0) ::kill(program_, SIGKILL);
        ::kill(child_, SIGKILL);
    }
    ::waitpid(child_, nullptr, 0);
    if (master_ >= 0) ::close(master_);
    ::close(slave_);
    std::error_code ignored;
    std::filesystem::remove(status_, ignored);
}

void PtySession::Type(std::string_view bytes) {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("the terminal takes no input");
}

void PtySession::Read() {
    char buffer[16384];
    for (;;) {
        pollfd fd{master_, POLLIN, 0};
        // Returns after 30 ms without output, or at once when the terminal is closed. Steady
        // output keeps the loop going, so callers check their deadlines only between bursts.
        if (master_ < 0 || ::poll(&fd, 1, 30) <= 0) return;
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return;
        screen_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
        sinceMark_.append(buffer, static_cast<size_t>(n));
    }
}

bool PtySession::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Read();
        for (int row = 0; row < rows_; ++row) {
            // Rows are searched one by one, so text that wraps onto the next row isn't found.
            if (screen_.RowText(row, columns_).find(text) != std::string::npos) return true;
        }
        if (std::chrono::steady_clock::now() >= until) return false;
    }
}

bool PtySession::WaitForOutput(std::string_view bytes, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Read();
        // The match isn't consumed: without a Mark() in between, a second call finds the same
        // bytes again.
        if (sinceMark_.find(bytes) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
    }
}

std::string PtySession::Picture() const {
    std::string picture;
    for (int row = 0; row < rows_; ++row)
        picture += screen_.RowText(row, columns_) + "\n";
    return picture;
}

termios PtySession::Settings() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
}

void PtySession::CloseTerminal() {
    ::close(master_);
    // Makes Read() return at once and keeps the destructor from closing the descriptor again.
    master_ = -1;
}

// Under the shell the id is looked up on the first call and kept; -1 comes back if no child shows
// within five seconds. Make that call while the program runs, since the shell later starts mv as a
// child too.
pid_t PtySession::Program() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (program_ <= 0 && std::chrono::steady_clock::now() < until) {
        // The shell's child.
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const auto pid = static_cast<pid_t>(std::stoi(name));
            if (ParentOf(pid) == child_) program_ = pid;
        }
        if (program_ <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return program_;
}

std::optional<int> PtySession::WaitForEnd(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (parent_ == PtyParent::HangupIgnoringShell) {
            std::ifstream in(status_);
            int code = -1;
            // Until the shell has renamed the file into place the extraction fails, and the loop
            // tries again.
            if (in >> code) {
                ended_ = true;
                return code;
            }
        } else {
            int status = 0;
            if (::waitpid(child_, &status, WNOHANG) == child_ && !WIFSTOPPED(status)) {
                ended_ = true;
                return StatusCode(status);
            }
        }
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::optional<int> PtySession::WaitForStop(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Read();
        int status = 0;
        // WUNTRACED makes waitpid report stops as well as ends. Each stop is reported once, so a
        // further call waits for the next one.
        if (::waitpid(child_, &status, WNOHANG | WUNTRACED) == child_ && WIFSTOPPED(status))
            return WSTOPSIG(status);
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    }
}

}  // namespace orvante::e2e
