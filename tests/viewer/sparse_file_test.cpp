#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_file_system.h"
#include "search_test_support.h"
#include "viewer/segment_indexer.h"

namespace orvante::testing {
namespace {

constexpr int64_t kMiB = 1 << 20;
constexpr int64_t kSize = 24 * kMiB;
// Data at both ends and in the middle, line ends only in the data; a line
// runs on into each hole. The holes: 1 to 11 MiB and 12 to 23 MiB, about.
const std::vector<std::pair<int64_t, std::string>>& Data() {
    static const std::vector<std::pair<int64_t, std::string>> data{
        {0, NumberedLines(40) + "runs into the first hole"},
        {11 * kMiB, "\tends after it\r\n" + NumberedLines(30) + "runs into the second"},
        {kSize - 64 * 1024, "ends near the end\r\n" + NumberedLines(50) + "the needle\r\nlast"}};
    return data;
}

// The same bytes twice: a sparse file whose holes the host keeps no blocks
// for, and a file that holds every zero.
bool WriteFiles(const std::string& sparse, const std::string& dense, int64_t size = kSize,
                const std::vector<std::pair<int64_t, std::string>>& data = Data()) {
    bool ok = true;
    for (const bool holes : {true, false}) {
        const std::string& path = holes ? sparse : dense;
        if (path.empty()) continue;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        if (holes) {
            ok = ok && ::ftruncate(fd, size) == 0;
        } else {
            const std::string zeros(static_cast<size_t>(kMiB), '\0');
            for (int64_t at = 0; at < size; at += kMiB)
                ok = ok && ::pwrite(fd, zeros.data(), zeros.size(), at) == kMiB;
        }
        for (const auto& [at, bytes] : data)
            ok = ok &&
                 ::pwrite(fd, bytes.data(), bytes.size(), at) == static_cast<ssize_t>(bytes.size());
        struct stat st {};
        ok = ok && ::fstat(fd, &st) == 0 && (st.st_blocks * 512 < st.st_size) == holes;
        ::close(fd);
    }
    return ok;
}

// What the viewer shows and knows after the keys, on one of the files.
struct Seen {
    std::vector<std::string> end, home, found;
    std::vector<int64_t> starts;
    int64_t indexed = 0;
    int32_t longest = 0;
    int64_t readsInHoles = 0;
};

class SparseFile : public SearchTest, public ::testing::WithParamInterface<int> {
protected:
    // needle: whether the file holds the text searched for (else the box
    // that says it does not wants a key).
    Seen Look(const std::string& file, bool needle = true) {
        M().Processors().SetWorkers(GetParam());
        SetSegmentSizes(M(), 64 * 1024, 0);
        std::atomic<int64_t> inHoles{0};
        M().Files().SetHostReadHook([&](int64_t at) {
            if (inHole(at)) ++inHoles;
        });
        Seen seen;
        Press(keys::End);
        Open(file);
        seen.end = Rows();
        Press(keys::Home);
        Resume();
        seen.home = Rows();
        Search("NEEDLE");
        if (!needle) Press(keys::Escape);
        Resume();
        seen.found = Rows();
        const FileIndex& index = V().Index;
        for (int64_t k = 1; k <= index.KnownLines(); ++k)
            seen.starts.push_back(index.LineStarts().Start(k));
        seen.indexed = index.IndexedCount();
        seen.longest = index.LongestLine();
        seen.readsInHoles = inHoles.load();
        M().Files().SetHostReadHook({});
        mode = 5;
        ViewFile(M(), name, width, height, attr, filter, mode);
        return seen;
    }
    // Where a read would be one of a hole's zeros (a page or two either
    // side may be read).
    std::function<bool(int64_t)> inHole = [](int64_t at) {
        return (at > 2 * kMiB && at < 10 * kMiB) || (at > 13 * kMiB && at < 22 * kMiB);
    };
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int r = 1; r <= height; ++r)
            rows.push_back(Row(r));
        return rows;
    }
};

// End, the longest line, Home and the search see the sparse file as they
// see the same bytes read whole, and never read a hole.
TEST_P(SparseFile, IsSeenAsTheSameBytesReadWholeWithoutReadingItsHoles) {
    if (!WriteFiles(dir.Path("SPARSE.TXT"), dir.Path("DENSE.TXT")))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    const Seen dense = Look("DENSE.TXT");
    const Seen sparse = Look("SPARSE.TXT");
    EXPECT_EQ(sparse.end, dense.end);
    EXPECT_EQ(sparse.end.back(), "last");
    EXPECT_EQ(sparse.home, dense.home);
    EXPECT_EQ(sparse.home.front(), "Line 1");
    EXPECT_EQ(sparse.found, dense.found);
    EXPECT_EQ(sparse.starts, dense.starts);
    EXPECT_EQ(sparse.indexed, dense.indexed);
    EXPECT_EQ(sparse.indexed, 40 + 1 + 30 + 1 + 50 + 2 + 1);
    EXPECT_EQ(sparse.longest, dense.longest);
    EXPECT_EQ(sparse.longest, kMaxPreparedLength);
    EXPECT_GT(dense.readsInHoles, 0);
    EXPECT_EQ(sparse.readsInHoles, 0);
}

// A hole just after a CR: the byte after the CR settles that the line ends
// there, and the hole's zeros begin the next line.
TEST_P(SparseFile, AHoleAfterACrBeginsTheNextLine) {
    const std::vector<std::pair<int64_t, std::string>> data{{0, "one\r"}, {8 * kMiB, "two\r\n"}};
    if (!WriteFiles(dir.Path("SPARSE.TXT"), dir.Path("DENSE.TXT"), 9 * kMiB, data))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    inHole = [](int64_t at) { return at > kMiB && at < 7 * kMiB; };
    const Seen dense = Look("DENSE.TXT", false);
    const Seen sparse = Look("SPARSE.TXT", false);
    EXPECT_EQ(sparse.starts, dense.starts);
    EXPECT_EQ(sparse.starts[1], 5);  // line 2 begins with the hole
    EXPECT_EQ(sparse.end, dense.end);
    EXPECT_EQ(sparse.end.front(), "one");
    EXPECT_EQ(sparse.longest, dense.longest);
    EXPECT_EQ(sparse.readsInHoles, 0);
}

// A file that is one hole of 1 TiB, one line of zeros, as a file made by
// truncate: End finds its end without reading it.
TEST_P(SparseFile, OneHoleOfATebibyteIsOneLine) {
    if (!WriteFiles(dir.Path("SPARSE.TXT"), "", int64_t{1} << 40, {}))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    const int64_t size = int64_t{1} << 40;
    inHole = [size](int64_t at) { return at > kMiB && at < size - kMiB; };
    const Seen sparse = Look("SPARSE.TXT", false);
    EXPECT_EQ(sparse.starts[1], (int64_t{1} << 40) + 1);  // the line after it: none
    EXPECT_EQ(sparse.longest, kMaxPreparedLength);
    EXPECT_EQ(sparse.end.front(), "");
    EXPECT_EQ(sparse.readsInHoles, 0);
}

INSTANTIATE_TEST_SUITE_P(Readers, SparseFile, ::testing::Values(0, 3),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return p.param == 0 ? std::string("ByItself")
                                                 : std::string("WithSideProcessors");
                         });

}  // namespace
}  // namespace orvante::testing
