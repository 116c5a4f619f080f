/*
 * Exercises block reads on an open DOS handle against real files in a temporary folder. The
 * fixture makes that folder the emulated machine's current directory, so Open can write host bytes
 * and then open them by bare DOS name. The tests read into a buffer whose size is the request, and
 * compare the bytes, the count, the file position and the error code left on the machine. A count
 * below the buffer's size marks the end of the file; -1 marks a failure.
 */
#include "dosfile/block_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// Bytes that differ from their neighbours, so that a piece read twice or
// skipped shows.
std::string Numbered(size_t n) {
    std::string s(n, '\0');
    // Seven times i alone repeats every 256 bytes; the i / 251 term breaks that short cycle. Byte
    // 0 is 0, while byte 256 is 1792 + 1, which masks to 1.
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

class BlockReader : public ::testing::Test {
protected:
    BlockReader() { EXPECT_TRUE(pc.machine.Files().SetCurrentHostDirectory(tree.Path())); }

    int16_t Open(const std::string& bytes) {
        tree.Write("block.bin", bytes);
        int16_t handle = -1;
        OpenFile(pc.machine, "BLOCK.BIN", handle);
        EXPECT_EQ(DosErrorCode(pc.machine), ToolkitError{0});
        return handle;
    }
    int16_t Code() { return static_cast<int16_t>(DosErrorCode(pc.machine)); }

    TempTree tree;
    HeadlessPc pc;
};

// Every block size against files smaller and larger than one DOS read: the
// blocks joined give the file, each block is full until the end, and the
// position follows.
TEST_F(BlockReader, ReadsTheFileInBlocksOfAnySize) {
    struct Case {
        size_t fileBytes;
        size_t blockBytes;
    };
    // Full blocks and then a remainder: 100,003 bytes in 40,000s come as 40,000, 40,000 and
    // 20,003. A size that divides evenly, such as 3 * 32768, gives three full blocks and needs a
    // fourth read, which returns 0, before the loop can stop.
    for (const Case c : std::vector<Case>{{0, 16},
                                          {10, 16},
                                          {16, 16},
                                          {100'003, 40'000},
                                          {100'003, 1 << 20},
                                          {3 * 32768, 32768},
                                          {200'000, 65'535},
                                          {70'000, 1}}) {
        SCOPED_TRACE(std::to_string(c.fileBytes) + " bytes in blocks of " +
                     std::to_string(c.blockBytes));
        const std::string text = Numbered(c.fileBytes);
        const int16_t handle = Open(text);
        std::vector<uint8_t> block(c.blockBytes);
        std::string joined;
        for (;;) {
            const int64_t got = ReadBlock(pc.machine, handle, block);
            ASSERT_EQ(Code(), 0);
            ASSERT_GE(got, 0);
            ASSERT_LE(static_cast<size_t>(got), block.size());
            joined.append(reinterpret_cast<const char*>(block.data()), static_cast<size_t>(got));
            EXPECT_EQ(FilePosition(pc.machine, handle), static_cast<int64_t>(joined.size()));
            if (static_cast<size_t>(got) < block.size()) {
                EXPECT_EQ(joined.size(), text.size()) << "a short block before the end";
                break;
            }
        }
        EXPECT_EQ(joined, text);
        EXPECT_EQ(ReadBlock(pc.machine, handle, block), 0);  // at the end: nothing, no error
        EXPECT_EQ(Code(), 0);
        CloseFile(pc.machine, handle);
    }
}

TEST_F(BlockReader, ReadsFromTheSoughtPosition) {
    const std::string text = Numbered(90'000);
    const int16_t handle = Open(text);
    std::vector<uint8_t> block(50'000);
    // 90,000 - 65,000 leaves 25,000 bytes, half of the buffer, so the count must be the bytes
    // really read and not the size asked for.
    SeekFile(pc.machine, handle, 65'000);
    ASSERT_EQ(ReadBlock(pc.machine, handle, block), 25'000);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 25'000), text.substr(65'000));
    SeekFile(pc.machine, handle, 100'000);  // past the end
    EXPECT_EQ(ReadBlock(pc.machine, handle, block), 0);
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ(ReadBlock(pc.machine, handle, std::span<uint8_t>()), 0);
    CloseFile(pc.machine, handle);
}

TEST_F(BlockReader, FailuresGiveMinusOneAndTheCode) {
    std::vector<uint8_t> block(100);
    for (int16_t bad : {int16_t{-1}, int16_t{7}, int16_t{300}}) {
        EXPECT_EQ(ReadBlock(pc.machine, bad, block), -1) << bad;
        EXPECT_EQ(Code(), 52) << bad;
    }

    // A device fault: the critical-error handler's code, nothing read, the
    // position kept, and the next read reads.
    const std::string text = Numbered(1000);
    const int16_t handle = Open(text);
    // The fault spends itself on one read: the position stays at 0, so the read after it starts
    // with the first byte and leaves code 0 again.
    pc.machine.Files().InjectReadFault();
    EXPECT_EQ(ReadBlock(pc.machine, handle, block), -1);
    EXPECT_EQ(Code(), 57);
    EXPECT_EQ(FilePosition(pc.machine, handle), 0);
    ASSERT_EQ(ReadBlock(pc.machine, handle, block), 100);
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ(std::string(block.begin(), block.end()), text.substr(0, 100));
    CloseFile(pc.machine, handle);
}

}  // namespace
}  // namespace orvante
