// The spool: a stream kept in an unnamed temporary file as it arrives, read
// by the PC while a side thread stores the rest.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "compressed_bytes.h"
#include "headless/host_temp_folder.h"
#include "platform/spool.h"

namespace orvante {
namespace {

using namespace std::chrono_literals;
using testing_support::Compress;
using testing_support::NumberedLines;

// A pipe whose read end the spool takes; the test writes the other.
struct Producer {
    Producer() {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        readEnd = fds[0];
        writeEnd = fds[1];
    }
    ~Producer() { Close(); }
    bool Write(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t n = ::write(writeEnd, bytes.data(), bytes.size());
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    void Close() {
        if (writeEnd >= 0) ::close(writeEnd);
        writeEnd = -1;
    }
    int readEnd = -1;
    int writeEnd = -1;
};

std::string Stored(const Spool& spool) {
    std::string bytes(static_cast<size_t>(spool.Arrived()), '\0');
    const int64_t got = spool.ReadAt(0, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
    bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return bytes;
}

bool ArrivesWithin(const Spool& spool, int64_t bytes, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (spool.Arrived() < bytes) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

int EntriesIn(const std::string& folder) {
    int count = 0;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            count += std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..";
        ::closedir(dir);
    }
    return count;
}

class SpoolTest : public testing::Test {
protected:
    Spool::Options Options(int64_t limit = -1) const {
        Spool::Options options;
        options.folder = folder.Path();
        options.sizeLimit = limit;
        return options;
    }
    HostTempFolder folder;
    Producer producer;
};

TEST_F(SpoolTest, TextIsThereAsItArrivesAndWholeOnceTheProducerEnds) {
    Spool spool(producer.readEnd, Options());
    ASSERT_TRUE(producer.Write("first line\n"));
    ASSERT_TRUE(ArrivesWithin(spool, 11, 2s));
    EXPECT_EQ(Stored(spool), "first line\n");
    EXPECT_EQ(spool.End(), Spool::Ending::Arriving);
    // A read past what has arrived is the end for now, not a wait.
    uint8_t past[16];
    EXPECT_EQ(spool.ReadAt(11, past), 0);
    EXPECT_EQ(spool.ReadAt(5, past), 6);

    ASSERT_TRUE(producer.Write("second line\n"));
    producer.Close();
    spool.WaitForEnd();
    EXPECT_EQ(spool.End(), Spool::Ending::Complete);
    EXPECT_EQ(Stored(spool), "first line\nsecond line\n");
}

TEST_F(SpoolTest, TheTemporaryFileHasNoNameWhileItIsUsedOrAfter) {
    {
        Spool spool(producer.readEnd, Options());
        ASSERT_TRUE(producer.Write(NumberedLines(1000)));
        ASSERT_TRUE(ArrivesWithin(spool, 1000, 2s));
        EXPECT_EQ(EntriesIn(folder.Path()), 0);
    }
    EXPECT_EQ(EntriesIn(folder.Path()), 0);
}

TEST_F(SpoolTest, AQuietProducerDoesNotKeepTheSpoolFromGoing) {
    const auto start = std::chrono::steady_clock::now();
    {
        Spool spool(producer.readEnd, Options());
        ASSERT_TRUE(producer.Write("a line and then nothing\n"));
        ASSERT_TRUE(ArrivesWithin(spool, 24, 2s));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // The read end went with the spool: the producer hears of it.
    ::signal(SIGPIPE, SIG_IGN);
    EXPECT_FALSE(producer.Write("more"));
    ::signal(SIGPIPE, SIG_DFL);
}

// A full folder and one that cannot be written: what was stored stays, the
// rest of the stream is read to its end (the producer is never blocked) and
// dropped, and the spool says so.
TEST_F(SpoolTest, WhatTheFolderCannotTakeIsReadAndDropped) {
    const std::string text = NumberedLines(100000);  // far more than a pipe holds
    struct Case {
        const char* what;
        Spool::Options options;
        size_t kept;
    };
    Spool::Options nowhere = Options();
    nowhere.folder = folder.Path("not-there");
    const Case cases[] = {
        {"full after 10000 bytes", Options(10000), 10000},
        {"full at once", Options(0), 0},
        {"a folder that is not there", nowhere, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Producer pipe;
        Spool spool(pipe.readEnd, c.options);
        EXPECT_TRUE(pipe.Write(text));
        pipe.Close();
        spool.WaitForEnd();
        EXPECT_EQ(spool.End(), Spool::Ending::NotKept);
        EXPECT_EQ(spool.Arrived(), static_cast<int64_t>(c.kept));
        EXPECT_EQ(Stored(spool), text.substr(0, c.kept));
    }
}

TEST_F(SpoolTest, ACompressedStreamIsStoredDecodedAndItsDamageIsSaid) {
    const std::string text = NumberedLines(30000);
    const std::string gz = Compress(CompressionFormat::Gzip, text);
    {
        Spool spool(producer.readEnd, Options());
        ASSERT_TRUE(producer.Write(gz));
        producer.Close();
        spool.WaitForEnd();
        EXPECT_EQ(spool.End(), Spool::Ending::Complete);
        EXPECT_EQ(spool.Format(), CompressionFormat::Gzip);
        EXPECT_TRUE(Stored(spool) == text);
    }
    Producer damaged;
    Spool spool(damaged.readEnd, Options());
    ASSERT_TRUE(damaged.Write(gz.substr(0, gz.size() / 2)));
    damaged.Close();
    spool.WaitForEnd();
    EXPECT_EQ(spool.End(), Spool::Ending::NotDecoded);
    const std::string stored = Stored(spool);
    EXPECT_GT(stored.size(), 0u);
    EXPECT_TRUE(text.compare(0, stored.size(), stored) == 0);
}

// What has been decoded is stored before the decoder waits for more input:
// a slow compressed stream is shown member by member.
TEST_F(SpoolTest, ACompressedStreamIsStoredAsItIsDecoded) {
    Spool spool(producer.readEnd, Options());
    ASSERT_TRUE(producer.Write(Compress(CompressionFormat::Zstd, "first frame\n")));
    ASSERT_TRUE(ArrivesWithin(spool, 12, 2s));
    ASSERT_TRUE(producer.Write(Compress(CompressionFormat::Zstd, "second frame\n")));
    producer.Close();
    spool.WaitForEnd();
    EXPECT_EQ(Stored(spool), "first frame\nsecond frame\n");
}

TEST_F(SpoolTest, ARegularFileIsStoredToo) {
    folder.Write("NOTES.GZ", Compress(CompressionFormat::Bzip2, "a file's text\n"));
    Spool spool(::open(folder.Path("NOTES.GZ").c_str(), O_RDONLY | O_CLOEXEC), Options());
    spool.WaitForEnd();
    EXPECT_EQ(spool.End(), Spool::Ending::Complete);
    EXPECT_EQ(Stored(spool), "a file's text\n");
}

}  // namespace
}  // namespace orvante
