/*
 * Turns a list of environment entries into a choice of print client, the arguments for a job, and
 * a yes or no on whether jobs are taken now. Find fills a PrintSpooler from the small lookup
 * functions, and Ready then runs the matching query program through Ask, which collects its output
 * under one deadline. The CUPS path reads the wording of the answers, while the lpr path goes by
 * the exit status alone. No state is kept between calls, so each Ready asks afresh.
 */
#include "platform/print_spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/child_process.h"
#include "platform/owned_fd.h"

namespace orvante {

namespace spooler {

// The first matching entry wins. The size test comes before the '=' test so that the index stays
// inside the entry: for PATH, "PATH=/bin" has '=' at index 4 and gives "/bin", while "PATHS=/x"
// has 'S' there and is passed over. "PATH=" gives an empty string, which is not the same as no
// value.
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
        // A variable set to nothing counts as unset, so an empty LPDEST still lets PRINTER choose.
        if (value && !value->empty()) return value;
    }
    return std::nullopt;
}

// Tries the PATH entries from left to right and returns the first hit. With "/a::/b" the
// candidates for lp are "/a/lp", "./lp" and "/b/lp". The fallback list serves an absent PATH only;
// one that is set but empty has a single empty entry.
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
        // A directory usually has execute permission too, so access alone would accept one bearing
        // the program's name.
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
        // The last line may have no newline: for "abc" end is 3, and removing end + 1 characters
        // would go past the view, hence the limit.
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

// How long one query of the spooler's state may take.
constexpr std::chrono::milliseconds kQueryTime{5000};
// No sane answer to a query is longer than this.
constexpr size_t kMostAnswerBytes = 1 << 20;

// The status stays -1 until the child has been waited for; Ask returns an Answer only after that.
struct Answer {
    int status = -1;
    std::string output;
};

// Runs a query program and collects its standard output, within the query
// time; busy is done between short waits. A query still running when its
// answer is given up (the time is over, or busy threw) is stopped.
std::optional<Answer> Ask(const std::string& program, std::vector<std::string> arguments,
                          const std::vector<std::string>& environment,
                          const std::function<void()>& busy) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    const OwnedFd output(ends[0]);
    ChildProcess child;
    {
        // Our copy of the write end must close once the child has started. While it stayed open,
        // read would never report the end of the output.
        const OwnedFd theirs(ends[1]);
        child = ChildProcess::Start(program, std::move(arguments), environment,
                                    {.output = theirs.Get()}, ChildProcess::AtProgramEnd::Stopped);
    }
    if (!child.Running()) return std::nullopt;
    const auto deadline = Clock::now() + kQueryTime;
    Answer answer;
    for (;;) {
        // This goes negative once the deadline has passed, and poll would take a negative timeout
        // as a wait without end. The clamp to 0 prevents that, and its upper bound of 10 ms lets
        // busy run often.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd wait{output.Get(), POLLIN, 0};
        const int ready =
            ::poll(&wait, 1, static_cast<int>(std::clamp<int64_t>(left.count(), 0, 10)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return std::nullopt;
        if (ready == 0) {
            if (Clock::now() >= deadline) return std::nullopt;
            if (busy) busy();
            continue;
        }
        char chunk[4096];
        const ssize_t got = ::read(output.Get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        answer.output.append(chunk, static_cast<size_t>(got));
        if (answer.output.size() > kMostAnswerBytes) break;
    }
    // The end of the output is not the end of the program, so its exit is waited for separately,
    // within what remains of the same deadline.
    const auto status = child.WaitUntil(deadline, busy);
    if (!status) return std::nullopt;
    answer.status = *status;
    return answer;
}

// The spooler's answers are read in the C locale, where their wording is fixed.
std::vector<std::string> QueryEnvironment(std::vector<std::string> environment) {
    // Earlier LC_ALL entries go first, so that the one added below is the only one. LANG and the
    // other LC_ variables may stay, since LC_ALL overrides them.
    std::erase_if(environment, [](const std::string& entry) {
        return entry.starts_with("LC_ALL=") || entry.starts_with("LANGUAGE=");
    });
    environment.push_back("LC_ALL=C");
    return environment;
}

// A final newline adds no empty line, but blank lines inside are kept: "a\n\nb\n" gives "a", ""
// and "b".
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

// Asks up to three questions in turn, each with its own time limit, and the first that fails or
// gets no usable answer makes the result false. The destination is a copy, so a default found here
// is not remembered by the PrintSpooler.
bool CupsReady(const std::string& lpstat, std::optional<std::string> destination,
               const std::vector<std::string>& environment, const std::function<void()>& busy) {
    const auto env = QueryEnvironment(environment);
    auto scheduler = Ask(lpstat, {"lpstat", "-r"}, env, busy);
    if (!scheduler || !ExitedWell(scheduler->status)) return false;
    bool running = false;
    for (const auto& line : Lines(scheduler->output))
        running |= line == "scheduler is running";
    if (!running) return false;

    if (!destination) {
        auto answer = Ask(lpstat, {"lpstat", "-d"}, env, busy);
        if (!answer || !ExitedWell(answer->status)) return false;
        constexpr std::string_view kPrefix = "system default destination: ";
        for (const auto& line : Lines(answer->output)) {
            if (line.starts_with(kPrefix)) destination = line.substr(kPrefix.size());
        }
        if (!destination || destination->empty()) return false;
    }
    // An instance ("queue/instance") accepts jobs when its queue does.
    const std::string queue = destination->substr(0, destination->find('/'));
    auto accepting = Ask(lpstat, {"lpstat", "-a", queue}, env, busy);
    if (!accepting || !ExitedWell(accepting->status)) return false;
    for (const auto& line : Lines(accepting->output)) {
        // The space after the name keeps queue "laser" from matching "laser2 accepting requests",
        // and "laser not accepting requests" does not match either.
        if (line.starts_with(queue + " accepting requests")) return true;
    }
    return false;
}

}  // namespace

// Only the client decides the kind. If lp is found without lpstat, lpr is not tried: query stays
// empty and Ready answers false.
std::optional<PrintSpooler> PrintSpooler::Find(const std::vector<std::string>& environment) {
    PrintSpooler spooler;
    spooler.destination = spooler::ChosenDestination(environment);
    if (auto lp = spooler::FindProgram(environment, "lp")) {
        spooler.kind = Kind::Cups;
        spooler.client = *lp;
        spooler.query = spooler::FindProgram(environment, "lpstat");
        return spooler;
    }
    if (auto lpr = spooler::FindProgram(environment, "lpr")) {
        spooler.kind = Kind::Lpr;
        spooler.client = *lpr;
        spooler.query = spooler::FindProgram(environment, "lpq");
        return spooler;
    }
    return std::nullopt;
}

// For destination "office" and title "Report" this gives lp -s -d office -t Report, or lpr -P
// office -J Report. Each value is an element of its own, so blanks in a title need no quoting
// here.
std::vector<std::string> PrintSpooler::JobArguments(const std::string& title) const {
    const bool cups = kind == Kind::Cups;
    // lp is told to be silent: its job number would land on the PC's screen.
    std::vector<std::string> arguments =
        cups ? std::vector<std::string>{"lp", "-s"} : std::vector<std::string>{"lpr"};
    if (destination) {
        arguments.push_back(cups ? "-d" : "-P");
        arguments.push_back(*destination);
    }
    if (!title.empty()) {
        arguments.push_back(cups ? "-t" : "-J");
        arguments.push_back(title);
    }
    return arguments;
}

bool PrintSpooler::Ready(const std::vector<std::string>& environment,
                         const std::function<void()>& busy) const {
    if (!query) return false;
    if (kind == Kind::Cups) return CupsReady(*query, destination, environment, busy);
    // lpq answers for the daemon and the destination together.
    std::vector<std::string> arguments{"lpq"};
    if (destination) {
        arguments.push_back("-P");
        arguments.push_back(*destination);
    }
    auto answer = Ask(*query, std::move(arguments), QueryEnvironment(environment), busy);
    return answer && ExitedWell(answer->status);
}

}  // namespace orvante
