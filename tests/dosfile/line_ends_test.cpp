// The reader's line ends wherever they fall: at every offset of a read, for
// buffers shorter and longer than the sixteen-byte steps the search takes,
// and across the platform's read-buffer refills. Each call is checked against
// the reading rule worked out byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1a';

// What one ReadLine gives by the rule: read up to the buffer's length at the
// position; the first CR or LF ends the line, and an LF right after the CR
// (even past the bytes read) belongs to its end;
// a Ctrl-Z ending what is kept is dropped; code 83 for a full buffer with no
// line end, 62 with nothing left.
struct Expected {
    std::string text;
    ToolkitError code = ToolkitError::None;
    int64_t next = 0;
    std::string bufferAfter;
};

Expected ByTheRule(const std::string& file, int64_t at, std::string buffer) {
    const size_t n = buffer.size();
    const size_t from = std::min(static_cast<size_t>(at), file.size());
    const size_t r = std::min(n, file.size() - from);
    Expected e;
    if (r == 0) return {"", ToolkitError::InputPastEnd, at, buffer};
    buffer.replace(0, r, file, from, r);
    e.bufferAfter = buffer;
    size_t length = r;
    bool ended = false;
    for (size_t i = 0; i < r; ++i) {
        const char c = file[from + i];
        if (c == kCr || c == kLf) {
            length = i;
            ended = true;
            const size_t after = from + i + 1;
            const bool crLf = c == kCr && after < file.size() && file[after] == kLf;
            e.next = at + static_cast<int64_t>(i + (crLf ? 2 : 1));
            break;
        }
    }
    if (!ended) e.next = at + static_cast<int64_t>(r);
    if (length > 0 && file[from + length - 1] == kCtrlZ) --length;
    e.text = file.substr(from, length);
    e.code = (!ended && r == n && length > 0) ? ToolkitError::LineContinues : ToolkitError::None;
    return e;
}

// Lines of every length from 0 to 300 and of every kind of end, with bytes
// near CR and LF (0Bh, 0Ch, 8Ah, 8Dh, 0), a high byte and an inner Ctrl-Z in
// them: well over two read buffers (64 KiB each) of text.
std::string MixedText() {
    const std::vector<std::string> ends{"\r\n", "\n", "\r", "\n\r", "\r\r\n"};
    const std::string filler = std::string("abc\x0b\x0c\x8a\x8d") + '\0' + "\xff" + kCtrlZ + "xyz";
    std::string text;
    for (size_t round = 0; text.size() < 150'000; ++round) {
        for (size_t length = 0; length <= 300; ++length) {
            for (size_t i = 0; i < length; ++i)
                text += filler[(i * 7 + round + length) % filler.size()];
            text += ends[(length + round) % ends.size()];
        }
    }
    return text + "no end at all";
}

class LineEnds : public ::testing::Test {
protected:
    LineEnds() { EXPECT_TRUE(pc.machine.Files().SetCurrentHostDirectory(tree.Path())); }
    int16_t Open(const std::string& bytes) {
        tree.Write("mixed.txt", bytes);
        int16_t handle = -1;
        OpenFile(pc.machine, "MIXED.TXT", handle);
        EXPECT_GE(handle, 5);
        return handle;
    }
    TempTree tree;
    HeadlessPc pc;
};

TEST_F(LineEnds, EveryCallFollowsTheRuleForEveryBufferLength) {
    const std::string file = MixedText();
    const int16_t handle = Open(file);
    for (const size_t length :
         {1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 81, 82, 83, 127, 128, 129, 200, 1000}) {
        SCOPED_TRACE(length);
        SeekFile(pc.machine, handle, 0);
        std::string buffer(length, '#');
        int64_t at = 0;
        int calls = 0;
        for (;; ++calls) {
            const Expected e = ByTheRule(file, at, buffer);
            const std::string got = ReadLine(pc.machine, handle, buffer);
            const ToolkitError code = DosErrorCode(pc.machine);
            const int64_t next = FilePosition(pc.machine, handle);
            if (got != e.text || code != e.code || next != e.next || buffer != e.bufferAfter) {
                ADD_FAILURE() << "call " << calls + 1 << " at byte " << at << ": got \"" << got
                              << "\" code " << code << " next " << next << ", expected \"" << e.text
                              << "\" code " << e.code << " next " << e.next
                              << (buffer != e.bufferAfter ? "; the buffer differs" : "");
                break;
            }
            if (code == ToolkitError::InputPastEnd) break;
            at = next;
        }
        EXPECT_GT(calls, 100);  // the whole file was read, not one failed call
    }
    CloseFile(pc.machine, handle);
}

TEST_F(LineEnds, APendingReadFaultIsRaisedThoughTheBytesAreBuffered) {
    const int16_t handle = Open("first line\r\nsecond\r\n");
    std::string buffer(82, ' ');
    ASSERT_EQ(ReadLine(pc.machine, handle, buffer), "first line");
    const std::string before = buffer;
    pc.machine.Files().InjectReadFault();
    EXPECT_EQ(ReadLine(pc.machine, handle, buffer), "");
    EXPECT_EQ(DosErrorCode(pc.machine), ToolkitError{57});  // device error
    EXPECT_EQ(buffer, before);                              // nothing was read
    EXPECT_EQ(FilePosition(pc.machine, handle), 12);
    EXPECT_EQ(ReadLine(pc.machine, handle, buffer), "second");
    CloseFile(pc.machine, handle);
}

}  // namespace
}  // namespace orvante
