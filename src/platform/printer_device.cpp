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

#include <algorithm>
#include <array>
#include <atomic>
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

std::string FirstMessageLine(std::string_view said) {
    while (!said.empty()) {
        const size_t end = std::min(said.find('\n'), said.size());
        std::string_view line = said.substr(0, end);
        said.remove_prefix(std::min(end + 1, said.size()));
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (!line.empty()) return std::string(line);
    }
    return {};
}

}  // namespace spooler

namespace {

using Clock = std::chrono::steady_clock;

// A wait for the spooler is cut into slices this long, with the device's
// busy work between them.
constexpr int kWaitSliceMillis = 10;

// What a spooler may write on its error output that is kept: its message is
// one line, and a program that writes more is not read further.
constexpr size_t kMostErrorBytes = 4096;

// The process groups of the spoolers now reading a job they have not been
// given the end of, for the signal handlers; 0 is a free slot. Devices are
// few (one per machine), so a handful of slots is plenty.
constexpr size_t kJobSlots = 16;
std::array<std::atomic<pid_t>, kJobSlots> gUnfinishedJobs{};
static_assert(std::atomic<pid_t>::is_always_lock_free);

int Publish(pid_t pid) {
    for (size_t i = 0; i < kJobSlots; ++i) {
        pid_t free = 0;
        if (gUnfinishedJobs[i].compare_exchange_strong(free, pid)) return static_cast<int>(i);
    }
    return -1;
}

void Withdraw(int slot, pid_t pid) {
    if (slot >= 0) gUnfinishedJobs[static_cast<size_t>(slot)].compare_exchange_strong(pid, 0);
}

// The signals that end the program, held off while a spooler is started and
// published, so that none is ever running without the handlers knowing it.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
            sigaddset(&ending, sig);
        sigprocmask(SIG_BLOCK, &ending, &previous_);
    }
    ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// Ends a child that must not finish its work, with whatever it started (its
// process group): asked first, then made to. Its wait status, -1 when it was
// waited for elsewhere. Async-signal-safe.
int StopGroup(pid_t pid) {
    kill(-pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500; ++i) {  // about a second
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return -1;
        const timespec pause{0, 2'000'000};
        nanosleep(&pause, nullptr);
    }
    kill(-pid, SIGKILL);
    for (;;) {
        const pid_t done = waitpid(pid, &status, 0);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return -1;
    }
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts a program with an argument vector, its standard input, output and
// errors on the given descriptors (or /dev/null): a spooler's complaints are
// read by the device, never left to land on the program's screen. No
// descriptor of ours but those leaks into it, and it gets default signal
// handling in a process group of its own.
pid_t Spawn(const std::string& program, std::vector<std::string> arguments,
            std::vector<std::string> environment, int input, int output, int errors) {
    const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devnull < 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input >= 0 ? input : devnull, 0);
    posix_spawn_file_actions_adddup2(&actions, output >= 0 ? output : devnull, 1);
    posix_spawn_file_actions_adddup2(&actions, errors >= 0 ? errors : devnull, 2);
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

// Waits for the child until the deadline, with the busy work between
// slices; its wait status, or nothing when it is still running then.
std::optional<int> WaitUntil(pid_t pid, Clock::time_point deadline,
                             const std::function<void()>& busy) {
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return -1;
        if (Clock::now() >= deadline) return std::nullopt;
        const timespec pause{0, 2'000'000};
        nanosleep(&pause, nullptr);
        if (busy) busy();
    }
}

bool ExitedWell(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Answer {
    int status = -1;
    std::string output;
};

// A query program still running when its answer is given up (a deadline,
// or busy work that threw) is stopped.
struct QueryChild {
    pid_t pid = -1;
    int output = -1;
    ~QueryChild() {
        if (output >= 0) close(output);
        if (pid > 0) StopGroup(pid);
    }
};

// Runs a query program and collects its standard output, within a deadline.
std::optional<Answer> Ask(const std::string& program, std::vector<std::string> arguments,
                          std::vector<std::string> environment, int timeoutMillis,
                          const std::function<void()>& busy) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    QueryChild child;
    child.output = pipeFds[0];
    child.pid = Spawn(program, std::move(arguments), std::move(environment), -1, pipeFds[1], -1);
    close(pipeFds[1]);
    if (child.pid < 0) return std::nullopt;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMillis);
    Answer answer;
    for (;;) {
        pollfd wait{child.output, POLLIN, 0};
        const int ready = poll(&wait, 1, std::min(kWaitSliceMillis, MillisLeft(deadline)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return std::nullopt;
        if (ready == 0) {
            if (Clock::now() >= deadline) return std::nullopt;
            busy();
            continue;
        }
        char chunk[4096];
        const ssize_t got = read(child.output, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        answer.output.append(chunk, static_cast<size_t>(got));
        if (answer.output.size() > (1u << 20)) break;  // no sane answer is this long
    }
    const auto status = WaitUntil(child.pid, deadline, busy);
    if (!status) return std::nullopt;
    child.pid = -1;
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

bool CupsReady(const std::string& lpstat, const std::vector<std::string>& environment,
               const std::function<void()>& busy) {
    const auto env = QueryEnvironment(environment);
    auto scheduler = Ask(lpstat, {"lpstat", "-r"}, env, kQueryTimeoutMillis, busy);
    if (!scheduler || !ExitedWell(scheduler->status)) return false;
    bool running = false;
    for (const auto& line : Lines(scheduler->output))
        running |= line == "scheduler is running";
    if (!running) return false;

    auto destination = spooler::ChosenDestination(environment);
    if (!destination) {
        auto answer = Ask(lpstat, {"lpstat", "-d"}, env, kQueryTimeoutMillis, busy);
        if (!answer || !ExitedWell(answer->status)) return false;
        constexpr std::string_view kPrefix = "system default destination: ";
        for (const auto& line : Lines(answer->output)) {
            if (line.starts_with(kPrefix)) destination = line.substr(kPrefix.size());
        }
        if (!destination || destination->empty()) return false;
    }
    // An instance ("queue/instance") accepts jobs when its queue does.
    const std::string queue = destination->substr(0, destination->find('/'));
    auto accepting = Ask(lpstat, {"lpstat", "-a", queue}, env, kQueryTimeoutMillis, busy);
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

void PrinterDevice::Busy() {
    TakeErrors();
    if (whileBusy_) whileBusy_();
}

bool PrinterDevice::Ready() {
    const auto env = Environment();
    const std::function<void()> busy = [this] { Busy(); };
    if (auto lpstat = spooler::FindProgram(env, "lpstat");
        lpstat && spooler::FindProgram(env, "lp")) {
        return CupsReady(*lpstat, env, busy);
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
    auto answer = Ask(*lpq, std::move(arguments), QueryEnvironment(env), kQueryTimeoutMillis, busy);
    return answer && ExitedWell(answer->status);
}

bool PrinterDevice::Open() {
    Cancel();
    message_.clear();
    job_.open = true;
    return true;
}

bool PrinterDevice::StartSpooler() {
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
    int errors[2];
    if (pipe2(errors, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    pid_t pid = -1;
    {
        const EndingSignalsHeld held;
        pid = Spawn(program, std::move(arguments), env, ends[1], -1, errors[1]);
        if (pid > 0) job_.slot = Publish(pid);
    }
    close(ends[1]);
    close(errors[1]);
    if (pid < 0) {
        close(ends[0]);
        close(errors[0]);
        return false;
    }
    shutdown(ends[0], SHUT_RD);
    job_.pid = pid;
    job_.input = ends[0];
    job_.errors = errors[0];
    return true;
}

bool PrinterDevice::Write(std::span<const uint8_t> bytes) {
    if (!JobOpen()) return false;
    if (bytes.empty()) return true;
    if (job_.pid < 0 && !StartSpooler()) {
        EndJob();
        return false;
    }
    Busy();
    size_t sent = 0;
    // The spooler counts as not ready when it takes nothing for the timeout.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMillis_);
    while (sent < bytes.size()) {
        const ssize_t n =
            send(job_.input, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            deadline = Clock::now() + std::chrono::milliseconds(timeoutMillis_);
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            // The spooler has closed its input: it is ending by itself.
            EndJob(std::chrono::milliseconds(500));
            return false;
        }
        if (Clock::now() >= deadline) {
            EndJob();
            return false;
        }
        pollfd wait{job_.input, POLLOUT, 0};
        if (poll(&wait, 1, std::min(kWaitSliceMillis, MillisLeft(deadline))) < 0 &&
            errno != EINTR) {
            EndJob();
            return false;
        }
        Busy();
    }
    return true;
}

bool PrinterDevice::Close() {
    if (!JobOpen()) return false;
    if (job_.pid < 0) {
        job_ = Job{};  // no bytes, no job
        return true;
    }
    // Once its input ends the spooler has the whole job: from here on it is
    // not one to stop when the program ends.
    Withdraw(job_.slot, job_.pid);
    job_.slot = -1;
    close(job_.input);
    job_.input = -1;
    const auto status = WaitUntil(
        job_.pid, Clock::now() + std::chrono::milliseconds(timeoutMillis_), [this] { Busy(); });
    if (!status) {
        EndJob();
        return false;
    }
    job_.pid = -1;  // waited for
    const bool printed = ExitedWell(*status);
    TakeErrors();
    message_ = printed ? "" : spooler::FirstMessageLine(job_.said);
    Forget();
    return printed;
}

void PrinterDevice::Cancel() {
    if (!JobOpen()) return;
    if (job_.pid > 0 && job_.input < 0) {
        // The spooler was given the whole job and is finishing it (the wait
        // for it was left): it is not stopped halfway through.
        Forget();
        return;
    }
    EndJob();
}

void PrinterDevice::TakeErrors() {
    if (job_.errors < 0) return;
    char chunk[512];
    for (;;) {
        const ssize_t got = read(job_.errors, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        const size_t room = kMostErrorBytes - std::min(kMostErrorBytes, job_.said.size());
        job_.said.append(chunk, std::min(room, static_cast<size_t>(got)));
    }
}

void PrinterDevice::EndJob(std::chrono::milliseconds grace) {
    std::optional<int> ownEnd;
    if (job_.pid > 0) {
        ownEnd = WaitUntil(job_.pid, Clock::now() + grace, {});
        // A spooler still running is stopped before its input ends, so that
        // it never takes what it has read so far for a whole job.
        if (!ownEnd) StopGroup(job_.pid);
    }
    TakeErrors();
    // Only a spooler that failed by itself has a word to say about it.
    message_ = ownEnd && !ExitedWell(*ownEnd) ? spooler::FirstMessageLine(job_.said) : "";
    Forget();
}

void PrinterDevice::Forget() {
    Withdraw(job_.slot, job_.pid);
    if (job_.input >= 0) close(job_.input);
    if (job_.errors >= 0) close(job_.errors);
    job_ = Job{};
}

void StopUnfinishedPrintJobs() {
    const int savedErrno = errno;
    for (auto& slot : gUnfinishedJobs) {
        if (const pid_t pid = slot.exchange(0); pid > 0) StopGroup(pid);
    }
    errno = savedErrno;
}

}  // namespace orvante
