#include "terminal/hangup_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

namespace orvante {

namespace {

void Watch(int terminalFd, int stopFd) {
    // No events asked of the terminal: a hangup or an error is reported
    // anyway, and input stays the host's to read.
    pollfd fds[2] = {{terminalFd, 0, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            ::kill(::getpid(), SIGHUP);
            return;
        }
    }
}

}  // namespace

void HangupWatch::Start(int terminalFd) {
    Stop();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    stopRead_ = fds[0];
    stopWrite_ = fds[1];
    // The thread takes no signals: the handlers run on the program's own
    // thread, as they would without it.
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
        thread_ = std::thread(Watch, terminalFd, stopRead_);
    } catch (...) {
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        Stop();
        throw;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void HangupWatch::Stop() {
    if (thread_.joinable()) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopWrite_, &byte, 1);
        thread_.join();
    }
    for (int* fd : {&stopRead_, &stopWrite_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

}  // namespace orvante
