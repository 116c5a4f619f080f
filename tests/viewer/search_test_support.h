#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scan_codes.h"
#include "screen/console.h"
#include "viewer/search_state.h"
#include "viewer/view_file.h"
#include "viewer/viewer_state.h"
#include "viewer_test_support.h"

namespace orvante::testing {

namespace keys {
constexpr Keystroke AltC{0, scan::kAltC};
}

// "Line k" on every line of a file of n lines, except the lines given.
inline std::string LinesWith(int n, const std::map<int, std::string>& special) {
    std::string s;
    for (int k = 1; k <= n; ++k) {
        const auto it = special.find(k);
        s += it != special.end() ? it->second : "Line " + std::to_string(k);
        s += "\r\n";
    }
    return s;
}

// A run of cells in the window's text area whose attribute is not the
// window's: row and column are text rows and columns, from 1.
struct Painted {
    int row = 0, column = 0, length = 0;
    int attr = 0;
    friend bool operator==(const Painted&, const Painted&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Painted& p) {
        return out << "{row " << p.row << ", column " << p.column << ", length " << p.length
                   << ", attr " << p.attr << "}";
    }
};

// A box drawn as the toolkit draws it: its border from the six characters
// (corners top-left, top-right, bottom-left, bottom-right, then horizontal and
// vertical), its inside blank, all in attr.
inline void DrawExpectedBox(Cells& c, int top, int left, int bottom, int right,
                            std::string_view glyphs, uint8_t attr) {
    const auto g = [&](size_t i) { return static_cast<uint8_t>(glyphs[i]); };
    c.Fill(top, left, bottom, right, ' ', attr);
    for (int col = left + 1; col < right; ++col) {
        c.Put(top, col, g(4), attr);
        c.Put(bottom, col, g(4), attr);
    }
    for (int r = top + 1; r < bottom; ++r) {
        c.Put(r, left, g(5), attr);
        c.Put(r, right, g(5), attr);
    }
    c.Put(top, left, g(0), attr);
    c.Put(top, right, g(1), attr);
    c.Put(bottom, left, g(2), attr);
    c.Put(bottom, right, g(3), attr);
}
inline constexpr std::string_view kDoubleLine = "\xC9\xBB\xC8\xBC\xCD\xBA";
inline constexpr std::string_view kSingleLine = "\xDA\xBF\xC0\xD9\xC4\xB3";

// The program's viewer window (corner at row 3, column 2, 76 x 18, yellow on
// blue, filter on) on a machine whose host keeps what the screen showed each
// time a key was handed over; F3 and the dialog driven by keys.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pc.machine.Files().SetCurrentHostDirectory(dir.Path())); }

    Machine& M() { return pc.machine; }
    ViewerState& V() { return Viewer(pc.machine); }
    SearchState& S() { return SearchStateOf(pc.machine); }

    void Press(Keystroke k) { pc.host.Key(k); }
    void Type(std::string_view text) {
        for (const char c : text)
            Press(Keystroke{static_cast<uint8_t>(c), 0});
    }
    // F3, the field cleared with Alt+C, the text typed, Enter.
    void Search(std::string_view text) {
        Press(keys::F3);
        Press(keys::AltC);
        Type(text);
        Press(keys::Enter);
    }
    // A search typed ahead: F3, Alt+C, the text and the keys after it, all
    // waiting before the viewer starts.
    void SearchTypedAhead(std::string_view text, std::initializer_list<Keystroke> after) {
        for (const Keystroke k : {keys::F3, keys::AltC})
            pc.host.KeyAt(0, k);
        for (const char c : text)
            pc.host.KeyAt(0, {static_cast<uint8_t>(c), 0});
        for (const Keystroke k : after)
            pc.host.KeyAt(0, k);
    }
    // F3 and Enter on the text the dialog offers.
    void SearchAgain() {
        Press(keys::F3);
        Press(keys::Enter);
    }

    // Opens the file in the viewer (mode 1) and runs the keys pressed so
    // far, then Escape, which leaves the window on the screen.
    void Open(const std::string& file) {
        Press(keys::Escape);
        Start(file);
    }
    // The same without the Escape: the keys must end the viewer themselves.
    void Start(const std::string& file) {
        name = file;
        mode = 1;
        Locate(M(), frameRow, frameColumn);
        ViewFile(M(), name, width, height, attr, filter, mode);
    }
    // Goes back into the open window (mode 3) for the keys pressed since.
    void Resume() {
        Press(keys::Escape);
        mode = 3;
        ViewFile(M(), name, width, height, attr, filter, mode);
    }

    // Text row r of the window as the screen shows it, trailing blanks cut.
    std::string Row(int r) {
        std::string s = RowText(M(), frameRow + r, frameColumn + 1, width);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    int64_t TopLine() { return V().TopLine(); }

    // Every run of text cells not in the window's attribute, row by row, on
    // the screen now or on one the host kept.
    std::vector<Painted> PaintedRuns() { return PaintedRuns(Cells::Of(M())); }
    std::vector<Painted> PaintedRuns(const Cells& screen) const {
        std::vector<Painted> runs;
        for (int r = 1; r <= height; ++r) {
            for (int c = 1; c <= width; ++c) {
                const int a = screen.At(frameRow + r, frameColumn + c) >> 8;
                if (a == windowAttr) continue;
                if (!runs.empty() && runs.back().row == r && runs.back().attr == a &&
                    runs.back().column + runs.back().length == c) {
                    ++runs.back().length;
                } else {
                    runs.push_back({r, c, 1, a});
                }
            }
        }
        return runs;
    }
    // The match highlighted in black on white, and nothing else painted.
    static std::vector<Painted> Highlight(int row, int column, int length) {
        return {{row, column, length, 112}};
    }

    // The screen the host kept whose row 5 shows the text; the last such one.
    const Cells* ShotShowing(std::string_view text, int row = 5) {
        const Cells* found = nullptr;
        for (const Cells& shot : pc.host.shots) {
            std::string shown;
            for (int c = 1; c <= 80; ++c)
                shown += static_cast<char>(shot.At(row, c) & 0xFF);
            if (shown.find(text) != std::string::npos) found = &shot;
        }
        return found;
    }

    SnapshotPc pc;
    TempFolder dir;
    std::string name;
    static constexpr int windowAttr = 0x1E;
    int16_t frameRow = 3, frameColumn = 2, width = 76, height = 18;
    int16_t attr = windowAttr, filter = 1, mode = 1;
};

}  // namespace orvante::testing
