#include "terminal/hangup_watch.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>
#include <csignal>
#include <ctime>

namespace orvante {
namespace {

// SIGHUP held back on the test's thread for the length of a test, so that a
// hangup the watch raises waits to be taken rather than ending the tests.
class HeldHangup {
public:
    HeldHangup() {
        sigset_t hup;
        sigemptyset(&hup);
        sigaddset(&hup, SIGHUP);
        ::pthread_sigmask(SIG_BLOCK, &hup, &before_);
        Take(0);  // none left from before
    }
    ~HeldHangup() {
        Take(0);
        ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    // Whether SIGHUP came within the time.
    static bool Take(long millis) {
        sigset_t hup;
        sigemptyset(&hup);
        sigaddset(&hup, SIGHUP);
        const timespec wait{millis / 1000, (millis % 1000) * 1'000'000};
        return ::sigtimedwait(&hup, nullptr, &wait) == SIGHUP;
    }

private:
    sigset_t before_;
};

struct Pipe {
    Pipe() { EXPECT_EQ(::pipe(ends), 0); }
    ~Pipe() {
        for (int fd : ends)
            if (fd >= 0) ::close(fd);
    }
    void CloseWriteEnd() {
        ::close(ends[1]);
        ends[1] = -1;
    }
    int ends[2] = {-1, -1};
};

// The terminal's other end going away (a closed write end stands for it)
// is a hangup, raised as SIGHUP in the process within a second.
TEST(HangupWatch, TerminalThatGoesAwayRaisesSighup) {
    HeldHangup held;
    Pipe terminal;
    HangupWatch watch;
    watch.Start(terminal.ends[0]);
    EXPECT_FALSE(HeldHangup::Take(100)) << "a hangup while the terminal was there";
    terminal.CloseWriteEnd();
    EXPECT_TRUE(HeldHangup::Take(1000));
}

// Input is no hangup, and is left for the host to read; a watch stopped
// before the terminal goes raises nothing.
TEST(HangupWatch, InputOrAStoppedWatchRaisesNothing) {
    HeldHangup held;
    Pipe terminal;
    HangupWatch watch;
    watch.Start(terminal.ends[0]);
    ASSERT_EQ(::write(terminal.ends[1], "k", 1), 1);
    EXPECT_FALSE(HeldHangup::Take(200));
    char key = 0;
    EXPECT_EQ(::read(terminal.ends[0], &key, 1), 1);
    EXPECT_EQ(key, 'k');
    watch.Stop();
    terminal.CloseWriteEnd();
    EXPECT_FALSE(HeldHangup::Take(200));
}

}  // namespace
}  // namespace orvante
