#include <gtest/gtest.h>

#include <string>

#include "platform/scan_codes.h"
#include "search_test_support.h"
#include "viewer/pager_keys.h"
#include "viewer/segment_indexer.h"
#include "viewer/tail_paging.h"

namespace orvante::testing {
namespace {

constexpr int kLines = 1000000;
constexpr uint64_t kEscapeAt = 1'500'000;
constexpr uint64_t kMicrosPerLook = 50'000;

// Long work on a clock that runs on at every look (50 ms), read by the PC
// alone or with side processors in small segments; Escape comes 1.5 s in,
// while the progress box shows.
class StopWithEscape : public SearchTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        dir.Write("BIG.TXT", NumberedLines(kLines));
        M().Processors().SetWorkers(GetParam());
        SetSegmentSizes(M(), 16 * 1024, 0);
        pc.host.watch = [this](Machine& m) {
            const std::string row = RowText(m, 5, 31, 18);
            if (row.find("...") != std::string::npos) {
                boxSeen = true;
                lastBoxAt = pc.host.HeadlessHost::NowMicros();
            } else if (boxSeen && foundAtStop == 0) {
                foundAtStop = Viewer(m).Index.IndexedCount();
            }
        };
        pc.host.microsPerLook = kMicrosPerLook;
    }
    // The keys typed before the viewer starts, Escape (or the key given)
    // 1.5 s in, then the Escape that leaves the viewer.
    void RunWithEscape(std::initializer_list<Keystroke> keys, Keystroke stop = keys::Escape) {
        for (const Keystroke k : keys)
            pc.host.KeyAt(0, k);
        pc.host.KeyAt(kEscapeAt, stop);
        Open("BIG.TXT");
        pc.host.microsPerLook = 0;
    }
    bool boxSeen = false;
    uint64_t lastBoxAt = 0;
    int64_t foundAtStop = 0;  // the lines indexed when the box went
};

// End that indexes stops within a look or two: the box goes, the window stays where it
// was, the lines found are kept (the indexer goes on from them while no key
// waits), and the next End shows the last page.
TEST_P(StopWithEscape, EndStopsTheWindowStaysAndTheLinesFoundAreKept) {
    // A last page further back than the tail reads: End indexes first.
    SetTailSizes(M(), 0, 16);
    RunWithEscape({keys::End});
    ASSERT_TRUE(boxSeen);
    EXPECT_GE(lastBoxAt, kEscapeAt - 10 * kMicrosPerLook);  // it showed until the Escape
    EXPECT_LE(lastBoxAt, kEscapeAt + 2 * kMicrosPerLook);   // and went within 100 ms
    EXPECT_EQ(Row(1), "Line 1");
    EXPECT_EQ(Row(height), "Line 18");
    EXPECT_EQ(AttrAt(M(), 5, 40), windowAttr);  // nothing of the box left
    EXPECT_GT(foundAtStop, 1000);
    EXPECT_LT(foundAtStop, kLines);

    Press(keys::End);
    Resume();
    EXPECT_EQ(Row(height), "Line " + std::to_string(kLines));
    EXPECT_EQ(V().Index.IndexComplete(), -1);
}

// On the last page End found from the file's end, a key that needs line
// numbers waits for the index the same way: Escape stops the wait, the
// window stays on that page, the key is not taken (no search dialog), and
// the index goes on behind it while no key waits.
TEST_P(StopWithEscape, AWaitForLineNumbersStopsOnTheLastPage) {
    RunWithEscape({keys::End, keys::F3});
    ASSERT_TRUE(boxSeen);
    EXPECT_LE(lastBoxAt, kEscapeAt + 2 * kMicrosPerLook);
    EXPECT_GT(foundAtStop, 0);
    EXPECT_LT(foundAtStop, kLines);
    EXPECT_EQ(V().Index.IndexComplete(), -1);
    EXPECT_FALSE(V().Tail.Shown());
    EXPECT_EQ(Row(1), "Line " + std::to_string(kLines - 17));
    EXPECT_EQ(Row(height), "Line " + std::to_string(kLines));
    EXPECT_EQ(AttrAt(M(), 5, 40), windowAttr);
}

// A search through the file not yet indexed stops the same way, with no
// "not found" box: the window stays, and a search again goes on.
TEST_P(StopWithEscape, ASearchStopsWithoutSayingItFoundNothing) {
    RunWithEscape({keys::F3, keys::AltC, {'n', 0}, {'o', 0}, {'n', 0}, {'e', 0}, keys::Enter});
    ASSERT_TRUE(boxSeen);
    EXPECT_LE(lastBoxAt, kEscapeAt + 2 * kMicrosPerLook);
    EXPECT_EQ(Row(1), "Line 1");
    EXPECT_TRUE(PaintedRuns().empty());
    EXPECT_LT(foundAtStop, kLines);

    Search("line 300000");
    Resume();
    EXPECT_EQ(Row(2), "Line 300000");
}

// In a pager start Ctrl+C stops the work as Escape does; in the bare
// program's viewer the box leaves it to the viewer, which has no use for it,
// and End goes on to the last page.
TEST_P(StopWithEscape, CtrlCStopsEndInAPagerStart) {
    constexpr Keystroke kCtrlC{3, scan::kLetterC};
    SetTailSizes(M(), 0, 16);
    SetPagerKeys(M(), true);
    RunWithEscape({keys::End}, kCtrlC);
    ASSERT_TRUE(boxSeen);
    EXPECT_LE(lastBoxAt, kEscapeAt + 2 * kMicrosPerLook);
    EXPECT_EQ(Row(1), "Line 1");
    EXPECT_LT(foundAtStop, kLines);
}

TEST_P(StopWithEscape, CtrlCLeavesEndToFinishInTheBareProgram) {
    constexpr Keystroke kCtrlC{3, scan::kLetterC};
    SetTailSizes(M(), 0, 16);
    RunWithEscape({keys::End}, kCtrlC);
    ASSERT_TRUE(boxSeen);
    EXPECT_GT(lastBoxAt, kEscapeAt + 2 * kMicrosPerLook);
    EXPECT_EQ(Row(height), "Line " + std::to_string(kLines));
}

INSTANTIATE_TEST_SUITE_P(Readers, StopWithEscape, ::testing::Values(0, 3),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return p.param == 0 ? std::string("ByItself")
                                                 : std::string("WithSideProcessors");
                         });

}  // namespace
}  // namespace orvante::testing
