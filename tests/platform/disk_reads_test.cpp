#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "headless/headless_host.h"
#include "headless/host_temp_folder.h"
#include "platform/dos_file_system.h"

namespace orvante {
namespace {

using Failure = HostReadSeam::Failure;

// A machine with one file open on C:, whose critical-error handler notes
// what it is asked and answers fail.
class DiskReads : public ::testing::Test {
protected:
    DiskReads() {
        EXPECT_TRUE(files().SetCurrentHostDirectory(folder.Path()));
        pc.machine.Vectors().Set(
            InterruptVectors::kCriticalError,
            pc.machine.Vectors().RegisterCriticalErrorHandler([this](uint8_t n) {
                raised.push_back(static_cast<uint8_t>(n));
                return 3;
            }));
    }
    DosFileSystem& files() { return pc.machine.Files(); }
    uint16_t Open(const std::string& name, const std::string& bytes) {
        folder.Write(name, bytes);
        const auto opened = files().Open(name, 0);
        EXPECT_TRUE(opened.Ok());
        return opened.value;
    }
    // A read at the handle's position: the bytes, or "error N".
    std::string Read(uint16_t handle, size_t count) {
        std::vector<uint8_t> into(count);
        const auto read = files().Read(handle, into);
        if (!read.Ok()) return "error " + std::to_string(static_cast<int>(read.error));
        return std::string(into.begin(), into.begin() + read.value);
    }

    HostTempFolder folder;
    HeadlessPc pc;
    std::vector<uint8_t> raised;
};

struct RetryCase {
    const char* name;
    int failures;
    Failure how;
    size_t count;  // the read's size: through the buffer, or straight to the caller
};

class PassingFaults : public DiskReads, public ::testing::WithParamInterface<RetryCase> {};

// A read that fails up to three times, by an error or by giving nothing
// where the file has bytes, is tried again and reads what the file holds;
// nobody is asked.
TEST_P(PassingFaults, AreTriedAgainAndTheReadGetsTheBytes) {
    const RetryCase& c = GetParam();
    std::string text(100000, 'x');
    for (size_t i = 0; i < text.size(); i += 10)
        text[i] = static_cast<char>('0' + i / 10 % 10);
    const uint16_t h = Open("DATA.TXT", text);
    ASSERT_TRUE(files().MoveFilePointer(h, 0, 50000).Ok());
    files().FailHostReads(c.failures, c.how);
    EXPECT_EQ(Read(h, c.count), text.substr(50000, c.count));
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(files().MoveFilePointer(h, 1, 0).value, static_cast<int64_t>(50000 + c.count));
}

INSTANTIATE_TEST_SUITE_P(
    Reads, PassingFaults,
    ::testing::Values(RetryCase{"OneError", 1, Failure::Error, 82},
                      RetryCase{"ThreeErrors", 3, Failure::Error, 82},
                      RetryCase{"OneEmptyRead", 1, Failure::NoBytes, 82},
                      RetryCase{"ThreeEmptyReads", 3, Failure::NoBytes, 82},
                      RetryCase{"ThreeErrorsOfALargeRead", 3, Failure::Error, 40000},
                      RetryCase{"ThreeEmptyReadsOfALargeRead", 3, Failure::NoBytes, 40000}),
    [](const ::testing::TestParamInfo<RetryCase>& c) { return std::string(c.param.name); });

// A fourth failure in a row is the device's read fault: the handler is asked
// (critical error 11), and its fail gives error 83 with the position kept.
// The next read, the fault gone, reads again.
TEST_F(DiskReads, AFaultThatPersistsIsTheReadFault) {
    for (const Failure how : {Failure::Error, Failure::NoBytes}) {
        raised.clear();
        const uint16_t h = Open("DATA.TXT", "0123456789");
        ASSERT_TRUE(files().MoveFilePointer(h, 0, 2).Ok());
        files().FailHostReads(4, how);
        EXPECT_EQ(Read(h, 4), "error 83");
        EXPECT_EQ(raised, std::vector<uint8_t>{11});
        EXPECT_EQ(files().MoveFilePointer(h, 1, 0).value, 2);
        EXPECT_EQ(Read(h, 4), "2345");
    }
}

// The end of the file is no fault: a read there gives nothing at once.
TEST_F(DiskReads, TheEndOfTheFileIsNoFault) {
    const uint16_t h = Open("DATA.TXT", "0123456789");
    ASSERT_TRUE(files().MoveFilePointer(h, 0, 10).Ok());
    EXPECT_EQ(Read(h, 4), "");
    ASSERT_TRUE(files().MoveFilePointer(h, 0, 4).Ok());
    EXPECT_EQ(Read(h, 40000), "456789");
    EXPECT_TRUE(raised.empty());
}

// The side processors' reads are tried again the same way.
TEST_F(DiskReads, SideReadersTryAgainToo) {
    const std::string text(70000, 'y');
    const uint16_t h = Open("DATA.TXT", text);
    const auto reader = files().SideReaderFor(h);
    ASSERT_TRUE(reader);
    std::vector<uint8_t> into(4096);
    files().FailHostReads(3);
    EXPECT_EQ(reader->ReadAt(60000, into), 4096);
    files().FailHostReads(4, Failure::NoBytes);
    EXPECT_EQ(reader->ReadAt(60000, into), -1);
    EXPECT_EQ(reader->ReadAt(60000, into), 4096);
    EXPECT_TRUE(raised.empty());  // the side processors ask nobody
}

// The hook runs before every read from the host, with its offset.
TEST_F(DiskReads, TheHookRunsBeforeEachHostRead) {
    const uint16_t h = Open("DATA.TXT", std::string(200000, 'z'));
    std::vector<int64_t> offsets;
    files().SetHostReadHook([&](int64_t at) { offsets.push_back(at); });
    EXPECT_EQ(Read(h, 40000).size(), 40000u);
    EXPECT_EQ(Read(h, 40000).size(), 40000u);
    EXPECT_EQ(offsets, (std::vector<int64_t>{0, 40000}));
    files().SetHostReadHook({});
}

// A sparse file: data at both ends and in the middle, holes between.
class Holes : public DiskReads {
protected:
    static constexpr int64_t kMiB = 1 << 20;
    // Writes bytes at each offset of a file of size bytes; false when the
    // host's file system keeps no holes.
    bool MakeSparse(const std::string& name, int64_t size,
                    const std::vector<std::pair<int64_t, std::string>>& data) {
        const std::string path = folder.Path(name);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        bool ok = ::ftruncate(fd, size) == 0;
        for (const auto& [at, bytes] : data)
            ok = ok &&
                 ::pwrite(fd, bytes.data(), bytes.size(), at) == static_cast<ssize_t>(bytes.size());
        struct stat st {};
        ok = ok && ::fstat(fd, &st) == 0 && st.st_blocks * 512 < st.st_size;
        ::close(fd);
        return ok;
    }
};

TEST_F(Holes, AreFoundWithoutReadingThem) {
    const int64_t size = 64 * kMiB;
    if (!MakeSparse("SPARSE.TXT", size,
                    {{0, "head\n"}, {32 * kMiB, "middle\n"}, {size - 5, "end\n"}}))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    const auto h = files().Open("SPARSE.TXT", 0);
    ASSERT_TRUE(h.Ok());
    // Data at the start, then a hole up to the middle's data.
    const auto first = files().DataFrom(h.value, 0);
    ASSERT_TRUE(first.Ok());
    EXPECT_EQ(first.value.from, 0);
    EXPECT_GT(first.value.to, 0);
    EXPECT_LE(first.value.to, 32 * kMiB);
    const auto inHole = files().DataFrom(h.value, 8 * kMiB);
    EXPECT_GT(inHole.value.from, 8 * kMiB);
    EXPECT_LE(inHole.value.from, 32 * kMiB);
    EXPECT_GT(inHole.value.to, 32 * kMiB);
    EXPECT_LT(inHole.value.to, size - 5);
    // The last data runs to the end of the file.
    const auto last = files().DataFrom(h.value, 48 * kMiB);
    EXPECT_LE(last.value.from, size - 5);
    EXPECT_EQ(last.value.to, size);
    // The side processors see the same.
    const auto reader = files().SideReaderFor(h.value);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->DataFrom(8 * kMiB).from, inHole.value.from);
}

TEST_F(Holes, AFileThatEndsInAHoleHasNoDataPastItsLast) {
    const int64_t size = 16 * kMiB;
    if (!MakeSparse("TAIL.TXT", size, {{0, "head\n"}}))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    const auto h = files().Open("TAIL.TXT", 0);
    const auto rest = files().DataFrom(h.value, 4 * kMiB);
    EXPECT_EQ(rest.value.from, size);
    EXPECT_EQ(rest.value.to, size);
}

TEST_F(Holes, AFileWithoutHolesIsAllData) {
    const uint16_t h = Open("PLAIN.TXT", std::string(100000, 'p'));
    const uint64_t calls = files().HostCalls();
    const auto data = files().DataFrom(h, 5000);
    ASSERT_TRUE(data.Ok());
    EXPECT_EQ(data.value.from, 5000);
    EXPECT_EQ(data.value.to, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(files().HostCalls(), calls);  // nothing asked of the host
    EXPECT_FALSE(files().DataFrom(3, 0).Ok());
}

}  // namespace
}  // namespace orvante
