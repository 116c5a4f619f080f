#include "platform/printer_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

extern char** environ;

namespace orvante {

namespace spooler {

std::optional<std::string> Variable(const std::vector<std::string>& environment,
                                    std::string_view name) {
    for (const auto& entry : environment) {
        if (entry.size() > name.size() && entry[name.size()] == '=' &&
            std::string_view(entry).substr(0, name.size()) == name) {
            return entry.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

std::optional<std::string> ChosenDestination(const std::vector<std::string>& environment) {
    for (std::string_view name : {"LPDEST", "PRINTER"}) {
        auto value = Variable(environment, name);
        if (value && !value->empty()) return value;
    }
    return std::nullopt;
}

std::optional<std::string> FindProgram(const std::vector<std::string>& environment,
                                       std::string_view name) {
    const std::string path = Variable(environment, "PATH").value_or("/usr/bin:/bin");
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(':', start);
        std::string dir = path.substr(start, end == std::string::npos ? end : end - start);
        if (dir.empty()) dir.assign(1, '.');  // an empty entry is the working directory
        std::string candidate = dir + "/" + std::string(name);
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (end == std::string::npos) return std::nullopt;
        start = end + 1;
    }
}

}  // namespace spooler

namespace {

using Clock = std::chrono::steady_clock;

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts a program with an argument vector, its standard input and output on
// the given descriptors (or /dev/null), its errors always on /dev/null: a
// spooler's complaints must not land on the program's screen. No descriptor
// of ours but those leaks into it, and it gets default signal handling in a
// process group of its own.
pid_t Spawn(const std::string& program, std::vector<std::string> arguments,
            std::vector<std::string> environment, int input, int output) {
    const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devnull < 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input >= 0 ? input : devnull, 0);
    posix_spawn_file_actions_adddup2(&actions, output >= 0 ? output : devnull, 1);
    posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGWINCH}) {
        sigaddset(&defaults, sig);
    }
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    auto argv = Pointers(arguments);
    auto envp = Pointers(environment);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(devnull);
    return pid;
}

int MillisLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the child until the deadline; its wait status, or nothing when it
// is still running then.
std::optional<int> WaitUntil(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return -1;
        if (Clock::now() >= deadline) return std::nullopt;
        const timespec pause{0, 2'000'000};
        nanosleep(&pause, nullptr);
    }
}

// Ends a child that must not finish its work, with whatever it started (its
// process group): asked first, then made to.
void Stop(pid_t pid) {
    kill(-pid, SIGTERM);
    if (!WaitUntil(pid, Clock::now() + std::chrono::seconds(1))) {
        kill(-pid, SIGKILL);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

bool ExitedWell(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Answer {
    int status = -1;
    std::string output;
};

// Runs a query program and collects its standard output, within a deadline.
std::optional<Answer> Ask(const std::string& program, std::vector<std::string> arguments,
                          std::vector<std::string> environment, int timeoutMillis) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t pid = Spawn(program, std::move(arguments), std::move(environment), -1, pipeFds[1]);
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMillis);
    Answer answer;
    bool timedOut = false;
    for (;;) {
        pollfd wait{pipeFds[0], POLLIN, 0};
        const int ready = poll(&wait, 1, MillisLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char chunk[4096];
        const ssize_t got = read(pipeFds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        answer.output.append(chunk, static_cast<size_t>(got));
        if (answer.output.size() > (1u << 20)) break;  // no sane answer is this long
    }
    close(pipeFds[0]);
    const auto status = timedOut ? std::nullopt : WaitUntil(pid, deadline);
    if (!status) {
        Stop(pid);
        return std::nullopt;
    }
    answer.status = *status;
    return answer;
}

// The spooler's answers are read in the C locale, where their wording is fixed.
std::vector<std::string> QueryEnvironment(std::vector<std::string> environment) {
    std::erase_if(environment, [](const std::string& entry) {
        return entry.starts_with("LC_ALL=") || entry.starts_with("LANGUAGE=");
    });
    environment.push_back("LC_ALL=C");
    return environment;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

constexpr int kQueryTimeoutMillis = 5000;

bool CupsReady(const std::string& lpstat, const std::vector<std::string>& environment) {
    const auto env = QueryEnvironment(environment);
    auto scheduler = Ask(lpstat, {"lpstat", "-r"}, env, kQueryTimeoutMillis);
    if (!scheduler || !ExitedWell(scheduler->status)) return false;
    bool running = false;
    for (const auto& line : Lines(scheduler->output))
        running |= line == "scheduler is running";
    if (!running) return false;

    auto destination = spooler::ChosenDestination(environment);
    if (!destination) {
        auto answer = Ask(lpstat, {"lpstat", "-d"}, env, kQueryTimeoutMillis);
        if (!answer || !ExitedWell(answer->status)) return false;
        constexpr std::string_view kPrefix = "system default destination: ";
        for (const auto& line : Lines(answer->output)) {
            if (line.starts_with(kPrefix)) destination = line.substr(kPrefix.size());
        }
        if (!destination || destination->empty()) return false;
    }
    // An instance ("queue/instance") accepts jobs when its queue does.
    const std::string queue = destination->substr(0, destination->find('/'));
    auto accepting = Ask(lpstat, {"lpstat", "-a", queue}, env, kQueryTimeoutMillis);
    if (!accepting || !ExitedWell(accepting->status)) return false;
    for (const auto& line : Lines(accepting->output)) {
        if (line.starts_with(queue + " accepting requests")) return true;
    }
    return false;
}

}  // namespace

PrinterDevice::PrinterDevice() = default;

PrinterDevice::~PrinterDevice() {
    Cancel();
}

void PrinterDevice::SetEnvironment(std::vector<std::string> variables) {
    environment_ = std::move(variables);
}

void PrinterDevice::UseProcessEnvironment() {
    environment_.reset();
}

std::vector<std::string> PrinterDevice::Environment() const {
    if (environment_) return *environment_;
    std::vector<std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry)
        variables.emplace_back(*entry);
    return variables;
}

bool PrinterDevice::Ready() {
    const auto env = Environment();
    if (auto lpstat = spooler::FindProgram(env, "lpstat");
        lpstat && spooler::FindProgram(env, "lp")) {
        return CupsReady(*lpstat, env);
    }
    // A spooler with lpr alone: its queue query answers for the daemon and
    // the destination together.
    auto lpq = spooler::FindProgram(env, "lpq");
    if (!spooler::FindProgram(env, "lpr") || !lpq) return false;
    std::vector<std::string> arguments{"lpq"};
    if (auto destination = spooler::ChosenDestination(env)) {
        arguments.push_back("-P");
        arguments.push_back(*destination);
    }
    auto answer = Ask(*lpq, std::move(arguments), QueryEnvironment(env), kQueryTimeoutMillis);
    return answer && ExitedWell(answer->status);
}

bool PrinterDevice::Open() {
    Cancel();
    const auto env = Environment();
    const auto destination = spooler::ChosenDestination(env);
    std::string program;
    std::vector<std::string> arguments;
    if (auto lp = spooler::FindProgram(env, "lp")) {
        program = *lp;
        arguments = {"lp", "-s"};
        if (destination) {
            arguments.push_back("-d");
            arguments.push_back(*destination);
        }
    } else if (auto lpr = spooler::FindProgram(env, "lpr")) {
        program = *lpr;
        arguments = {"lpr"};
        if (destination) {
            arguments.push_back("-P");
            arguments.push_back(*destination);
        }
    } else {
        return false;
    }
    // A socket rather than a pipe: a write to a spooler that has gone away
    // then fails with EPIPE instead of raising SIGPIPE in the whole program.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    const pid_t pid = Spawn(program, std::move(arguments), env, ends[1], -1);
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return false;
    }
    shutdown(ends[0], SHUT_RD);
    job_ = Job{pid, ends[0]};
    return true;
}

bool PrinterDevice::Write(std::span<const uint8_t> bytes) {
    if (!JobOpen()) return false;
    size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd wait{job_.input, POLLOUT, 0};
        const int ready = poll(&wait, 1, timeoutMillis_);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            EndJob();  // the spooler takes nothing more: not ready
            return false;
        }
        const ssize_t n =
            send(job_.input, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            EndJob();
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool PrinterDevice::Close() {
    if (!JobOpen()) return false;
    close(job_.input);
    job_.input = -1;
    const auto status =
        WaitUntil(job_.pid, Clock::now() + std::chrono::milliseconds(timeoutMillis_));
    if (!status) {
        EndJob();
        return false;
    }
    job_ = Job{};
    return ExitedWell(*status);
}

void PrinterDevice::Cancel() {
    if (JobOpen()) EndJob();
}

void PrinterDevice::EndJob() {
    // The spooler is stopped before its input ends, so that it never takes
    // what it has read so far for a whole job.
    if (job_.pid > 0) Stop(job_.pid);
    if (job_.input >= 0) close(job_.input);
    job_ = Job{};
}

}  // namespace orvante
