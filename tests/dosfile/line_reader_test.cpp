/*
 * Drives the line reader's calls through a headless PC on real files in a temporary folder,
 * checking text, error codes and file positions. The fixture points the machine's current
 * directory at that folder, so tests write host files and open them by DOS names. One test replays
 * a table of file bytes, buffer lengths and expected steps; the others cover looking ahead, end of
 * file, seeking, bad handles, failed opens, and files that are read-only, cut short or open side
 * by side. The error code is kept by the machine, not by a handle, so it is checked right after
 * the call it belongs to.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "dosfile/line_reader.h"
#include "dosfile/toolkit_error.h"
#include "headless/headless_host.h"
#include "platform/dos_file_system.h"
#include "temp_tree.h"

namespace orvante {
namespace {

using testing::TempTree;

class LineReader : public ::testing::Test {
protected:
    // Must run before a test opens a bare name such as FILE.TXT. It is an EXPECT because gtest's
    // fatal ASSERT macros cannot be used in a constructor.
    LineReader() { EXPECT_TRUE(pc.machine.Files().SetCurrentHostDirectory(tree.Path())); }

    // The file is written in lower case and opened in upper case, so the lookup has to ignore
    // case. Every call replaces the same host file, so close the earlier handle first. DOS keeps
    // handles 0 to 4 for its standard devices, hence the check for 5 or more.
    int16_t Open(const std::string& bytes) {
        tree.Write("file.txt", bytes);
        int16_t handle = -1;
        OpenFile(pc.machine, "FILE.TXT", handle);
        EXPECT_EQ(DosErrorCode(pc.machine), ToolkitError{0});
        EXPECT_GE(handle, 5);
        return handle;
    }
    // Read this before the next toolkit call: a 62 left by ReadLine has become 0 once CloseFile
    // has succeeded.
    int16_t Code() { return static_cast<int16_t>(DosErrorCode(pc.machine)); }

    // Declared before pc, so the folder exists before the machine does and is destroyed after it.
    TempTree tree;
    HeadlessPc pc;
};

struct Step {
    std::string text;
    // 0 for a line, 83 when the buffer filled before a line end, 62 when no byte was left.
    int16_t code;
    int64_t position;  // after the call
};
struct ReaderCase {
    const char* what;
    std::string bytes;
    size_t bufferLength;
    // The steps may stop short of the end of the file, as in the inner Ctrl-Z case with its single
    // call.
    std::vector<Step> steps;
};

std::string A(size_t n) {
    return std::string(n, 'a');
}

// Positions count the line end as well as the text. With 81 letters and CR LF, the 82 bytes read
// stop at the CR, yet the LF behind it is taken too, giving 83. With 82 letters the buffer is full
// before the CR is seen, so the first call gives code 83 at 82 and the second an empty line at 84.
// After 80 letters, CR CR LF ends one line at 81 and an empty one at 83, since a CR pairs only
// with an LF directly after it.
const std::vector<ReaderCase> kReaderCases{
    {"six bytes", "AB\r\nCD", 82, {{"AB", 0, 4}, {"CD", 0, 6}, {"", 62, 6}}},
    {"100 characters", A(100) + "\r\n", 82, {{A(82), 83, 82}, {A(18), 0, 102}, {"", 62, 102}}},
    {"exactly the buffer", A(82) + "\r\n", 82, {{A(82), 83, 82}, {"", 0, 84}, {"", 62, 84}}},
    {"CR LF with the CR the last byte read", A(81) + "\r\nX", 82, {{A(81), 0, 83}, {"X", 0, 84}}},
    {"lone CR the last byte read", A(81) + "\rX\r\n", 82, {{A(81), 0, 82}, {"X", 0, 85}}},
    {"CR CR the last bytes read",
     A(80) + "\r\r\nX",
     82,
     {{A(80), 0, 81}, {"", 0, 83}, {"X", 0, 84}, {"", 62, 84}}},
    {"CR ending the file", "A\r", 82, {{"A", 0, 2}, {"", 62, 2}}},
    {"CR ending the file as the last byte read",
     A(82) + "\r",
     82,
     {{A(82), 83, 82}, {"", 0, 83}, {"", 62, 83}}},
    {"empty line", "\r\n", 82, {{"", 0, 2}, {"", 62, 2}}},
    {"lone CR keeps the byte after it", "A\rBC\r\n", 82, {{"A", 0, 2}, {"BC", 0, 6}, {"", 62, 6}}},
    {"CR-only line ends",
     "three\rfour\rfive",
     82,
     {{"three", 0, 6}, {"four", 0, 11}, {"five", 0, 15}, {"", 62, 15}}},
    {"CR CR LF is a line and an empty line",
     "a\r\r\nb",
     82,
     {{"a", 0, 2}, {"", 0, 4}, {"b", 0, 5}}},
    {"CR Ctrl-Z", "a\r\x1a\r\n", 82, {{"a", 0, 2}, {"", 0, 5}, {"", 62, 5}}},
    {"LF before CR", "A\nB\r\n", 82, {{"A", 0, 2}, {"B", 0, 5}, {"", 62, 5}}},
    {"Unix line ends",
     "one\ntwo\n\nthree",
     82,
     {{"one", 0, 4}, {"two", 0, 8}, {"", 0, 9}, {"three", 0, 14}, {"", 62, 14}}},
    {"mixed line ends",
     "a\r\nb\nc\r\n\nd",
     82,
     {{"a", 0, 3}, {"b", 0, 5}, {"c", 0, 8}, {"", 0, 9}, {"d", 0, 10}}},
    {"trailing Ctrl-Z", "X\r\n\x1a", 82, {{"X", 0, 3}, {"", 0, 4}, {"", 62, 4}}},
    {"inner Ctrl-Z stays", "X\x1aY\r\n", 82, {{"X\x1aY", 0, 5}}},
    {"Ctrl-Z ending a piece", "AB\x1a", 82, {{"AB", 0, 3}, {"", 62, 3}}},
    {"empty file", "", 82, {{"", 62, 0}}},
    {"one-byte buffer",
     "AB\r\nC",
     1,
     {{"A", 83, 1}, {"B", 83, 2}, {"", 0, 4}, {"C", 83, 5}, {"", 62, 5}}},
    {"one-byte buffer, lone CR", "A\rB", 1, {{"A", 83, 1}, {"", 0, 2}, {"B", 83, 3}, {"", 62, 3}}},
    {"empty buffer reads nothing", "AB\r\n", 0, {{"", 83, 0}, {"", 83, 0}}},
};

TEST_F(LineReader, LinesPiecesAndPositions) {
    for (const ReaderCase& c : kReaderCases) {
        SCOPED_TRACE(c.what);
        const int16_t handle = Open(c.bytes);
        // One buffer serves all calls of a case, so bytes of earlier reads can remain behind a
        // shorter one and must not show up in the returned text.
        std::string buffer(c.bufferLength, ' ');
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            EXPECT_EQ(ReadLine(pc.machine, handle, buffer), step.text) << "call " << i + 1;
            EXPECT_EQ(Code(), step.code) << "call " << i + 1;
            EXPECT_EQ(FilePosition(pc.machine, handle), step.position) << "call " << i + 1;
            EXPECT_EQ(buffer.size(), c.bufferLength);  // the buffer keeps its length
        }
        CloseFile(pc.machine, handle);
        EXPECT_EQ(Code(), 0);
    }
}

TEST_F(LineReader, BytesAheadAreLookedAtWithoutMovingThePosition) {
    const int16_t handle = Open("first\r\nsecond\r\n");
    const auto text = [](std::span<const uint8_t> bytes) {
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(text(BytesAhead(pc.machine, handle, 5)), "first");
    EXPECT_EQ(text(BytesAhead(pc.machine, handle, 100)), "first\r\nsecond\r\n");
    EXPECT_EQ(FilePosition(pc.machine, handle), 0);
    std::string buffer(82, ' ');
    EXPECT_EQ(ReadLine(pc.machine, handle, buffer), "first");
    EXPECT_EQ(text(BytesAhead(pc.machine, handle, 100)), "second\r\n");
    // 15 is the file's size, 5 + 2 + 6 + 2. Looking ahead there gives nothing but is no error,
    // unlike ReadLine, which reports 62 at the end.
    SeekFile(pc.machine, handle, 15);
    EXPECT_EQ(text(BytesAhead(pc.machine, handle, 100)), "");
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ(FilePosition(pc.machine, handle), 15);
    CloseFile(pc.machine, handle);
    EXPECT_EQ(text(BytesAhead(pc.machine, handle, 100)), "");
    EXPECT_EQ(Code(), 52);  // the handle is closed
}

TEST_F(LineReader, AtEndOfFile) {
    int16_t handle = Open("");
    // -1 is BASIC's true and 0 its false.
    EXPECT_EQ(AtEndOfFile(pc.machine, handle), -1);
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ(FileSize(pc.machine, handle), 0);
    CloseFile(pc.machine, handle);

    handle = Open("X\r\n\x1a");
    std::string buffer(82, ' ');
    EXPECT_EQ(ReadLine(pc.machine, handle, buffer), "X");
    EXPECT_EQ(AtEndOfFile(pc.machine, handle), 0);  // the Ctrl-Z is still to come
    EXPECT_EQ(FilePosition(pc.machine, handle), 3);
    EXPECT_EQ(ReadLine(pc.machine, handle, buffer), "");
    EXPECT_EQ(AtEndOfFile(pc.machine, handle), -1);
    CloseFile(pc.machine, handle);
}

TEST_F(LineReader, SeekSizeAndPosition) {
    const int16_t handle = Open("first\r\nsecond\r\nthird\r\n");
    std::string buffer(82, ' ');
    ReadLine(pc.machine, handle, buffer);
    EXPECT_EQ(FileSize(pc.machine, handle), 22);
    EXPECT_EQ(KnownFileSize(pc.machine, handle), 22);
    EXPECT_EQ(FilePosition(pc.machine, handle), 7);  // the sizes left the position
    EXPECT_EQ(ReadLine(pc.machine, handle, buffer), "second");

    SeekFile(pc.machine, handle, 7);
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ(ReadLine(pc.machine, handle, buffer), "second");
    // Seeking past the 22 bytes is allowed; only the read that follows reports 62. A negative
    // offset is refused and leaves the position at 1000.
    SeekFile(pc.machine, handle, 1000);
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ(AtEndOfFile(pc.machine, handle), -1);
    EXPECT_EQ(ReadLine(pc.machine, handle, buffer), "");
    EXPECT_EQ(Code(), 62);
    SeekFile(pc.machine, handle, -1);
    EXPECT_EQ(Code(), 127);
    EXPECT_EQ(FilePosition(pc.machine, handle), 1000);
    CloseFile(pc.machine, handle);
}

TEST_F(LineReader, TheStandardHandlesAndBadHandlesAreRefused) {
    CloseFile(pc.machine, 3);
    EXPECT_EQ(Code(), 52);
    SeekFile(pc.machine, 0, 10);
    EXPECT_EQ(Code(), 52);
    EXPECT_EQ(FilePosition(pc.machine, 0), 0);  // the console did not move

    std::string buffer(82, ' ');
    // A negative number, a small one that no open has given out, and one far above it.
    for (int16_t bad : {int16_t{-1}, int16_t{7}, int16_t{300}}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ReadLine(pc.machine, bad, buffer), "");
        EXPECT_EQ(Code(), 52);
        // The same -1 as at a real end, so only the code tells the two apart.
        EXPECT_EQ(AtEndOfFile(pc.machine, bad), -1);
        EXPECT_EQ(Code(), 52);
        EXPECT_EQ(FileSize(pc.machine, bad), -1);
        EXPECT_EQ(Code(), 52);
        EXPECT_EQ(KnownFileSize(pc.machine, bad), -1);
        EXPECT_EQ(Code(), 52);
        EXPECT_EQ(FilePosition(pc.machine, bad), -1);
        EXPECT_EQ(Code(), 52);
        SeekFile(pc.machine, bad, 0);
        EXPECT_EQ(Code(), 52);
        CloseFile(pc.machine, bad);
        EXPECT_EQ(Code(), 52);
    }
}

TEST_F(LineReader, OpenFailures) {
    tree.MakeDirectory("dir");
    struct Failure {
        std::string name;
        int16_t code;
    };
    // 53 is a missing file in a folder that exists, 76 a missing folder or drive, 64 an empty name
    // or one past DOS's 78 characters, and 75 a folder opened as a file.
    for (const Failure& f : std::vector<Failure>{{"NOFILE.TXT", 53},
                                                 {"NODIR\\A.TXT", 76},
                                                 {"Q:\\A.TXT", 76},
                                                 {"", 64},
                                                 {std::string(79, 'A'), 64},
                                                 {"DIR", 75}}) {
        // Starts as a plausible handle, to show that a failed open overwrites it with -1.
        int16_t handle = 9;
        OpenFile(pc.machine, f.name, handle);
        EXPECT_EQ(handle, -1) << f.name;
        EXPECT_EQ(Code(), f.code) << f.name;
    }
}

TEST_F(LineReader, AReadOnlyFileOpensAndReads) {
    tree.Write("locked.txt", "kept\r\n");
    // An open that also asked for write access would now be refused by the host, unless the tests
    // run as root.
    std::filesystem::permissions(tree.Root() / "locked.txt", std::filesystem::perms::owner_read);
    int16_t handle = -1;
    OpenFile(pc.machine, "locked.txt", handle);
    EXPECT_EQ(Code(), 0);
    std::string buffer(82, ' ');
    EXPECT_EQ(ReadLine(pc.machine, handle, buffer), "kept");
    CloseFile(pc.machine, handle);
}

TEST_F(LineReader, AFileTruncatedWhileOpenEndsWhereItNowEnds) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    const int16_t handle = Open(text);
    std::string buffer(82, ' ');
    EXPECT_EQ(ReadLine(pc.machine, handle, buffer), "line 0");
    std::filesystem::resize_file(tree.Root() / "file.txt", 12);
    pc.machine.PollHost();  // the viewer waits for a key in between
    EXPECT_EQ(ReadLine(pc.machine, handle, buffer), "line");
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ(ReadLine(pc.machine, handle, buffer), "");
    EXPECT_EQ(Code(), 62);
    SeekFile(pc.machine, handle, 500);  // a recorded line start beyond the new end
    EXPECT_EQ(ReadLine(pc.machine, handle, buffer), "");
    EXPECT_EQ(Code(), 62);
    EXPECT_EQ(FileSize(pc.machine, handle), 12);
    CloseFile(pc.machine, handle);
    EXPECT_EQ(Code(), 0);
}

TEST_F(LineReader, SeveralFilesOpenAtOnce) {
    tree.Write("one.txt", "1a\r\n1b\r\n");
    tree.Write("two.txt", "2a\n2b\n");
    int16_t one = -1, two = -1;
    OpenFile(pc.machine, "ONE.TXT", one);
    OpenFile(pc.machine, "two.txt", two);
    // Two failed opens would both leave -1, so this stops the test in that case too.
    ASSERT_NE(one, two);
    std::string buffer(82, ' ');
    // The reads alternate, so each handle must keep its own position although both fill the same
    // buffer.
    EXPECT_EQ(ReadLine(pc.machine, one, buffer), "1a");
    EXPECT_EQ(ReadLine(pc.machine, two, buffer), "2a");
    EXPECT_EQ(ReadLine(pc.machine, one, buffer), "1b");
    EXPECT_EQ(ReadLine(pc.machine, two, buffer), "2b");
    CloseFile(pc.machine, one);
    CloseFile(pc.machine, two);
    EXPECT_EQ(Code(), 0);
}

}  // namespace
}  // namespace orvante
