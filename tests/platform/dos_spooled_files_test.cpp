// Files DOS serves from a spool: standard input under its own name, and a
// compressed host file as its decoded text.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "compressed_bytes.h"
#include "headless/headless_host.h"
#include "headless/host_temp_folder.h"
#include "platform/dos_file_system.h"
#include "platform/spool.h"

namespace orvante {
namespace {

using namespace std::chrono_literals;
using testing_support::Compress;
using testing_support::NumberedLines;

class DosSpooledFiles : public ::testing::Test {
protected:
    DosSpooledFiles() { EXPECT_TRUE(files().SetCurrentHostDirectory(folder.Path())); }

    DosFileSystem& files() { return pc.machine.Files(); }

    // What a handle reads now, to the end for now.
    std::string ReadNow(uint16_t handle) {
        std::string text;
        std::array<uint8_t, 4096> chunk{};
        for (;;) {
            const auto got = files().Read(handle, chunk);
            if (!got.Ok() || got.value == 0) break;
            text.append(reinterpret_cast<const char*>(chunk.data()), got.value);
        }
        return text;
    }
    std::string ReadAll(const std::string& dosPath) {
        const auto opened = files().Open(dosPath, 0);
        if (!opened.Ok()) return "error " + std::to_string(static_cast<int>(opened.error));
        files().AwaitWholeText(opened.value);
        std::string text = ReadNow(opened.value);
        EXPECT_EQ(files().Close(opened.value), DosError::None);
        return text;
    }

    // A pipe's read end spooled and attached as standard input; the test
    // writes the other end.
    int AttachPipe() {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        auto spool = std::make_shared<Spool>(fds[0], Spool::Options{});
        files().AttachFile("<STDIN>", OwnedFd(::dup(spool->Descriptor())), spool);
        return fds[1];
    }

    HostTempFolder folder;
    HeadlessPc pc;
};

bool WriteAll(int fd, std::string_view bytes) {
    return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

TEST_F(DosSpooledFiles, StandardInputIsAFileByItsNameInEveryFolder) {
    // A host file with the same name is only ever seen by its alias.
    folder.Write("<STDIN>", "the host file\n");
    const int producer = AttachPipe();
    ASSERT_TRUE(WriteAll(producer, "arrived\n"));
    const auto opened = files().Open("<stdin>", 0);
    ASSERT_TRUE(opened.Ok());
    const Spool* spool = files().SpoolOf(opened.value);
    ASSERT_NE(spool, nullptr);
    for (int i = 0; i < 2000 && spool->Arrived() < 8; ++i)
        std::this_thread::sleep_for(1ms);
    pc.machine.PollHost();  // the size is looked at again after a poll
    EXPECT_EQ(ReadNow(opened.value), "arrived\n");
    // Past what has arrived is the end for now; more comes later.
    ASSERT_TRUE(WriteAll(producer, "later\n"));
    ::close(producer);
    for (int i = 0; i < 2000 && spool->End() == Spool::Ending::Arriving; ++i)
        std::this_thread::sleep_for(1ms);
    pc.machine.PollHost();
    EXPECT_EQ(ReadNow(opened.value), "later\n");
    EXPECT_EQ(files().KnownFileSize(opened.value).value, 14);
    EXPECT_EQ(files().Close(opened.value), DosError::None);

    EXPECT_EQ(ReadAll("C:\\<STDIN>"), "arrived\nlater\n");
    EXPECT_EQ(ReadAll("SUB\\..\\<Stdin>   "), "arrived\nlater\n");
    std::array<uint8_t, 43> dta{};
    files().SetDiskTransferArea(dta);
    ASSERT_EQ(files().FindFirst("<STDIN>", 0x27), DosError::None);
    EXPECT_STREQ(reinterpret_cast<const char*>(dta.data() + find_result::kName), "<STDIN>");
    EXPECT_EQ(dta[find_result::kFileSize], 14);
    EXPECT_EQ(files().FindNext(), DosError::NoMoreFiles);
    ASSERT_EQ(files().FindFirst("*.*", 0x27), DosError::None);
    const std::string alias = reinterpret_cast<const char*>(dta.data() + find_result::kName);
    EXPECT_EQ(alias, "_STDIN~1");
    EXPECT_EQ(ReadAll(alias), "the host file\n");
}

TEST_F(DosSpooledFiles, ACompressedFileOpensAsItsDecodedText) {
    const std::string text = NumberedLines(20000);
    for (const CompressionFormat format : {CompressionFormat::Gzip, CompressionFormat::Bzip2,
                                           CompressionFormat::Xz, CompressionFormat::Zstd}) {
        SCOPED_TRACE(CompressionName(format));
        folder.Write("NOTES.Z", Compress(format, text));
        EXPECT_TRUE(ReadAll("NOTES.Z") == text);
    }
    // By its bytes, not its name.
    folder.Write("PLAIN.GZ", "plain text\n");
    EXPECT_EQ(ReadAll("PLAIN.GZ"), "plain text\n");
    const auto plain = files().Open("PLAIN.GZ", 0);
    EXPECT_EQ(files().SpoolOf(plain.value), nullptr);
    EXPECT_EQ(files().Close(plain.value), DosError::None);
}

TEST_F(DosSpooledFiles, AFileOpenedAgainUnchangedIsDecodedOnce) {
    folder.Write("LOG.GZ", Compress(CompressionFormat::Gzip, NumberedLines(1000)));
    const auto first = files().Open("LOG.GZ", 0);
    const auto second = files().Open("log.gz", 0);
    ASSERT_TRUE(first.Ok() && second.Ok());
    EXPECT_NE(files().SpoolOf(first.value), nullptr);
    EXPECT_EQ(files().SpoolOf(first.value), files().SpoolOf(second.value));
    EXPECT_EQ(files().Close(first.value), DosError::None);
    EXPECT_EQ(files().Close(second.value), DosError::None);
    // Changed, it is decoded again.
    folder.Write("LOG.GZ", Compress(CompressionFormat::Gzip, "changed\n"));
    EXPECT_EQ(ReadAll("LOG.GZ"), "changed\n");
}

TEST_F(DosSpooledFiles, ANameIsCheckedAgainstTheFileOpenedNotItsText) {
    // A compressed file's handle reads a spool, a plain one the file itself,
    // a long host name is reached by its alias: each still has its name.
    folder.Write("APP.GZ", Compress(CompressionFormat::Gzip, NumberedLines(100)));
    folder.Write("APP.LOG", "plain\n");
    folder.Write("server-events.log", "long name\n");
    const int producer = AttachPipe();
    for (const char* name : {"APP.GZ", "app.log", "SERVER~1.LOG", "<STDIN>"}) {
        SCOPED_TRACE(name);
        const auto opened = files().Open(name, 0);
        ASSERT_TRUE(opened.Ok());
        const auto same = files().NamesOpenFile(name, opened.value);
        EXPECT_EQ(same.error, DosError::None);
        EXPECT_TRUE(same.value);
        EXPECT_EQ(files().Close(opened.value), DosError::None);
    }
    ::close(producer);

    // Renamed away: nothing has the name, then a new file has it.
    const auto opened = files().Open("SERVER~1.LOG", 0);
    ASSERT_TRUE(opened.Ok());
    std::filesystem::rename(folder.Path("server-events.log"), folder.Path("server-events.1"));
    EXPECT_EQ(files().NamesOpenFile("SERVER~1.LOG", opened.value).error, DosError::FileNotFound);
    folder.Write("server-events.log", "the new one\n");
    const auto replaced = files().NamesOpenFile("SERVER~1.LOG", opened.value);
    EXPECT_EQ(replaced.error, DosError::None);
    EXPECT_FALSE(replaced.value);
    EXPECT_EQ(files().NamesOpenFile("SERVER~1.LOG", 19).error, DosError::InvalidHandle);
    EXPECT_EQ(files().Close(opened.value), DosError::None);
}

}  // namespace
}  // namespace orvante
