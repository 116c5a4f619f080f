#include <gtest/gtest.h>

#include <algorithm>

#include "screen/console.h"
#include "viewer/segment_indexer.h"
#include "viewer/view_file.h"
#include "viewer/viewer_state.h"
#include "viewer_test_support.h"

namespace orvante::testing {
namespace {

// Runs End in a file of the given lines on a host whose clock moves on by
// microsPerLook at every look, and notes what the box row showed meanwhile.
// With side processors, End reads the file in segments of segmentBytes.
struct EndRun {
    explicit EndRun(int lines, uint64_t microsPerLook, int sideProcessors = 0,
                    int64_t segmentBytes = 0, const std::string& longLine = "")
        : EndRun(longLine + NumberedLines(lines), microsPerLook, sideProcessors, segmentBytes) {}
    EndRun(const std::string& text, uint64_t microsPerLook, int sideProcessors,
           int64_t segmentBytes) {
        dir.Write("LONG.TXT", text);
        EXPECT_TRUE(pc.machine.Files().SetCurrentHostDirectory(dir.Path()));
        pc.machine.Processors().SetWorkers(sideProcessors);
        SetSegmentSizes(pc.machine, segmentBytes, 0);
        pc.host.watch = [this](Machine& m) {
            const std::string row = RowText(m, 5, 31, 18);
            if (row.find("Reading...") != std::string::npos) boxRows.push_back(row);
        };
        // End waits in the keyboard before the viewer starts, so that it
        // comes long before the background indexing is done.
        pc.machine.Keyboard().Store(keys::End);
        pc.host.Key(keys::Escape);  // after End: an Escape during it would stop it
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

// Read by End itself, by side processors in segments, and by side
// processors through a line of many segments before the rest.
class ProgressBoxOfEnd : public ::testing::TestWithParam<int> {
protected:
    static EndRun Run() {
        switch (GetParam()) {
            case 0:
                return EndRun(200000, 100'000);
            case 1:
                return EndRun(200000, 100'000, 3, 16'384);
            default:  // the line is half the file: the box shows while it is read
                return EndRun(200000, 100'000, 3, 256, std::string(3'000'000, 'x') + "\r\n");
        }
    }
};
INSTANTIATE_TEST_SUITE_P(Readers, ProgressBoxOfEnd, ::testing::Values(0, 1, 2));

TEST_P(ProgressBoxOfEnd, ShowsWhileALongEndReadsAndIsGoneBeforeTheLastPage) {
    EndRun run = Run();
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
    // Also while a line is read that many segments hold.
    if (GetParam() == 2) {
        EXPECT_LT(shares.front(), 50);
    }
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
