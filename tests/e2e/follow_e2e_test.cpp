// Following a log in the real program in tmux: F, and lines written to it
// appear without a key; a key that moves the window stops following and
// End takes it up again; following by name (started from the command line)
// goes on into the file a rotation makes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "headless/host_temp_folder.h"
#include "tmux_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;

std::string LogLines(const std::string& name, int from, int to) {
    std::string s;
    for (int k = from; k <= to; ++k)
        s += name + " " + std::to_string(k) + "\n";
    return s;
}

void Append(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << bytes;
}

// Text row r of the viewer's window (rows 4 to 21, columns 3 to 78), and
// its bottom border.
std::string WindowRow(const PaneCapture& c, int r) {
    std::string row = c.Text(3 + r, 3, 76);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}
bool Following(const PaneCapture& c) {
    return c.Text(22).find("[ Waiting for data... ]") != std::string::npos;
}

// The program on APP.LOG of a folder of its own, started with the options.
class FollowedLog {
public:
    FollowedLog(std::vector<std::string> options, const std::string& lines) {
        folder_.Write("APP.LOG", lines);
        SessionOptions session;
        session.program = ORVANTE_BINARY;
        session.arguments = std::move(options);
        session.arguments.push_back("APP.LOG");
        session.workingDirectory = folder_.Path();
        session_.emplace(session);
    }

    std::filesystem::path Log(const std::string& name = "APP.LOG") const {
        return folder_.Root() / name;
    }
    TmuxSession& Session() { return *session_; }
    // Waits for the window to show what done asks; false (the screen in
    // the failure) when it does not within five seconds.
    ::testing::AssertionResult Shows(const std::function<bool(const PaneCapture&)>& done) {
        std::optional<PaneCapture> last;
        if (session_->WaitFor(done, 5s, &last)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << (last ? last->Picture() : "nothing captured");
    }
    void Quit() {
        session_->SendKeys({"q"});
        EXPECT_EQ(session_->WaitForExit(5s), 0);
    }

private:
    HostTempFolder folder_;
    std::optional<TmuxSession> session_;
};

TEST(FollowE2e, WrittenLinesShowWithoutAKeyUntilAKeyMovesTheWindow) {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    FollowedLog log({}, LogLines("Log line", 1, 30));
    ASSERT_TRUE(log.Shows([](const PaneCapture& c) { return WindowRow(c, 1) == "Log line 1"; }));
    log.Session().SendKeys({"F"});
    ASSERT_TRUE(log.Shows(
        [](const PaneCapture& c) { return WindowRow(c, 18) == "Log line 30" && Following(c); }));

    Append(log.Log(), LogLines("Log line", 31, 40));
    EXPECT_TRUE(log.Shows([](const PaneCapture& c) {
        return WindowRow(c, 1) == "Log line 23" && WindowRow(c, 18) == "Log line 40" &&
               Following(c);
    }));

    log.Session().SendKeys({"Up"});
    ASSERT_TRUE(log.Shows(
        [](const PaneCapture& c) { return WindowRow(c, 18) == "Log line 39" && !Following(c); }));
    Append(log.Log(), LogLines("Log line", 41, 45));
    std::this_thread::sleep_for(300ms);
    const PaneCapture stopped = log.Session().Capture();
    EXPECT_EQ(WindowRow(stopped, 18), "Log line 39") << stopped.Picture();

    log.Session().SendKeys({"End"});
    EXPECT_TRUE(log.Shows(
        [](const PaneCapture& c) { return WindowRow(c, 18) == "Log line 45" && Following(c); }));
    Append(log.Log(), LogLines("Log line", 46, 46));
    EXPECT_TRUE(log.Shows(
        [](const PaneCapture& c) { return WindowRow(c, 18) == "Log line 46" && Following(c); }));
    log.Quit();
}

TEST(FollowE2e, ByNameTheNewFileOfARotationIsFollowed) {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    FollowedLog log({"--follow-name", "+F"}, LogLines("Old", 1, 30));
    ASSERT_TRUE(log.Shows(
        [](const PaneCapture& c) { return WindowRow(c, 18) == "Old 30" && Following(c); }));

    std::filesystem::rename(log.Log(), log.Log("APP.LOG.1"));
    Append(log.Log(), LogLines("New", 1, 3));
    EXPECT_TRUE(log.Shows([](const PaneCapture& c) {
        return WindowRow(c, 1) == "New 1" && WindowRow(c, 3) == "New 3" &&
               WindowRow(c, 4).empty() &&
               c.Text(22).find("[ New file under the name: waiting for data... ]") !=
                   std::string::npos;
    }));
    Append(log.Log(), LogLines("New", 4, 4));
    Append(log.Log("APP.LOG.1"), LogLines("Old", 31, 31));
    EXPECT_TRUE(log.Shows([](const PaneCapture& c) {
        return WindowRow(c, 4) == "New 4" && WindowRow(c, 5).empty();
    }));
    log.Quit();
}

}  // namespace
}  // namespace orvante::e2e
