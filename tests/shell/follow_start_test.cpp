// A start on a file asked to follow it (-f): the viewer fills the terminal
// at the file's end and keeps it there as the file grows, also after the
// terminal is made smaller under it.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <string>

#include "../viewer/viewer_test_support.h"
#include "platform/program_exit.h"
#include "shell/shell_state.h"
#include "shell/start_up.h"

namespace orvante::testing {
namespace {

constexpr uint64_t kMilli = 1000;

std::string Lines(int from, int to) {
    std::string s;
    for (int k = from; k <= to; ++k)
        s += "Line " + std::to_string(k) + "\r\n";
    return s;
}

// What a screen of any size showed: its size, the first and last text rows
// of the window (row 4 and row H - 4) and the bottom border (row H - 3).
struct Seen {
    int columns = 0, rows = 0;
    std::string top, last, border;
};

Seen LookNow(Machine& m) {
    Seen s{m.Video().Columns(), m.Video().Rows(), {}, {}, {}};
    const auto row = [&](int r) {
        std::string text = RowText(m, r, 3, s.columns - 4);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    };
    s.top = row(4);
    s.last = row(s.rows - 4);
    s.border = RowText(m, s.rows - 3, 1, s.columns);
    return s;
}

TEST(FollowStart, TheEndStaysInViewThroughAResize) {
    TempFolder dir;
    dir.Write("LOG.TXT", Lines(1, 100));
    HeadlessHost host;
    Machine pc(MachineConfig{}, host);
    host.SetDisplaySize(100, 40);
    ASSERT_TRUE(pc.Files().SetCurrentHostDirectory(dir.Path()));
    Shell(pc).FollowAtStart = true;

    std::deque<Seen> seen;
    host.ActionAt(500 * kMilli, [&] { seen.push_back(LookNow(pc)); });
    host.ActionAt(1000 * kMilli, [&] { host.SetDisplaySize(100, 30); });
    host.ActionAt(1500 * kMilli, [&] { seen.push_back(LookNow(pc)); });
    host.ActionAt(2000 * kMilli, [&] {
        std::ofstream(dir.Path("LOG.TXT"), std::ios::binary | std::ios::app) << Lines(101, 105);
    });
    host.ActionAt(2100 * kMilli, [&] { seen.push_back(LookNow(pc)); });
    host.KeyAt(3000 * kMilli, Keystroke{'q', 0});
    const std::string path = pc.Files().DosPathOf(dir.Path()) + "\\";
    try {
        StartUpWithFile(pc, path, "LOG.TXT");
        ADD_FAILURE() << "q did not end the program";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.code, 0);
    }

    ASSERT_EQ(seen.size(), 3u);
    const std::string note = "[ Waiting for data... ]";
    // 33 rows of text on 100 x 40, then 23 on 100 x 30.
    EXPECT_EQ(seen[0].rows, 40);
    EXPECT_EQ(seen[0].top, "Line 68");
    EXPECT_EQ(seen[0].last, "Line 100");
    EXPECT_NE(seen[0].border.find(note), std::string::npos) << seen[0].border;
    EXPECT_EQ(seen[1].rows, 30);
    EXPECT_EQ(seen[1].top, "Line 78");
    EXPECT_EQ(seen[1].last, "Line 100");
    EXPECT_NE(seen[1].border.find(note), std::string::npos) << seen[1].border;
    EXPECT_EQ(seen[2].top, "Line 83");
    EXPECT_EQ(seen[2].last, "Line 105");
    EXPECT_NE(seen[2].border.find(note), std::string::npos) << seen[2].border;
}

}  // namespace
}  // namespace orvante::testing
