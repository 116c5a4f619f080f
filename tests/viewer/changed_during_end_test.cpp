// A file cut, grown or written anew while End's segment scans read it: End
// finishes on the file as it is, in the same key.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "platform/dos_file_system.h"
#include "search_test_support.h"
#include "viewer/segment_indexer.h"

namespace orvante::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kLines = 200000;

enum class Change { Cut, Grow, Replace };

// What the file is after the change.
std::string Changed(Change change) {
    switch (change) {
        case Change::Cut:
            return NumberedLines(kLines / 3);
        case Change::Grow:
            return NumberedLines(kLines + 5000);
        case Change::Replace:
            break;
    }
    std::string s;
    for (int k = 1; k <= kLines / 2; ++k)
        s += "New " + std::to_string(k) + "\r\n";
    return s;
}

class ChangedDuringEnd : public SearchTest,
                         public ::testing::WithParamInterface<std::tuple<Change, int>> {};

// The file changes before the k-th read from the host past the first 512 KiB,
// which End's side processors make (segments of 16 KiB); the window then
// shows the last page of the file as it is now.
TEST_P(ChangedDuringEnd, TheLastPageIsTheFilesAsItIsNow) {
    const auto [change, atRead] = GetParam();
    dir.Write("BIG.TXT", NumberedLines(kLines));
    M().Processors().SetWorkers(3);
    SetSegmentSizes(M(), 16 * 1024, 0);
    const std::string now = Changed(change);
    const std::string path = dir.Path("BIG.TXT");
    std::atomic<int> reads{0};
    // Past what the first page and a unit of background indexing read.
    M().Files().SetHostReadHook([&](int64_t at) {
        if (at < 512 * 1024 || reads.fetch_add(1) + 1 != atRead) return;
        switch (change) {
            case Change::Cut:
                fs::resize_file(path, now.size());
                break;
            case Change::Grow: {
                std::ofstream out(path, std::ios::binary | std::ios::app);
                out << now.substr(NumberedLines(kLines).size());
                break;
            }
            case Change::Replace: {
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out << now;
                break;
            }
        }
    });
    pc.host.KeyAt(0, keys::End);  // typed ahead: End comes before the indexer gets far
    Open("BIG.TXT");
    M().Files().SetHostReadHook({});
    ASSERT_GE(reads.load(), atRead) << "End read too little for the change";
    // The last page of what the file holds now.
    std::vector<std::string> lines;
    for (size_t at = 0; at < now.size();) {
        const size_t end = now.find("\r\n", at);
        lines.push_back(now.substr(at, end - at));
        at = end + 2;
    }
    for (int r = 1; r <= height; ++r)
        EXPECT_EQ(Row(r), lines[lines.size() - static_cast<size_t>(height - r) - 1]) << "row " << r;
    EXPECT_EQ(V().Index.IndexComplete(), -1);
    EXPECT_EQ(V().Index.IndexedCount(), static_cast<int64_t>(lines.size()) + 1);
}

std::string NameOf(const ::testing::TestParamInfo<std::tuple<Change, int>>& p) {
    static const char* const kChanges[] = {"Cut", "Grow", "Replace"};
    return std::string(kChanges[static_cast<int>(std::get<0>(p.param))]) + "AtRead" +
           std::to_string(std::get<1>(p.param));
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedDuringEnd,
                         ::testing::Combine(::testing::Values(Change::Cut, Change::Grow,
                                                              Change::Replace),
                                            ::testing::Values(3, 40, 120)),
                         NameOf);

}  // namespace
}  // namespace orvante::testing
