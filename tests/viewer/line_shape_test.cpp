// A line's shape against reading the line the slow way: every line of
// random files read whole through the DOS line reader, as the window reads
// it, and its prepared length taken. Whatever pieces the shape was built
// from, its bound is never below that length, and whatever the longest line
// so far, the shape either says the line must be read or raises the longest
// exactly as the line read would.
#include "viewer/line_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "dosfile/line_end.h"
#include "dosfile/line_reader.h"
#include "dosfile/toolkit_error.h"
#include "headless/headless_host.h"
#include "random_text.h"
#include "screen/console.h"
#include "viewer/line_preparation.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"
#include "viewer_test_support.h"

namespace orvante::testing {
namespace {

// The prepared length of every line of the file, read whole the usual way.
std::vector<int32_t> LengthsRead(const RandomLines& lines, FileText text) {
    HeadlessPc pc;
    TempFolder dir;
    dir.Write("SHAPES.TXT", lines.File());
    EXPECT_TRUE(pc.machine.Files().SetCurrentHostDirectory(dir.Path()));
    std::string name = "SHAPES.TXT";
    ViewerState& v = Viewer(pc.machine);
    Locate(pc.machine, 3, 2);
    SetUpWindow(pc.machine, v, name, 76, 18, 0x1E, 1);
    OpenFile(pc.machine, name, v.Handle);
    EXPECT_EQ(DosErrorCode(pc.machine), ToolkitError{0});
    v.Text = text;
    std::vector<int32_t> lengths;
    std::string line;
    for (const int64_t start : lines.Starts()) {
        SeekFile(pc.machine, v.Handle, start);
        ReadWholeLine(pc.machine, v, line, GuardFirstPiece::No);
        lengths.push_back(PreparedLength(line, text));
    }
    CloseWindow(pc.machine, v);
    return lengths;
}

// The shape of the bytes, added in random pieces.
LineShape ShapeInPieces(std::mt19937& random, const std::string& bytes) {
    LineShape shape;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t at = 0; at < bytes.size();) {
        const size_t piece = std::min<size_t>(bytes.size() - at, 1 + random() % 5000);
        if (random() % 2 == 0) {
            shape.AddBytes({data + at, piece});
        } else {
            LineShape part;
            part.AddBytes({data + at, piece});
            shape.Add(part);
        }
        at += piece;
    }
    return shape;
}

TEST(LineShape, TellsWhatReadingTheLineTells) {
    for (const FileText text : {FileText::Bytes, FileText::Utf8}) {
        for (const uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE((text == FileText::Utf8 ? "UTF-8, seed " : "bytes, seed ") +
                         std::to_string(seed));
            std::mt19937 random(seed);
            const RandomLines lines = MakeRandomLines(random, 120, text == FileText::Utf8);
            const std::vector<int32_t> read = LengthsRead(lines, text);
            for (size_t k = 0; k < lines.texts.size(); ++k) {
                const std::string& bytes = lines.texts[k];
                const LineShape shape = ShapeInPieces(random, bytes);
                ASSERT_EQ(shape.raw, static_cast<int64_t>(bytes.size())) << "line " << k + 1;
                ASSERT_EQ(shape.tabs, std::count(bytes.begin(), bytes.end(), '\t'));
                ASSERT_EQ(shape.hasZero, bytes.find('\0') != std::string::npos);
                ASSERT_EQ(shape.hasCtrlZ, bytes.find('\x1A') != std::string::npos);
                ASSERT_GE(shape.Bound(), read[k]) << "line " << k + 1;
                // Without a Ctrl-Z the bytes alone tell the length.
                if (!shape.hasCtrlZ) {
                    ASSERT_EQ(PreparedLength(bytes, text), read[k]) << "line " << k + 1;
                }
                const int32_t most = kMaxPreparedLength;
                for (const int32_t longest :
                     {0, read[k] - 1, read[k], static_cast<int32_t>(random() % most), most}) {
                    int32_t raised = std::max(longest, 0);
                    if (shape.MeasureUnread(text, raised)) {
                        ASSERT_EQ(raised, std::max(longest, read[k]))
                            << "line " << k + 1 << ", longest " << longest;
                    }
                }
            }
        }
    }
}

// The reader's rule for where a line's text ends, as the line finders take
// it from the start of the line after it.
TEST(LineShape, TheTextEndsWhereTheReaderEndsIt) {
    std::mt19937 random(7);
    const RandomLines lines = MakeRandomLines(random, 300, false);
    const std::string file = lines.File();
    const std::vector<int64_t> starts = lines.Starts();
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        const int64_t next = starts[k + 1];
        const bool cr = next >= 2 && file[static_cast<size_t>(next - 2)] == '\r';
        ASSERT_EQ(TextEndBefore(next, starts[k], cr),
                  starts[k] + static_cast<int64_t>(lines.texts[k].size()))
            << "line " << k + 1 << " ends with " << (lines.ends[k] == "\r\n" ? "CR LF" : "one");
    }
}

}  // namespace
}  // namespace orvante::testing
