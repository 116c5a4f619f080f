#include <gtest/gtest.h>

#include <algorithm>

#include "screen/console.h"
#include "viewer/view_file.h"
#include "viewer/viewer_state.h"
#include "viewer_test_support.h"

namespace orvante::testing {
namespace {

// Runs End in a file of the given lines on a host whose clock moves on by
// microsPerLook at every look, and notes what the box row showed meanwhile.
struct EndRun {
    explicit EndRun(int lines, uint64_t microsPerLook) {
        dir.Write("LONG.TXT", NumberedLines(lines));
        EXPECT_TRUE(pc.machine.Files().SetCurrentHostDirectory(dir.Path()));
        pc.host.watch = [this](Machine& m) {
            const std::string row = RowText(m, 5, 31, 18);
            if (row.find("Reading...") != std::string::npos) boxRows.push_back(row);
        };
        // End waits in the keyboard before the viewer starts, so that it
        // comes long before the background indexing is done.
        pc.machine.Keyboard().Store(keys::End);
        pc.host.KeyAt(1'000'000, keys::Escape);
        pc.host.microsPerLook = microsPerLook;
        std::string name = "LONG.TXT";
        int16_t attr = 0x1E, mode = 1;
        Locate(pc.machine, 3, 2);
        ViewFile(pc.machine, name, 76, 18, attr, 1, mode);
    }
    SnapshotPc pc;
    TempFolder dir;
    std::vector<std::string> boxRows;
};

TEST(ProgressBox, ShowsWhileALongEndReadsAndIsGoneBeforeTheLastPage) {
    EndRun run(200000, 100'000);
    ASSERT_FALSE(run.boxRows.empty());
    // Black on white, double line: the box's corner and the text as drawn.
    EXPECT_EQ(run.boxRows.front().substr(1, 11), "Reading... ");
    // Updated as the reading goes on: the share only grows.
    std::vector<int> shares;
    for (const std::string& row : run.boxRows) {
        const int share = std::stoi(row.substr(12, 3));
        if (shares.empty() || shares.back() != share) shares.push_back(share);
    }
    EXPECT_GE(shares.size(), 2u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_LE(shares.back(), 100);
    // The last page, and nothing of the box over it.
    EXPECT_EQ(RowText(run.pc.machine, 21, 3, 11), "Line 200000");
    EXPECT_EQ(RowText(run.pc.machine, 5, 3, 76), Padded("Line 199984", 76));
    EXPECT_EQ(AttrAt(run.pc.machine, 5, 40), 0x1E);
    EXPECT_EQ(AttrAt(run.pc.machine, 7, 50), 0x1E);
}

TEST(ProgressBox, QuickWorkNeverShowsIt) {
    EndRun run(20000, 0);
    EXPECT_TRUE(run.boxRows.empty());
    EXPECT_EQ(RowText(run.pc.machine, 21, 3, 10), "Line 20000");
}

}  // namespace
}  // namespace orvante::testing
