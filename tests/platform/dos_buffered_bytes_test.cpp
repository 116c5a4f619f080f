// What the read buffer lends without a read (BufferedBytes), and the reads and
// moves it serves on its own: the same bytes a read through the host gives,
// and never bytes the buffer is not sure of.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "../dosfile/temp_tree.h"
#include "headless/headless_host.h"
#include "platform/dos_file_system.h"

namespace orvante {
namespace {

using testing::TempTree;
namespace fs = std::filesystem;

std::string Text(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

class BufferedBytes : public ::testing::Test {
protected:
    BufferedBytes() {
        EXPECT_TRUE(files().SetCurrentHostDirectory(tree.Path()));
        for (int i = 0; i < 10000; ++i)
            text += "row " + std::to_string(i) + "\n";
        tree.Write("rows.txt", text);
        handle = files().Open("ROWS.TXT", 0).value;
    }
    DosFileSystem& files() { return pc.machine.Files(); }
    std::string Read(size_t n) {
        std::vector<uint8_t> into(n);
        const auto got = files().Read(handle, into);
        return got.Ok() ? std::string(into.begin(), into.begin() + got.value) : "error";
    }
    int64_t Position() { return files().MoveFilePointer(handle, 1, 0).value; }

    TempTree tree;
    HeadlessPc pc;
    std::string text;
    uint16_t handle = 0;
};

TEST_F(BufferedBytes, NothingIsLentBeforeTheFirstRead) {
    EXPECT_TRUE(files().BufferedBytes(handle).empty());
    EXPECT_EQ(Read(4), "row ");
    const auto ahead = files().BufferedBytes(handle);
    ASSERT_FALSE(ahead.empty());
    // The rest of the buffer from the position on, and the position stays.
    EXPECT_EQ(Text(ahead), text.substr(4, ahead.size()));
    EXPECT_EQ(Position(), 4);
    EXPECT_EQ(Text(files().BufferedBytes(handle)), Text(ahead));
}

TEST_F(BufferedBytes, FollowTheReadsAndMovesToTheBufferEnd) {
    EXPECT_EQ(Read(1), "r");
    const size_t held = files().BufferedBytes(handle).size() + 1;
    ASSERT_LT(held, text.size());  // the file is longer than one buffer
    for (const int64_t at : {int64_t{0}, int64_t{1000}, static_cast<int64_t>(held) - 1}) {
        SCOPED_TRACE(at);
        ASSERT_EQ(files().MoveFilePointer(handle, 0, at).value, at);
        const auto ahead = files().BufferedBytes(handle);
        EXPECT_EQ(ahead.size(), held - static_cast<size_t>(at));
        EXPECT_EQ(Text(ahead), text.substr(static_cast<size_t>(at), ahead.size()));
    }
    // At the end of what is buffered, and before its start, a read needs the
    // host first.
    ASSERT_TRUE(files().MoveFilePointer(handle, 0, static_cast<int64_t>(held)).Ok());
    EXPECT_TRUE(files().BufferedBytes(handle).empty());
    EXPECT_EQ(Read(3), text.substr(held, 3));
    ASSERT_TRUE(files().MoveFilePointer(handle, 0, 0).Ok());
    EXPECT_TRUE(files().BufferedBytes(handle).empty());
}

TEST_F(BufferedBytes, NoneAfterAWaitUntilAReadHasCheckedTheFile) {
    EXPECT_EQ(Read(8), "row 0\nro");
    fs::resize_file(tree.Root() / "rows.txt", 12);
    pc.machine.PollHost();  // the program waited: the file may have changed
    EXPECT_TRUE(files().BufferedBytes(handle).empty());
    EXPECT_EQ(Read(82), "w 1\n");
    ASSERT_TRUE(files().MoveFilePointer(handle, 0, 8).Ok());
    EXPECT_EQ(Text(files().BufferedBytes(handle)), "w 1\n");  // what the file still has
}

TEST_F(BufferedBytes, NoneForAPendingFaultOrAHandleWithoutABuffer) {
    EXPECT_EQ(Read(2), "ro");
    files().InjectReadFault();
    EXPECT_TRUE(files().BufferedBytes(handle).empty());  // the next read raises the fault
    for (const uint16_t other :
         {uint16_t{0}, uint16_t{4}, uint16_t{19}, uint16_t{20}, uint16_t{0xFFFF}}) {
        EXPECT_TRUE(files().BufferedBytes(other).empty()) << other;
    }
}

TEST_F(BufferedBytes, ReadsAndMovesServedByTheBufferCostNoHostCall) {
    EXPECT_EQ(Read(1), "r");
    const uint64_t calls = files().HostCalls();
    ASSERT_TRUE(files().MoveFilePointer(handle, 0, 0).Ok());
    std::string again;
    for (size_t at = 0; at < 5000; at += 82) {
        std::array<uint8_t, 82> piece{};
        ASSERT_EQ(files().Read(handle, piece).value, 82);
        again.append(piece.begin(), piece.end());
        ASSERT_EQ(files().MoveFilePointer(handle, 1, -10).value, static_cast<int64_t>(at + 72));
        ASSERT_EQ(files().MoveFilePointer(handle, 1, 10).value, static_cast<int64_t>(at + 82));
    }
    EXPECT_EQ(files().HostCalls(), calls);
    EXPECT_EQ(again, text.substr(0, again.size()));
}

TEST_F(BufferedBytes, MovesBeforeTheStartOrPastTheLargestPositionAreRefused) {
    EXPECT_EQ(Read(5), "row 0");
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Move {
        uint8_t method;
        int64_t offset;
    };
    for (const Move m : {Move{0, -1}, Move{1, -6}, Move{1, kMax}, Move{1, -kMax - 1}}) {
        SCOPED_TRACE(::testing::Message() << int{m.method} << " " << m.offset);
        EXPECT_EQ(files().MoveFilePointer(handle, m.method, m.offset).error,
                  DosError::NegativeSeek);
        EXPECT_EQ(Position(), 5);  // a refused move leaves the position
    }
    EXPECT_EQ(files().MoveFilePointer(handle, 1, -5).value, 0);
    EXPECT_EQ(files().MoveFilePointer(handle, 0, kMax).value, kMax);
    EXPECT_EQ(Read(4), "");  // far past the end: nothing there
    EXPECT_EQ(files().MoveFilePointer(handle, 1, 1).error, DosError::NegativeSeek);
    EXPECT_EQ(files().GetExtendedError(), DosError::NegativeSeek);
}

// The size a caller following the file asks for at every key: looked at on
// the host once after each poll, together with the buffer's own check.
TEST_F(BufferedBytes, TheKnownSizeIsLookedAtOnceAfterEachPoll) {
    const auto size = [&] { return files().KnownFileSize(handle); };
    const auto length = static_cast<int64_t>(text.size());
    EXPECT_EQ(size().value, length);
    EXPECT_EQ(Read(82).substr(0, 6), "row 0\n");
    {
        std::ofstream out(tree.Root() / "rows.txt", std::ios::binary | std::ios::app);
        out << "row 10000\n";
    }
    const uint64_t calls = files().HostCalls();
    EXPECT_EQ(size().value, length);  // no poll since the read looked
    EXPECT_EQ(files().HostCalls(), calls);

    pc.machine.PollHost();  // the program waited: the file may have changed
    EXPECT_EQ(size().value, length + 10);
    EXPECT_EQ(size().value, length + 10);
    EXPECT_EQ(files().HostCalls(), calls + 1);
    // The file was written: the next read fills the buffer again. After the
    // next poll one look serves both the size and the reads the buffer holds.
    EXPECT_EQ(Read(82).size(), 82u);
    pc.machine.PollHost();
    const uint64_t afterPoll = files().HostCalls();
    EXPECT_EQ(size().value, length + 10);
    EXPECT_EQ(Read(82).size(), 82u);
    EXPECT_EQ(files().HostCalls(), afterPoll + 1);

    fs::resize_file(tree.Root() / "rows.txt", 12);
    pc.machine.PollHost();
    EXPECT_EQ(size().value, 12);
    EXPECT_EQ(files().KnownFileSize(19).error, DosError::InvalidHandle);
}

TEST_F(BufferedBytes, AReadThatFindsMoreBytesOrTheEndSoonerCorrectsTheKnownSize) {
    EXPECT_EQ(Read(4), "row ");
    {
        std::ofstream out(tree.Root() / "rows.txt", std::ios::binary | std::ios::app);
        out << "more\n";
    }
    // Past what the buffer holds the read goes to the host and finds the
    // new bytes; no poll came between.
    ASSERT_TRUE(files().MoveFilePointer(handle, 0, static_cast<int64_t>(text.size())).Ok());
    EXPECT_EQ(Read(82), "more\n");
    EXPECT_EQ(files().KnownFileSize(handle).value, static_cast<int64_t>(text.size()) + 5);
    fs::resize_file(tree.Root() / "rows.txt", 100);
    ASSERT_TRUE(files().MoveFilePointer(handle, 0, 90).Ok());
    std::vector<uint8_t> big(40000);
    EXPECT_EQ(files().Read(handle, big).value, 10);  // a large read, straight from the host
    EXPECT_EQ(files().KnownFileSize(handle).value, 100);
}

// A file cut and written again within one tick of the clock that stamps it
// shows the same modification time: its shrinking alone must drop what the
// buffer holds, or the old bytes would be read as the new.
TEST_F(BufferedBytes, AFileThatShrankIsReadAgainEvenWithTheSameTimeStamp) {
    const fs::path path = tree.Root() / "rows.txt";
    EXPECT_EQ(Read(8), "row 0\nro");
    const auto stamp = fs::last_write_time(path);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "NEW 0\nNEW 1\n";
    }
    fs::last_write_time(path, stamp);
    pc.machine.PollHost();
    ASSERT_TRUE(files().MoveFilePointer(handle, 0, 0).Ok());
    EXPECT_EQ(Read(12), "NEW 0\nNEW 1\n");
}

}  // namespace
// A side processor's reader reads at the offsets it asks for, beside the
// PC's own reads: the handle's position and buffer are left as they were.
TEST_F(BufferedBytes, ASideReaderReadsAtItsOffsetsAndLeavesTheHandleAlone) {
    EXPECT_EQ(Read(4), "row ");
    const auto lent = Text(files().BufferedBytes(handle));
    const auto reader = files().SideReaderFor(handle);
    ASSERT_TRUE(reader.has_value());
    std::vector<uint8_t> into(9);
    EXPECT_EQ(reader->ReadAt(60, into), 9);
    EXPECT_EQ(Text(into), text.substr(60, 9));
    // Fewer at the end of the file, none past it.
    EXPECT_EQ(reader->ReadAt(static_cast<int64_t>(text.size()) - 3, into), 3);
    EXPECT_EQ(Text(std::span<const uint8_t>(into).first(3)), text.substr(text.size() - 3));
    EXPECT_EQ(reader->ReadAt(static_cast<int64_t>(text.size()) + 100, into), 0);
    EXPECT_EQ(reader->ReadAt(std::numeric_limits<int64_t>::max(), into), 0);
    EXPECT_EQ(Position(), 4);
    EXPECT_EQ(Text(files().BufferedBytes(handle)), lent);
    EXPECT_EQ(Read(4), "0\nro");
    // No reader for a handle that is not open, or a standard one.
    EXPECT_FALSE(files().SideReaderFor(17).has_value());
    EXPECT_FALSE(files().SideReaderFor(1).has_value());
}

}  // namespace orvante
