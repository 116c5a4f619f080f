// The real program on a pseudo-terminal of its own, started on text that is
// not a file named alone: a pipe, a socket, a file as standard input, "-",
// compressed files and streams. Each start shows the text in the viewer,
// with the title that names it; the temporary folder is empty however the
// program ends, and a full one keeps what it took.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../platform/compressed_bytes.h"
#include "headless/host_temp_folder.h"
#include "pty_session.h"

namespace orvante::e2e {
namespace {

using namespace std::chrono_literals;
using testing_support::Compress;
using testing_support::NumberedLines;

constexpr std::string_view kEscape = "\x1b";
constexpr std::string_view kEnd = "\x1b[F";

int EntriesIn(const std::string& folder) {
    int count = 0;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            count += std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..";
        ::closedir(dir);
    }
    return count;
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

class StreamView : public testing::Test {
protected:
    void SetUp() override {
        folder.MakeDirectory("tmp");
        folder.Write("NOTES.TXT", kText);
        folder.Write("LIES.GZ", kText);
        const std::string gz = Compress(CompressionFormat::Gzip, NumberedLines(20000));
        folder.Write("BROKEN.GZ", gz.substr(0, gz.size() / 2));
    }

    // The program with standard input from fd (none: the terminal), the
    // temporary folder the test's own.
    std::unique_ptr<PtySession> Start(std::vector<std::string> arguments, int fd = -1,
                                      std::string program = ORVANTE_BINARY) {
        PtyOptions options;
        options.program = std::move(program);
        options.arguments = std::move(arguments);
        options.workingDirectory = folder.Path();
        options.environment = {"TMPDIR=" + TempFolder()};
        options.standardInput = fd;
        return std::make_unique<PtySession>(options, PtyParent::HangupIgnoringShell);
    }
    std::string TempFolder() const { return folder.Path("tmp"); }

    const std::string kText = NumberedLines(100);
    HostTempFolder folder;
};

// A pipe or a socket whose write end the test keeps open.
std::pair<int, int> Channel(bool socket) {
    int fds[2];
    if (socket) {
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    } else {
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    }
    return {fds[0], fds[1]};
}

TEST_F(StreamView, EachStartShowsItsTextUnderItsName) {
    const std::string text = kText;
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        enum class From { Pipe, Socket, File, Terminal } from;
        std::string bytes;  // what the pipe or socket carries; a file's name
        std::string title;
        std::string firstLine;
    };
    std::vector<Case> cases = {
        {"a pipe", {}, Case::From::Pipe, text, "[ <STDIN> ]", "line 1 of the text, 919"},
        {"a pipe named -", {"-"}, Case::From::Pipe, text, "[ <STDIN> ]", "line 1 of the text"},
        {"a socket", {}, Case::From::Socket, text, "[ <STDIN> ]", "line 1 of the text"},
        {"a file as standard input",
         {},
         Case::From::File,
         "NOTES.TXT",
         "[ <STDIN> ]",
         "line 1 of the text"},
        {"a compressed pipe",
         {},
         Case::From::Pipe,
         Compress(CompressionFormat::Xz, text),
         "[ <STDIN> ]",
         "line 1 of the text"},
        {"a name that lies",
         {"LIES.GZ"},
         Case::From::Terminal,
         "",
         "LIES.GZ ]",
         "line 1 of the text"},
    };
    for (const auto& [name, format] : std::vector<std::pair<std::string, CompressionFormat>>{
             {"TEXT.GZ", CompressionFormat::Gzip},
             {"TEXT.BZ2", CompressionFormat::Bzip2},
             {"TEXT.XZ", CompressionFormat::Xz},
             {"TEXT.ZST", CompressionFormat::Zstd}}) {
        folder.Write(name, Compress(format, text));
        cases.push_back({CompressionName(format),
                         {name},
                         Case::From::Terminal,
                         "",
                         name + " ]",
                         "line 1 of the text"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int programEnd = -1, testEnd = -1;
        if (c.from == Case::From::Pipe || c.from == Case::From::Socket) {
            std::tie(programEnd, testEnd) = Channel(c.from == Case::From::Socket);
            WriteAll(testEnd, c.bytes);  // small: the channel holds it; kept open
        } else if (c.from == Case::From::File) {
            programEnd = ::open(folder.Path(c.bytes).c_str(), O_RDONLY | O_CLOEXEC);
        }
        auto session = Start(c.arguments, programEnd);
        if (programEnd >= 0) ::close(programEnd);
        EXPECT_TRUE(session->WaitForText(c.firstLine, 5s)) << session->Picture();
        EXPECT_TRUE(session->WaitForText(c.title, 1s)) << session->Picture();
        EXPECT_TRUE(session->WaitForText("line 18 of the text", 1s)) << session->Picture();
        ::kill(session->Program(), SIGTERM);
        EXPECT_EQ(session->WaitForEnd(5s), 128 + SIGTERM);
        if (testEnd >= 0) ::close(testEnd);
    }
}

TEST_F(StreamView, ADamagedCompressedFileShowsItsTextAndSaysTheRestCouldNotBeDecoded) {
    auto session = Start({"BROKEN.GZ"});
    EXPECT_TRUE(session->WaitForText("The rest of the text could not be decoded:", 5s))
        << session->Picture();
    EXPECT_TRUE(session->WaitForText("the compressed data is damaged there.", 1s));
    session->Type("x");  // the box goes; the text stays
    EXPECT_TRUE(session->WaitForText("line 1 of the text", 2s)) << session->Picture();
    session->Type(kEnd);
    EXPECT_TRUE(session->WaitForText("BROKEN.GZ ]", 1s)) << session->Picture();
    ::kill(session->Program(), SIGTERM);
    EXPECT_EQ(session->WaitForEnd(5s), 128 + SIGTERM);
}

// The spool has no name from the start: the folder stays empty while the
// program runs and after it, whatever ends it.
TEST_F(StreamView, TheTemporaryFolderIsEmptyHoweverTheProgramEnds) {
    for (const int signal : {SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(signal);
        auto [programEnd, testEnd] = Channel(false);
        WriteAll(testEnd, kText);
        auto session = Start({}, programEnd);
        ::close(programEnd);
        ASSERT_TRUE(session->WaitForText("line 1 of the text", 5s)) << session->Picture();
        EXPECT_EQ(EntriesIn(TempFolder()), 0);
        ::kill(session->Program(), signal);
        EXPECT_EQ(session->WaitForEnd(5s), 128 + signal);
        EXPECT_EQ(EntriesIn(TempFolder()), 0);
        ::close(testEnd);
    }
}

// A folder that takes only part of the stream: the viewer keeps what was
// stored, says the rest could not be kept, and the producer is never left
// blocked. A small file system of its own where the test may mount one,
// else the host's limit on a file's size.
TEST_F(StreamView, AFullTemporaryFolderKeepsWhatItTookAndSaysSo) {
    const std::string text = NumberedLines(20000);  // about 700 KB
    const std::string small = folder.Path("tmp");
    const bool mounted = ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=128k") == 0;
    std::vector<std::string> arguments;
    std::string program = ORVANTE_BINARY;
    if (!mounted) {
        program = "/usr/bin/prlimit";
        arguments = {"--fsize=131072", ORVANTE_BINARY};
    }
    auto [programEnd, testEnd] = Channel(false);
    auto session = Start(arguments, programEnd, program);
    ::close(programEnd);
    std::thread producer([fd = testEnd, &text] {
        WriteAll(fd, text);
        ::close(fd);
    });
    const bool shown = session->WaitForText("The rest of the text could not be kept:", 10s);
    producer.join();  // the whole stream was read
    EXPECT_TRUE(shown) << (mounted ? "on a file system of its own\n" : "under a file size limit\n")
                       << session->Picture();
    session->Type("x");
    EXPECT_TRUE(session->WaitForText("line 1 of the text", 2s)) << session->Picture();
    ::kill(session->Program(), SIGTERM);
    EXPECT_EQ(session->WaitForEnd(5s), 128 + SIGTERM);
    if (mounted) ::umount(small.c_str());
}

}  // namespace
}  // namespace orvante::e2e
