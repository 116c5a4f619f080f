#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "screen/console.h"
#include "viewer/view_file.h"
#include "viewer/viewer_state.h"
#include "viewer_test_support.h"

namespace orvante::testing {

// A machine whose DOS current directory is a fresh temporary folder, and the
// program's viewer window on it: corner at row 3, column 2, 76 x 18 text
// cells, yellow on blue, filter on.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pc.machine.Files().SetCurrentHostDirectory(dir.Path())); }

    Machine& M() { return pc.machine; }
    ViewerState& V() { return Viewer(pc.machine); }

    // Presses the keys, then Escape, in the viewer of the file. Mode 1 (the
    // default here) leaves the window on the screen as the keys left it.
    void View(const std::string& file, const std::vector<Keystroke>& keys, int16_t viewMode = 1) {
        for (const Keystroke k : keys)
            pc.host.Key(k);
        pc.host.Key(keys::Escape);
        Run(file, viewMode);
    }
    void Run(const std::string& file, int16_t viewMode) {
        mode = viewMode;
        name = file;
        Locate(M(), frameRow, frameColumn);
        ViewFile(M(), name, width, height, attr, filter, mode);
    }

    // Text row r of the window (1 to height), as the screen shows it.
    std::string Row(int r) { return RowText(M(), frameRow + r, frameColumn + 1, width); }
    // The first rows of the window, trailing blanks removed.
    std::vector<std::string> Rows(int count) {
        std::vector<std::string> rows;
        for (int r = 1; r <= count; ++r) {
            std::string s = Row(r);
            s.erase(s.find_last_not_of(' ') + 1);
            rows.push_back(s);
        }
        return rows;
    }
    std::vector<std::string> AllRows() { return Rows(height); }

    // The track cell the thumb stands on, or -1 when there is not exactly one.
    int HorizontalThumb() {
        int found = -1, count = 0;
        for (int c = 0; c < width - 2; ++c) {
            if (CharAt(M(), frameRow + height + 1, frameColumn + 2 + c) == 4) found = c, ++count;
        }
        return count == 1 ? found : -1;
    }
    int VerticalThumb() {
        int found = -1, count = 0;
        for (int c = 0; c < height - 2; ++c) {
            if (CharAt(M(), frameRow + 2 + c, frameColumn + width + 1) == 4) found = c, ++count;
        }
        return count == 1 ? found : -1;
    }

    HeadlessPc pc;
    TempFolder dir;
    std::string name;
    int16_t frameRow = 3, frameColumn = 2, width = 76, height = 18;
    int16_t attr = 0x1E, filter = 1, mode = 0;
};

// "Line from" to "Line to".
inline std::vector<std::string> LinesFromTo(int from, int to) {
    std::vector<std::string> v;
    for (int k = from; k <= to; ++k)
        v.push_back("Line " + std::to_string(k));
    return v;
}

// Rows of a window showing lines, blank rows after them up to count.
inline std::vector<std::string> WithBlankRows(std::vector<std::string> lines, size_t count) {
    lines.resize(count);
    return lines;
}

}  // namespace orvante::testing
