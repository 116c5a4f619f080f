/*
 * Starts a program in a forked child whose standard streams lead to a new pseudo-terminal or, as
 * the options ask, to a pipe, socket or file, and gathers what it writes. Every descriptor but the
 * slave is opened before the fork. Afterwards a thread feeds the input while the caller polls the
 * terminal, the error pipe and the output pipe into three strings. Once these end, or ten seconds
 * pass with nothing to read, the child is reaped and its end becomes one number.
 */
#include "terminal_process.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace orvante::e2e {

namespace {

// Reads what there is; false at the end (EIO on a master whose slave has
// closed counts as the end).
bool ReadSome(int fd, std::string& into) {
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<size_t>(n));
        return true;
    }
    // A read cut short by a signal is not the end: true with nothing appended sends the caller
    // back to poll.
    return n < 0 && errno == EINTR;
}

// Drops a carriage return only right before a line feed: "a\r\nb\r" becomes "a\nb\r". It needs the
// whole text, as a pair may be split between two reads.
std::string WithoutCarriageReturns(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out += bytes[i];
    }
    return out;
}

}  // namespace

TerminalRun RunOnTerminal(const std::vector<std::string>& argv, const TerminalRunOptions& options) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    const std::string slaveName = ::ptsname(master);
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    // Standard input other than the terminal: the child's end and the test's.
    int input[2] = {-1, -1};
    if (options.input == InputFrom::Pipe && ::pipe2(input, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    if (options.input == InputFrom::Socket) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0)
            throw std::runtime_error("socketpair");
        std::swap(input[0], input[1]);
    }
    if (options.input == InputFrom::File) {
        input[0] = ::open(options.inputBytes.c_str(), O_RDONLY | O_CLOEXEC);
        if (input[0] < 0) throw std::runtime_error("no input file " + options.inputBytes);
    }
    int output[2] = {-1, -1};
    char outputPath[] = "/tmp/orvante-out-XXXXXX";
    if (options.output == OutputTo::Pipe && ::pipe2(output, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    // mkostemp fills in the name in place, so outputPath later finds the file; output[0] stays -1
    // and is not polled.
    if (options.output == OutputTo::File) {
        output[1] = ::mkostemp(outputPath, O_CLOEXEC);
        if (output[1] < 0) throw std::runtime_error("mkostemp");
    }

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        ::setsid();
        // After setsid the child has no controlling terminal, and O_NOCTTY leaves it to the ioctl
        // below to give it one.
        const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
        if (slave < 0) ::_exit(126);
        if (options.controllingTerminal) ::ioctl(slave, TIOCSCTTY, 0);
        winsize size{25, 80, 0, 0};
        ::ioctl(slave, TIOCSWINSZ, &size);
        ::dup2(input[0] >= 0 ? input[0] : slave, 0);
        ::dup2(output[1] >= 0 ? output[1] : slave, 1);
        ::dup2(err[1], 2);
        // A slave that itself got number 0, 1 or 2 is now a standard stream and must stay open.
        if (slave > 2) ::close(slave);
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0)
            ::_exit(126);
        // The group goes first: once the user has changed, the right to change the group may be
        // gone.
        if (options.user && (::setgid(*options.user) != 0 || ::setuid(*options.user) != 0))
            ::_exit(126);
        std::vector<char*> args, env;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : options.environment)
            env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
        ::execve(args[0], args.data(), env.data());
        ::_exit(127);
    }
    ::close(err[1]);
    // While this process held the child's ends of the output pipes, reading them would never reach
    // the end.
    if (input[0] >= 0) ::close(input[0]);
    if (output[1] >= 0) ::close(output[1]);
    // The bytes go in beside the reading, so that a program that writes
    // as it reads is never stuck on a full pipe.
    std::thread writer;
    if (input[1] >= 0) {
        writer = std::thread([fd = input[1], bytes = options.inputBytes] {
            ::signal(SIGPIPE, SIG_IGN);
            for (size_t at = 0; at < bytes.size();) {
                const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
            ::close(fd);
        });
    }

    TerminalRun run;
    std::string terminal;
    // The same order as `into`. poll skips an entry whose descriptor is negative, which is how an
    // absent or ended stream drops out.
    pollfd fds[3] = {{master, POLLIN, 0}, {err[0], POLLIN, 0}, {output[0], POLLIN, 0}};
    std::string* into[3] = {&terminal, &run.err, &run.out};
    // Until the error stream and standard output end and the terminal has
    // nothing more: the master reads EIO once no process holds the slave.
    bool timedOut = false;
    while (fds[0].fd >= 0 || fds[1].fd >= 0 || fds[2].fd >= 0) {
        if (::poll(fds, 3, 10000) <= 0) {
            timedOut = true;
            break;
        }
        for (int k = 0; k < 3; ++k) {
            // A hangup alone must be read too, or the stream would never be retired and poll would
            // return at once for ever.
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (!ReadSome(fds[k].fd, *into[k])) fds[k].fd = -1;
        }
    }
    ::close(master);
    ::close(err[0]);
    if (output[0] >= 0) ::close(output[0]);
    int status = 0;
    // A program that went on to take the terminal is not what these runs are for.
    if (timedOut) ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    if (writer.joinable()) writer.join();
    // As a shell reports it: exit code 3 gives 3, an end by SIGKILL (9) gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (options.output == OutputTo::File) {
        std::ifstream written(outputPath, std::ios::binary);
        run.out.assign(std::istreambuf_iterator<char>(written), {});
        std::remove(outputPath);
    }
    run.terminal = WithoutCarriageReturns(terminal);
    return run;
}

}  // namespace orvante::e2e
