#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/dos_file_system.h"
#include "search_test_support.h"
#include "viewer/segment_indexer.h"

namespace orvante::testing {
namespace {

using Failure = HostReadSeam::Failure;
constexpr int kLines = 100000;
constexpr int kForever = 1 << 30;
constexpr int64_t kMiddle = 700000;

// End and the search in a file whose host reads fail from the k-th on,
// read by the PC alone or with side processors in small segments.
class ReadFaults : public SearchTest {
protected:
    void Prepare(int sideProcessors) {
        dir.Write("BIG.TXT", NumberedLines(kLines));
        M().Processors().SetWorkers(sideProcessors);
        SetSegmentSizes(M(), 16 * 1024, 0);
    }
    // The first host read past the middle of the file fails count times
    // in a row; or every read there fails, for good.
    void FailReadsPastTheMiddle(int count, Failure how) {
        M().Files().SetHostReadHook([this, count, how](int64_t at) {
            if (at < kMiddle) return;
            if (count == kForever || reads.fetch_add(1) == 0) M().Files().FailHostReads(count, how);
        });
    }
    void Heal() {
        M().Files().SetHostReadHook({});
        M().Files().FailHostReads(0);
    }
    std::atomic<int> reads{0};  // past the middle
};

struct PassingCase {
    const char* name;
    int failures;
    Failure how;
    int sideProcessors;
};

class PassingReadFaults : public ReadFaults, public ::testing::WithParamInterface<PassingCase> {};

// A read that fails up to three times in a row is read again: End shows the
// file's last line, as without the fault.
TEST_P(PassingReadFaults, EndStillShowsTheLastLine) {
    const PassingCase& c = GetParam();
    Prepare(c.sideProcessors);
    FailReadsPastTheMiddle(c.failures, c.how);
    pc.host.KeyAt(0, keys::End);
    Open("BIG.TXT");
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(Row(height), "Line " + std::to_string(kLines));
    EXPECT_EQ(V().Index.IndexComplete(), -1);
    EXPECT_EQ(V().Index.IndexedCount(), kLines + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PassingReadFaults,
    ::testing::Values(PassingCase{"OneError", 1, Failure::Error, 0},
                      PassingCase{"ThreeEmptyReads", 3, Failure::NoBytes, 0},
                      PassingCase{"ThreeErrorsOnTheSideProcessors", 3, Failure::Error, 3},
                      PassingCase{"OneEmptyReadOnTheSideProcessors", 1, Failure::NoBytes, 3}),
    [](const ::testing::TestParamInfo<PassingCase>& p) { return std::string(p.param.name); });

class LastingReadFault : public ReadFaults, public ::testing::WithParamInterface<int> {};

// A read that goes on failing is the read fault: End cannot reach the end,
// so the window stays where it was and the file is not taken to end there.
// Once the device reads again, the next End and the search get the whole
// file.
TEST_P(LastingReadFault, LeavesTheWindowAndTheNextKeyReadsOn) {
    Prepare(GetParam());
    FailReadsPastTheMiddle(kForever, Failure::Error);
    pc.host.KeyAt(0, keys::End);
    Open("BIG.TXT");
    EXPECT_EQ(Row(1), "Line 1");
    EXPECT_EQ(Row(height), "Line 18");
    EXPECT_EQ(V().Index.IndexComplete(), 0);
    EXPECT_LT(V().Index.IndexedCount(), kLines);

    Heal();
    Press(keys::End);
    Resume();
    EXPECT_EQ(Row(height), "Line " + std::to_string(kLines));
    EXPECT_EQ(V().Index.IndexComplete(), -1);
    Press(keys::Home);
    Search("line 90000");
    Resume();
    EXPECT_EQ(Row(2), "Line 90000");
    EXPECT_EQ(PaintedRuns(), Highlight(2, 1, 10));
}

// The search meets the fault: it does not go round to the start as if the
// file ended there; searched again once the device reads, it finds the line.
TEST_P(LastingReadFault, StopsASearchThatTheNextSearchFinishes) {
    Prepare(GetParam());
    FailReadsPastTheMiddle(kForever, Failure::Error);
    SearchTypedAhead("line 90000", {keys::Enter, keys::Escape});  // Escape: the not-found box
    Open("BIG.TXT");
    EXPECT_EQ(V().Index.IndexComplete(), 0);
    EXPECT_EQ(S().SearchWrapped, 0);
    EXPECT_EQ(Row(1), "Line 1");

    Heal();
    Search("line 90000");
    Resume();
    EXPECT_EQ(Row(2), "Line 90000");
}

INSTANTIATE_TEST_SUITE_P(Readers, LastingReadFault, ::testing::Values(0, 3),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return p.param == 0 ? std::string("ByItself")
                                                 : std::string("WithSideProcessors");
                         });

}  // namespace
}  // namespace orvante::testing
