// A start on a file fills the terminal: the viewer in a text mode of the
// terminal's size, laid out as on 80 x 25 and stretched, laid out again on a
// resize, and the 80 x 25 menu after Escape. Screens are read from video
// memory as the user saw them when pressing each key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../viewer/viewer_test_support.h"
#include "platform/program_exit.h"
#include "platform/scan_codes.h"
#include "shell/shell_state.h"
#include "shell/start_up.h"
#include "viewer/window_frame.h"

namespace orvante::testing {
namespace {

constexpr Keystroke kSpace{' ', scan::kSpace};
const std::string kViewingTitle = "{Esc = Exit}            ORVANTE(c) VIEWING SCREEN";

// One screen of any size, rows and columns from 1.
struct Screen {
    int columns = 0, rows = 0;
    std::vector<uint16_t> cells;

    static Screen Of(Machine& m) {
        Screen s{m.Video().Columns(), m.Video().Rows(), {}};
        for (int r = 1; r <= s.rows; ++r) {
            for (int c = 1; c <= s.columns; ++c)
                s.cells.push_back(CellAt(m, r, c));
        }
        return s;
    }
    uint16_t At(int row, int column) const {
        return cells[static_cast<size_t>((row - 1) * columns + column - 1)];
    }
    uint8_t Char(int row, int column) const { return static_cast<uint8_t>(At(row, column)); }
    uint8_t Attr(int row, int column) const { return static_cast<uint8_t>(At(row, column) >> 8); }
    std::string Text(int row, int column, int count) const {
        std::string text;
        for (int c = column; c < column + count; ++c)
            text += static_cast<char>(Char(row, c));
        return text;
    }
    // The rows of a column, top to bottom, as characters.
    std::string Column(int column, int top, int bottom) const {
        std::string text;
        for (int r = top; r <= bottom; ++r)
            text += static_cast<char>(Char(r, column));
        return text;
    }
    Cells As80x25() const {
        Cells c;
        for (int r = 1; r <= 25; ++r) {
            for (int col = 1; col <= 80; ++col)
                c.At(r, col) = At(r, col);
        }
        return c;
    }
};

// Keeps the screen as it was each time the program, waiting, was handed an
// event of the script.
class ScreensHost : public HeadlessHost {
public:
    void Idle(Machine& machine, uint64_t untilMicros) override {
        const bool emptyBefore = machine.Keyboard().Empty();
        const DisplayCells displayBefore = DisplaySize();
        Screen seen = Screen::Of(machine);
        HeadlessHost::Idle(machine, untilMicros);
        const DisplayCells display = DisplaySize();
        if ((emptyBefore && !machine.Keyboard().Empty()) ||
            display.columns != displayBefore.columns || display.rows != displayBefore.rows) {
            shots.push_back(std::move(seen));
        }
    }
    std::vector<Screen> shots;
};

// A line of a long file: its number, then letters up to 250 characters.
std::string LongLine(int n) {
    std::string line = "Line " + std::to_string(n) + " ";
    while (line.size() < 250)
        line += static_cast<char>('a' + line.size() % 26);
    return line;
}

class WholeTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        std::string text;
        for (int n = 1; n <= kLines; ++n)
            text += LongLine(n) + "\r\n";
        dir.Write("long.txt", text);
    }

    // Starts on the file in a display of the given size and plays the keys
    // (and resizes) the script holds, then leaves through the menu.
    std::vector<Screen> Play(int columns, int rows, const std::function<void(ScreensHost&)>& script,
                             bool classic = false,
                             DisplayAdapter adapter = DisplayAdapter::VgaColor) {
        ScreensHost host;
        Machine pc(MachineConfig{.adapter = adapter}, host);
        host.SetDisplaySize(columns, rows);
        EXPECT_TRUE(pc.Files().SetCurrentHostDirectory(dir.Path()));
        Shell(pc).ClassicScreen = classic;
        script(host);
        for (Keystroke key : {keys::Down, keys::Down, keys::Down, keys::Enter, kSpace})
            host.Key(key);
        const std::string path = pc.Files().DosPathOf(dir.Path()) + "\\";
        name = path + "LONG.TXT";
        for (char& ch : name)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        try {
            StartUpWithFile(pc, path, "LONG.TXT");
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.code, 0);
        }
        return host.shots;
    }

    static constexpr int kLines = 300;
    TempFolder dir;
    std::string name;
};

// The viewer on a W x H screen: the backdrop and title bar, the frame from
// row 3, column 2 to row H - 3, column W - 1, W - 4 columns by H - 7 rows of
// text from the top line, the scroll bars along the frame with the vertical
// thumb on track cell vThumb.
void ExpectViewer(const Screen& s, int columns, int rows, const std::string& name, int topLine,
                  int vThumb) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    ASSERT_EQ(s.columns, columns);
    ASSERT_EQ(s.rows, rows);
    const int bottom = rows - 3, right = columns - 1;
    const int width = columns - 4, height = rows - 7;
    EXPECT_EQ(s.Text(1, 4, static_cast<int>(kViewingTitle.size())), kViewingTitle);
    EXPECT_EQ(s.Attr(1, 1), 0x4E) << "yellow on red across the top row";
    EXPECT_EQ(s.Attr(1, columns), 0x4E);
    EXPECT_EQ(s.Text(2, 1, columns), std::string(static_cast<size_t>(columns), '\xB0'));
    EXPECT_EQ(s.Char(bottom + 1, 1), 0xB0);
    EXPECT_EQ(s.Text(rows - 1, 1, columns), std::string(static_cast<size_t>(columns), ' '));
    EXPECT_EQ(s.Char(3, 1), 0xB0) << "the backdrop left of the frame";
    EXPECT_EQ(s.Char(3, columns), 0xB0) << "and right of it";

    // The frame and its title, by the rule for a border of that width.
    const std::string border = ComposeTopBorder(name, static_cast<int16_t>(width));
    EXPECT_EQ(s.Text(3, 2, width + 2), border);
    EXPECT_EQ(s.Char(bottom, 2), 200);
    EXPECT_EQ(s.Char(bottom, right), 188);
    EXPECT_EQ(s.Column(2, 4, bottom - 1), std::string(static_cast<size_t>(height), '\xBA'));

    // The text.
    for (int row = 1; row <= height; ++row) {
        EXPECT_EQ(s.Text(3 + row, 3, width), LongLine(topLine + row - 1).substr(0, width))
            << "text row " << row;
        EXPECT_EQ(s.Attr(3 + row, 3), 0x1E);
        EXPECT_EQ(s.Attr(3 + row, 2 + width), 0x1E);
    }

    // The scroll bars: arrows at the track's ends, one thumb.
    std::string track(static_cast<size_t>(height - 2), '\xB1');
    track[static_cast<size_t>(vThumb)] = 4;
    EXPECT_EQ(s.Column(right, 4, bottom - 1), "\x18" + track + "\x19");
    EXPECT_EQ(s.Attr(4, right), 0x61) << "the window's colours exchanged";
    std::string across(static_cast<size_t>(width - 2), '\xB1');
    across[0] = 4;
    EXPECT_EQ(s.Text(bottom, 3, width), "\x1B" + across + "\x1A");
}

std::vector<Keystroke> Repeated(Keystroke key, int n) {
    return std::vector<Keystroke>(static_cast<size_t>(n), key);
}

TEST_F(WholeTerminal, TheViewerIsLaidOutForTheTerminalsSizeWithItsThumbsAtBothEndsAndBetween) {
    struct Case {
        int columns, rows;
    };
    for (const Case c : {Case{120, 40}, Case{200, 60}, Case{80, 25}}) {
        const int height = c.rows - 7, track = height - 2;
        // The file's last page starts on this line.
        const int lastTop = kLines - height + 1;
        // PgDn from the first page: the middle of the file.
        const int pages = kLines / 2 / height;
        const std::vector<Screen> shots = Play(c.columns, c.rows, [&](ScreensHost& host) {
            host.Key(keys::End);
            host.Key(keys::Home);
            for (Keystroke key : Repeated(keys::PgDn, pages))
                host.Key(key);
            host.Key(keys::Escape);
        });
        ASSERT_GE(shots.size(), static_cast<size_t>(pages + 3));
        // The thumb in proportion: the top line over the lines the index
        // holds (the empty one after the last line end too), along the track.
        auto thumb = [&](int top) {
            return top == 1 ? 0 : std::min(track - 1, top * track / (kLines + 1));
        };
        ExpectViewer(shots[0], c.columns, c.rows, name, 1, 0);
        ExpectViewer(shots[1], c.columns, c.rows, name, lastTop, thumb(lastTop));
        ExpectViewer(shots[2], c.columns, c.rows, name, 1, 0);
        const int top = 1 + pages * height;
        ExpectViewer(shots[static_cast<size_t>(2 + pages)], c.columns, c.rows, name, top,
                     thumb(top));
        EXPECT_GT(thumb(top), track / 3);
        EXPECT_LT(thumb(top), track * 2 / 3);
    }
}

// The search dialog and the not-found box keep their size, placed on the
// wider screen as they are on 80 columns, moved right by half the extra.
TEST_F(WholeTerminal, TheSearchBoxesKeepTheirSizeCentredAsOnEightyColumns) {
    for (const int columns : {120, 200, 81}) {
        SCOPED_TRACE(columns);
        const int shift = (columns - 80) / 2;
        const std::vector<Screen> shots = Play(columns, 40, [&](ScreensHost& host) {
            host.Key(keys::F3);
            for (char c : std::string("zzz"))
                host.Key(Keystroke{static_cast<uint8_t>(c), 0});
            host.Key(keys::Enter);
            host.Key(keys::Escape);  // the not-found box
            host.Key(keys::Escape);
        });
        // Shots: F3 met the viewer, the z's and Enter the dialog, the first
        // Escape the not-found box, the second the viewer again.
        ASSERT_GE(shots.size(), 7u);
        const Screen& dialog = shots[4];
        EXPECT_EQ(dialog.Char(4, 10 + shift), 201);
        EXPECT_EQ(dialog.Char(8, 70 + shift), 188);
        EXPECT_EQ(dialog.Text(6, 11 + shift, 20), " Enter Search Text: ");
        EXPECT_EQ(dialog.Attr(5, 71 + shift), 0x08) << "the shadow";
        EXPECT_EQ(dialog.Text(6, 32 + shift, 3), "zzz");
        EXPECT_EQ(dialog.Text(4, 3, 7 + shift), LongLine(1).substr(0, 7 + shift))
            << "the window beside it";
        const Screen& notFound = shots[5];
        EXPECT_EQ(notFound.Text(5, 32 + shift, 16), "Match not found!");
        EXPECT_EQ(notFound.Char(4, 30 + shift), 201);
        EXPECT_EQ(notFound.Char(6, 49 + shift), 188);
        // Closed, the window is as it was.
        const Screen& after = shots[6];
        EXPECT_EQ(after.Text(4, 3, columns - 4), LongLine(1).substr(0, columns - 4));
    }
}

// A resize lays the window out again with the same top line and left column;
// a top line that would leave the last page short moves up as End places it.
TEST_F(WholeTerminal, AResizeKeepsTheTopLineAndTheLeftColumn) {
    const std::vector<Screen> shots = Play(120, 40, [&](ScreensHost& host) {
        host.Key(keys::PgDn);  // lines 34 on
        host.Key(keys::Right);
        host.Key(keys::Right);
        host.Resize(100, 30);
        host.Key(keys::Down);
        host.Resize(200, 60);
        host.Key(keys::End);  // lines 248 to 300 on 53 rows
        host.Resize(120, 40);
        host.Key(keys::End);  // lines 268 to 300 on 33 rows
        host.Resize(200, 60);
        host.Key(keys::Escape);
    });
    // A shot for each key and resize, showing the screen it met.
    ASSERT_GE(shots.size(), 11u);
    auto expect = [&](size_t shot, int columns, int rows, int top, int left) {
        SCOPED_TRACE("shot " + std::to_string(shot));
        const Screen& s = shots[shot];
        ASSERT_EQ(s.columns, columns);
        ASSERT_EQ(s.rows, rows);
        const int width = columns - 4, height = rows - 7;
        for (int row = 1; row <= height; ++row) {
            const std::string line = top + row - 1 <= kLines ? LongLine(top + row - 1) : "";
            std::string shown = line.substr(std::min(line.size(), static_cast<size_t>(left - 1)));
            shown.resize(static_cast<size_t>(width), ' ');
            ASSERT_EQ(s.Text(3 + row, 3, width), shown) << "text row " << row;
        }
    };
    expect(3, 120, 40, 34, 3);
    expect(4, 100, 30, 34, 3);  // laid out again: the top line and left column kept
    EXPECT_EQ(shots[4].Char(27, 4), 0xB1) << "the horizontal thumb off its first cell";
    expect(5, 100, 30, 35, 3);
    expect(6, 200, 60, 35, 3);
    expect(7, 200, 60, 248, 3);
    expect(8, 120, 40, 248, 3);
    expect(9, 120, 40, 268, 3);
    // Larger again at the end of the file: the window ends with the last
    // line, as End places it, and the top line moves up.
    expect(10, 200, 60, 248, 3);
}

// Escape leads to the menu in 80 x 25, drawn cell for cell as the bare
// start draws it, centred on the larger terminal by the host; "View File On
// Screen" from there is the 76 x 18 window.
TEST_F(WholeTerminal, EscapeLeadsToTheEightyByTwentyFiveMenuAndTheDescribedViewer) {
    auto script = [](ScreensHost& host) {
        host.Key(keys::PgDn);
        host.Key(keys::Escape);  // the menu
        host.Key(keys::Down);    // "View File On Screen"
        host.Key(keys::Enter);
        host.Key(keys::Escape);
    };
    const std::vector<Screen> large = Play(200, 60, script);
    const std::vector<Screen> classic = Play(200, 60, script, true);
    ASSERT_EQ(large.size(), classic.size());
    ASSERT_GE(large.size(), 5u);
    EXPECT_EQ(classic[0].columns, 80) << "--classic keeps 80 x 25";
    EXPECT_EQ(large[0].columns, 200);
    for (size_t i = 2; i < large.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(large[i].columns, 80);
        ASSERT_EQ(large[i].rows, 25);
        EXPECT_EQ(FirstDifference(large[i].As80x25(), classic[i].As80x25()), "");
    }
    EXPECT_EQ(large[2].Text(5, 23, 22), "       ORVANTE(c) MENU");
    EXPECT_EQ(large[4].Text(3, 2, 1), "\xC9");
    EXPECT_EQ(large[4].Char(22, 79), 188) << "the 76 x 18 window";
}

// A display adapter without the large modes keeps 80 x 25: the window
// does not follow the terminal, and keys still work.
TEST_F(WholeTerminal, AnAdapterWithoutTheModesKeepsEightyByTwentyFive) {
    const std::vector<Screen> shots = Play(
        120, 40,
        [](ScreensHost& host) {
            host.Key(keys::PgDn);
            host.Resize(100, 30);
            host.Key(keys::Down);
            host.Key(keys::Escape);
        },
        false, DisplayAdapter::EgaColor);
    ASSERT_GE(shots.size(), 4u);
    for (const Screen& s : shots) {
        ASSERT_EQ(s.columns, 80);
        ASSERT_EQ(s.rows, 25);
    }
    EXPECT_EQ(shots[1].Text(4, 3, 76), LongLine(19).substr(0, 76));
    EXPECT_EQ(shots[3].Text(4, 3, 76), LongLine(20).substr(0, 76));
}

}  // namespace
}  // namespace orvante::testing
