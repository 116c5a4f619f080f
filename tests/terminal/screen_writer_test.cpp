/*
 * Renders frames of a headless PC with ScreenWriter, feeds the bytes to a terminal emulator built
 * on libvterm and compares what that shows with the PC's video memory. The usual path is PutCell
 * or a BIOS video call, CaptureScreen, Render, Feed and then a check. The writer remembers what it
 * last sent, so its output has to reach the same VtermScreen in order, with no frame left out,
 * unless the writer is resized. The last tests check the placement arithmetic and the cursor
 * shapes without a terminal.
 */
#include "terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "headless/headless_host.h"
#include "platform/character_rom.h"
#include "terminal/screen_image.h"
#include "vterm_screen.h"

namespace orvante {
namespace {

// ANSI colour numbers for the PC's colours 0 to 7 (black, blue, green, cyan,
// red, magenta, brown, white): the ANSI order has red first and blue fourth.
constexpr std::array<int, 8> kAnsiOf = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA's colours as 0xRRGGBB, in the PC's order. Entry 6 is brown, with half the green of a
// plain dark yellow. Backgrounds use the first eight entries only.
constexpr std::array<uint32_t, 16> kVga = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Writes a cell straight into video memory, the attribute in the high byte and the character in
// the low one. The offset counts 80 columns of two bytes: row 4, column 9 is cell 329, 658 bytes
// into the page. In wider modes this would hit the wrong cell, so the scrolling test has a helper
// of its own.
void PutCell(Machine& pc, uint8_t page, int row, int column, uint8_t character, uint8_t attribute) {
    const FarPointer base = pc.Video().PageAddress(page);
    pc.Memory().WriteCell(
        FarPointer{base.segment, static_cast<uint16_t>(base.offset + (row * 80 + column) * 2)},
        static_cast<uint16_t>(attribute << 8 | character));
}

// The reading side of PutCell, with the same fixed width of 80 columns.
uint16_t CellOf(Machine& pc, uint8_t page, int row, int column) {
    const FarPointer base = pc.Video().PageAddress(page);
    return pc.Memory().ReadCell(
        FarPointer{base.segment, static_cast<uint16_t>(base.offset + (row * 80 + column) * 2)});
}

// Reads the RGB member of a union, so it means something only for a colour already found to be
// RGB.
uint32_t Rgb(const VTermColor& color) {
    return uint32_t{color.rgb.red} << 16 | uint32_t{color.rgb.green} << 8 | color.rgb.blue;
}

// Every shown cell of the terminal against the video memory of a page, the
// screen's first cell at terminal row top and column left (from 0).
void ExpectShows(const VtermScreen& term, Machine& pc, int rows, ColorDepth depth, uint8_t page = 0,
                 int top = 0, int left = 0) {
    // Ten reports are enough to see a pattern; a frame that is off by one column would otherwise
    // fill the log with 2000 of them.
    int mismatches = 0;
    for (int row = 0; row < rows && mismatches < 10; ++row) {
        for (int column = 0; column < 80 && mismatches < 10; ++column) {
            const uint16_t cell = CellOf(pc, page, row, column);
            const auto character = static_cast<uint8_t>(cell);
            const auto attribute = static_cast<uint8_t>(cell >> 8);
            const VtermScreen::Cell got = term.At(top + row, left + column);
            // Bit 7 of the attribute is blinking, not a bright background, so the background has
            // three bits and the foreground four. 0x9E is yellow on blue, blinking.
            const int fg = attribute & 15, bg = (attribute >> 4) & 7;
            bool ok = got.character == Cp437ToUnicode(character) &&
                      got.blink == ((attribute & 0x80) != 0);
            // The terminal must have been told colour numbers, not RGB values. Bright colours are
            // 8 above their dark ones in ANSI order: the PC's yellow, 14, is 8 + kAnsiOf[6], that
            // is 11.
            if (depth == ColorDepth::Ansi16) {
                ok = ok && VTERM_COLOR_IS_INDEXED(&got.foreground) &&
                     VTERM_COLOR_IS_INDEXED(&got.background) &&
                     got.foreground.indexed.idx == (fg < 8 ? kAnsiOf[fg] : 8 + kAnsiOf[fg - 8]) &&
                     got.background.indexed.idx == kAnsiOf[bg];
            } else {
                // The type tests stand before the calls of Rgb, so an indexed colour fails here
                // without its bytes being read as red, green and blue.
                ok = ok && VTERM_COLOR_IS_RGB(&got.foreground) &&
                     VTERM_COLOR_IS_RGB(&got.background) && Rgb(got.foreground) == kVga[fg] &&
                     Rgb(got.background) == kVga[bg];
            }
            if (!ok) {
                ++mismatches;
                ADD_FAILURE() << "cell at row " << row + 1 << ", column " << column + 1
                              << ": character " << int(character) << ", attribute "
                              << int(attribute) << " shows as U+" << std::hex
                              << uint32_t(got.character);
            }
        }
    }
}

// A screen with every character and every attribute on it.
void FillWithEverything(Machine& pc) {
    // Characters repeat after 256 cells. The attribute goes up by 7, an odd number, so 256 cells
    // in a row take in all 256 attributes as well. Adding i / 256 shifts the pairing on each
    // round: character 0 has attribute 0 at cell 0 and attribute 1 at cell 256.
    for (int i = 0; i < 2000; ++i) {
        PutCell(pc, 0, i / 80, i % 80, static_cast<uint8_t>(i),
                static_cast<uint8_t>(i * 7 + i / 256));
    }
}

// A whole first frame, compared by colour number. Control codes such as 7, 10 and 27 are among the
// characters and must arrive as their glyphs, not act on the terminal.
TEST(ScreenWriterTest, EveryCharacterAndColourReadsBackIn16Colours) {
    HeadlessPc pc;
    FillWithEverything(pc.machine);
    ScreenWriter writer(ColorDepth::Ansi16);
    VtermScreen term(25, 80);
    term.Feed(writer.Render(CaptureScreen(pc.machine)));
    ExpectShows(term, pc.machine, 25, ColorDepth::Ansi16);
}

// The same picture in 24-bit colour: here the exact VGA values are sent, so the terminal's own
// palette has no say in how the screen looks.
TEST(ScreenWriterTest, EveryCharacterAndColourReadsBackInTheVgaPalette) {
    HeadlessPc pc;
    FillWithEverything(pc.machine);
    ScreenWriter writer(ColorDepth::TrueColor);
    VtermScreen term(25, 80);
    term.Feed(writer.Render(CaptureScreen(pc.machine)));
    ExpectShows(term, pc.machine, 25, ColorDepth::TrueColor);
}

// The writer holds the last frame it rendered, and an equal one must give an empty string, not
// even a cursor position. The first call has nothing to compare with and so sends the screen.
TEST(ScreenWriterTest, NothingChangedWritesNothing) {
    HeadlessPc pc;
    FillWithEverything(pc.machine);
    ScreenWriter writer(ColorDepth::Ansi16);
    EXPECT_FALSE(writer.Render(CaptureScreen(pc.machine)).empty());
    EXPECT_EQ(writer.Render(CaptureScreen(pc.machine)), "");
}

// Compares the terminal as a whole after partial updates, since a wrong cursor jump or a stale
// colour can spoil cells that did not change.
TEST(ScreenWriterTest, OnlyChangedCellsGoOutAndTheTerminalKeepsUp) {
    // The screen filling the terminal, ending one column short of its edge,
    // and centred with room all round.
    struct Size {
        int rows, columns, top, left;
    };
    for (const Size size : {Size{25, 80, 0, 0}, Size{25, 81, 0, 0}, Size{31, 103, 3, 11}}) {
        SCOPED_TRACE(testing::Message() << size.columns << " x " << size.rows);
        HeadlessPc pc;
        FillWithEverything(pc.machine);
        ScreenWriter writer(ColorDepth::Ansi16, size.rows, size.columns);
        VtermScreen term(size.rows, size.columns);
        term.Feed(writer.Render(CaptureScreen(pc.machine)));

        // One cell in the middle of a screen that was already sent. Its update must stay under 64
        // bytes and must not hold the sequence that clears the terminal.
        PutCell(pc.machine, 0, 11, 39, 'Q', 0x1E);
        const std::string one = writer.Render(CaptureScreen(pc.machine));
        EXPECT_EQ(one.find("\x1b[2J"), std::string::npos)
            << "a single change must not redraw the screen";
        EXPECT_LT(one.size(), 64u);
        term.Feed(one);
        ExpectShows(term, pc.machine, 25, ColorDepth::Ansi16, 0, size.top, size.left);

        // Frames of scattered changes, runs and the last column, each read back whole.
        std::mt19937 random(7);
        for (int frame = 0; frame < 30; ++frame) {
            const int changes = 1 + static_cast<int>(random() % 120);
            for (int i = 0; i < changes; ++i) {
                const int row = static_cast<int>(random() % 25);
                // One change in five is put in the last column. A terminal that has written its
                // last column holds the wrap back until the next character, so a writer that
                // guesses the cursor's place wrongly from there shows text in the wrong row.
                const int column = i % 5 == 0 ? 79 : static_cast<int>(random() % 80);
                PutCell(pc.machine, 0, row, column, static_cast<uint8_t>(random()),
                        static_cast<uint8_t>(random()));
            }
            term.Feed(writer.Render(CaptureScreen(pc.machine)));
            ExpectShows(term, pc.machine, 25, ColorDepth::Ansi16, 0, size.top, size.left);
            // Later frames build on this one, so after a first fault they would only repeat it.
            if (HasFailure()) return;
        }
    }
}

// Rows moved up or down a row (the viewer's Down and Up, the BIOS scrolling
// a window) go out as a scroll of the terminal's rows, and whatever else
// changed as cells: the terminal shows the frame cell for cell, for a mode
// that fills the terminal and for 80 x 25 centred on a larger one. Runs of
// changes in one colour with a few unchanged cells between go out whole.
TEST(ScreenWriterTest, RowsMovedByARowAreScrolledAndTheTerminalKeepsUp) {
    struct Size {
        int modeColumns, modeRows, terminalColumns, terminalRows;
    };
    for (const Size size : {Size{80, 25, 80, 25}, Size{80, 25, 120, 40}, Size{200, 60, 200, 60},
                            Size{120, 40, 130, 44}}) {
        SCOPED_TRACE(testing::Message() << size.modeColumns << " x " << size.modeRows << " on "
                                        << size.terminalColumns << " x " << size.terminalRows);
        HeadlessPc pc;
        Machine& m = pc.machine;
        const TextModeSize mode{static_cast<uint8_t>(size.modeColumns),
                                static_cast<uint8_t>(size.modeRows)};
        // A new machine is in 80 x 25 already, and only the other sizes are set.
        if (mode != kModeThreeSize) {
            ASSERT_TRUE(m.Video().SetTextMode(mode));
        }
        // Where the mode's first cell should land, worked out here apart from the writer: 80 x 25
        // on 120 x 40 gives top 7, left 20, and 120 x 40 on 130 x 44 gives top 2, left 5.
        const int top = (size.terminalRows - size.modeRows) / 2;
        const int left = (size.terminalColumns - size.modeColumns) / 2;
        std::mt19937 random(11);
        // Puts a random visible character, code 33 to 122, in a cell of the mode's own width. A
        // quarter of the cells are on red and the rest on blue, so runs of one colour form with
        // breaks between them.
        auto put = [&](int row, int column) {
            const FarPointer base = m.Video().PageAddress(0);
            const uint8_t attribute = random() % 4 == 0 ? 0x4E : 0x1E;
            m.Memory().WriteCell(
                FarPointer{base.segment, static_cast<uint16_t>(
                                             base.offset + (row * size.modeColumns + column) * 2)},
                static_cast<uint16_t>(attribute << 8 | ('!' + random() % 90)));
        };
        for (int row = 0; row < size.modeRows; ++row) {
            for (int column = 0; column < size.modeColumns; ++column)
                put(row, column);
        }
        ScreenWriter writer(ColorDepth::Ansi16, size.terminalRows, size.terminalColumns);
        VtermScreen term(size.terminalRows, size.terminalColumns);
        // Compares with the captured image instead of fixed 80-column memory, so it serves all the
        // sizes. Blinking is not compared, as the attributes used here do not set it.
        auto expectShown = [&] {
            const ScreenImage image = CaptureScreen(m);
            int wrong = 0;
            for (int row = 0; row < image.rows && wrong < 5; ++row) {
                for (int column = 0; column < image.columns && wrong < 5; ++column) {
                    const uint16_t cell = image.At(row, column);
                    const VtermScreen::Cell got = term.At(top + row, left + column);
                    const int fg = cell >> 8 & 15, bg = cell >> 12 & 7;
                    if (got.character != Cp437ToUnicode(static_cast<uint8_t>(cell)) ||
                        got.foreground.indexed.idx !=
                            (fg < 8 ? kAnsiOf[fg] : 8 + kAnsiOf[fg - 8]) ||
                        got.background.indexed.idx != kAnsiOf[bg]) {
                        ++wrong;
                        ADD_FAILURE() << "row " << row + 1 << ", column " << column + 1;
                    }
                }
            }
        };
        term.Feed(writer.Render(CaptureScreen(m)));
        expectShown();

        const auto bottom = static_cast<uint8_t>(size.modeRows - 1);
        const auto right = static_cast<uint8_t>(size.modeColumns - 1);
        for (int frame = 0; frame < 24; ++frame) {
            // Up or down a row within the rows 2 to the last but one; a new
            // row scrolled in; a few other cells changed, runs of them too.
            const bool up = frame % 3 != 2;
            // Two frames in three scroll up and the third moves down. The BIOS call moves rows 1
            // to bottom - 1 over the full width, so the first and last rows stay where they are
            // and must not be carried along on the terminal.
            if (up) {
                m.Video().ScrollUp(1, 0x1E, 1, 0, static_cast<uint8_t>(bottom - 1), right);
            } else {
                // The rows moved down, as the viewer's Up moves its text.
                const FarPointer base = m.Video().PageAddress(0);
                auto at = [&](int row, int column) {
                    return FarPointer{
                        base.segment,
                        static_cast<uint16_t>(base.offset + (row * size.modeColumns + column) * 2)};
                };
                // Works from the bottom up, so a row is read before it is written over. From the
                // top down, row 1 would be copied into all the rows below it. Row 1 itself keeps
                // its old text here.
                for (int row = bottom - 1; row > 1; --row) {
                    for (int column = 0; column < size.modeColumns; ++column)
                        m.Memory().WriteCell(at(row, column),
                                             m.Memory().ReadCell(at(row - 1, column)));
                }
            }
            // The row that has no moved text: the last of the window after a scroll up, the first
            // after a move down. Steps of one to three columns leave gaps of at most two cells
            // that keep what they had.
            const int fresh = up ? bottom - 1 : 1;
            for (int column = 0; column < size.modeColumns;
                 column += 1 + static_cast<int>(random() % 3))
                put(fresh, column);
            // These may fall anywhere, in the moved rows or in the two fixed ones, so a scroll
            // alone cannot give the right picture.
            for (int i = 0; i < 12; ++i)
                put(static_cast<int>(random() % size.modeRows),
                    static_cast<int>(random() % size.modeColumns));
            const std::string bytes = writer.Render(CaptureScreen(m));
            if (frame == 0) {
                // Against the whole frame sent afresh.
                ScreenWriter afresh(ColorDepth::Ansi16, size.terminalRows, size.terminalColumns);
                // A new writer has no earlier frame and sends the whole screen, which gives the
                // size to compare with. The bytes of the running writer must come to less than a
                // quarter of it. The new one's output is not fed to the terminal.
                const size_t whole = afresh.Render(CaptureScreen(m)).size();
                // The final r of the sequence that sets the scrolling rows, with another control
                // sequence straight after it.
                EXPECT_NE(bytes.find("r\x1b["), std::string::npos) << "a scroll region";
                EXPECT_LT(bytes.size() * 4, whole) << "a few rows' worth, not the screen's";
            }
            term.Feed(bytes);
            expectShown();
            if (HasFailure()) return;
        }
        // After all the scrolling the writer's record must equal the screen; a cell it had wrong
        // would be sent again here.
        EXPECT_EQ(writer.Render(CaptureScreen(m)), "");
    }
}

// The shape holds the start line in its high byte and the end line in its low one. vtermShape is
// not looked at when the cursor is hidden, so 0 stands there.
struct CursorCase {
    DisplayAdapter adapter;
    uint16_t shape;
    bool visible;
    int vtermShape;
};

// The same shape can look different on two adapters, because the look depends on the height of the
// character cell. Two ways of hiding are covered: 0x2607 has bit 0x20 in its start line, and
// 0x0706 starts below its end.
TEST(ScreenWriterTest, HardwareCursorFollowsTheBiosCursorAndShape) {
    const std::vector<CursorCase> cases = {
        {DisplayAdapter::VgaColor, 0x0607, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
        {DisplayAdapter::VgaColor, 0x0707, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
        {DisplayAdapter::VgaColor, 0x0007, true, VTERM_PROP_CURSORSHAPE_BLOCK},
        {DisplayAdapter::VgaColor, 0x0407, true, VTERM_PROP_CURSORSHAPE_BLOCK},
        {DisplayAdapter::VgaColor, 0x2607, false, 0},
        {DisplayAdapter::VgaColor, 0x0706, false, 0},
        {DisplayAdapter::Mda, 0x0B0C, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
        {DisplayAdapter::Mda, 0x000C, true, VTERM_PROP_CURSORSHAPE_BLOCK},
        {DisplayAdapter::Mda, 0x060C, true, VTERM_PROP_CURSORSHAPE_BLOCK},
        {DisplayAdapter::Mda, 0x0607, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << std::hex << c.shape);
        MachineConfig config;
        config.adapter = c.adapter;
        HeadlessPc pc(config);
        pc.machine.Video().SetCursorPosition(0, 9, 19);
        pc.machine.Video().SetCursorShape(static_cast<uint8_t>(c.shape >> 8),
                                          static_cast<uint8_t>(c.shape));
        ScreenWriter writer(ColorDepth::Ansi16);
        VtermScreen term(25, 80);
        term.Feed(writer.Render(CaptureScreen(pc.machine)));
        EXPECT_EQ(term.CursorVisible(), c.visible);
        // A hidden cursor has no place or shape worth comparing; the writer may leave it anywhere.
        if (c.visible) {
            EXPECT_EQ(term.Cursor().row, 9);
            EXPECT_EQ(term.Cursor().col, 19);
            EXPECT_EQ(term.CursorShape(), c.vtermShape);
        }
    }
}

// One writer and one terminal go through all the steps, so each check also depends on what earlier
// frames left behind, such as a cursor that was hidden and has to be switched on again.
TEST(ScreenWriterTest, CursorMovesHidesAndShowsAgain) {
    HeadlessPc pc;
    ScreenWriter writer(ColorDepth::Ansi16);
    VtermScreen term(25, 80);
    term.Feed(writer.Render(CaptureScreen(pc.machine)));
    EXPECT_TRUE(term.CursorVisible());
    EXPECT_EQ(term.Cursor().row, 0);

    pc.machine.Video().SetCursorPosition(0, 23, 79);
    pc.machine.Video().SetCursorShape(0x00, 0x07);
    term.Feed(writer.Render(CaptureScreen(pc.machine)));
    EXPECT_EQ(term.Cursor().row, 23);
    EXPECT_EQ(term.Cursor().col, 79);
    EXPECT_EQ(term.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);

    // Bit 0x20 of the start line hides the cursor while its position, row 23, stays as it was.
    pc.machine.Video().SetCursorShape(0x20, 0x07);
    term.Feed(writer.Render(CaptureScreen(pc.machine)));
    EXPECT_FALSE(term.CursorVisible());

    // Off the screen, as after a cursor placed on row 26: not shown.
    pc.machine.Video().SetCursorShape(0x06, 0x07);
    // Rows count from 0, so 25 is the first one below the screen.
    pc.machine.Video().SetCursorPosition(0, 25, 0);
    term.Feed(writer.Render(CaptureScreen(pc.machine)));
    EXPECT_FALSE(term.CursorVisible());

    pc.machine.Video().SetCursorPosition(0, 4, 4);
    term.Feed(writer.Render(CaptureScreen(pc.machine)));
    EXPECT_TRUE(term.CursorVisible());
    // The underline was set while the cursor was off the screen, and the last shape seen there was
    // the block. The change must not get lost just because nothing was shown at the time.
    EXPECT_EQ(term.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_EQ(term.Cursor().row, 4);
}

// The mouse cursor is not in video memory: CaptureScreen lays it over the image. When it moves,
// two cells differ between frames, and the writer has to send the one it left as well as the one
// it entered.
TEST(ScreenWriterTest, MouseCursorIsAnInvertedCellWhileTheDriverShowsIt) {
    HeadlessPc pc;
    Machine& m = pc.machine;
    PutCell(m, 0, 4, 9, 'M', 0x1E);  // yellow on blue
    PutCell(m, 0, 4, 10, 'N', 0x1E);
    m.Mouse().Reset();
    ScreenWriter writer(ColorDepth::Ansi16);
    VtermScreen term(25, 80);
    // Column 9, row 4 in driver units of 8 to a cell, with no button down.
    const MouseState at{0, 9 * 8, 4 * 8};

    term.Feed(writer.Render(CaptureScreen(m, at)));
    EXPECT_EQ(term.At(4, 9).foreground.indexed.idx, 11) << "hidden after reset: not drawn";

    m.Mouse().ShowCursor();
    term.Feed(writer.Render(CaptureScreen(m, at)));
    // Three bits each of foreground and background flip and the bright bit stays: 0x1E turns into
    // 0x69, so foreground 14 becomes 9 and background 1 becomes 6. The character is unchanged.
    const auto shown = term.At(4, 9);
    EXPECT_EQ(shown.character, U'M');
    EXPECT_EQ(shown.foreground.indexed.idx, 8 + kAnsiOf[1]) << "yellow turns bright blue";
    EXPECT_EQ(shown.background.indexed.idx, kAnsiOf[6]) << "blue turns brown";

    // It follows the pointer and gives the old cell back.
    term.Feed(writer.Render(CaptureScreen(m, MouseState{0, 10 * 8 + 3, 4 * 8 + 7})));
    EXPECT_EQ(term.At(4, 9).foreground.indexed.idx, 11);
    EXPECT_EQ(term.At(4, 10).background.indexed.idx, kAnsiOf[6]);

    // The pointer is still over the cell, so only the hiding can account for the blue background
    // coming back.
    m.Mouse().HideCursor();
    term.Feed(writer.Render(CaptureScreen(m, MouseState{0, 10 * 8, 4 * 8})));
    EXPECT_EQ(term.At(4, 10).background.indexed.idx, kAnsiOf[1]);
}

// Reset gives the driver a position before a pointer has been seen. Drawing a cursor there would
// put a stray inverted cell on the screen of someone without a mouse, so CaptureScreen waits for a
// Report even when ShowCursor was called.
TEST(ScreenWriterTest, NoMouseCursorIsShownUntilThePointerIsReported) {
    HeadlessPc pc;
    Machine& m = pc.machine;
    FillWithEverything(m);
    m.Mouse().Reset();
    m.Mouse().ShowCursor();
    ScreenWriter writer(ColorDepth::Ansi16);
    VtermScreen term(25, 80);
    // Neither the top-left cell nor the centre the reset put the driver at.
    term.Feed(writer.Render(CaptureScreen(m)));
    ExpectShows(term, m, 25, ColorDepth::Ansi16);

    // From here on the driver's own position counts: column 5, row 3, without a position being
    // passed to CaptureScreen.
    m.Mouse().Report(MouseState{0, 5 * 8, 3 * 8});
    term.Feed(writer.Render(CaptureScreen(m)));
    // The reported cell shows inverted, and no other.
    const uint16_t under = CellOf(m, 0, 3, 5);
    // Turns the same cell in video memory to the colours expected on the terminal, so that
    // ExpectShows can compare the whole screen. It has to come after Render; done earlier, the
    // writer would invert the cell a second time.
    PutCell(m, 0, 3, 5, static_cast<uint8_t>(under),
            static_cast<uint8_t>((under >> 8) ^ kMouseCursorMask));
    ExpectShows(term, m, 25, ColorDepth::Ansi16);
}

// Pages 0 and 1 differ in both text and cursor position, so a capture that mixed them, say the
// text of page 1 with the cursor of page 0, would fail.
TEST(ScreenWriterTest, TheActivePageIsShownWithItsOwnCursor) {
    HeadlessPc pc;
    Machine& m = pc.machine;
    for (int column = 0; column < 80; ++column)
        PutCell(m, 1, 2, column, 'p', 0x4F);
    m.Video().SetCursorPosition(0, 0, 0);
    m.Video().SetCursorPosition(1, 6, 7);
    m.Video().SetActivePage(1);
    ScreenWriter writer(ColorDepth::Ansi16);
    VtermScreen term(25, 80);
    term.Feed(writer.Render(CaptureScreen(m)));
    ExpectShows(term, m, 25, ColorDepth::Ansi16, 1);
    EXPECT_EQ(term.RowText(2, 3), "ppp");
    EXPECT_EQ(term.Cursor().row, 6);
    EXPECT_EQ(term.Cursor().col, 7);
}

// One row short is still accepted: the top 24 rows are shown and the last is left off. A write to
// it would scroll the terminal and shift the whole picture up.
TEST(ScreenWriterTest, A24RowTerminalShowsRowsOneTo24) {
    HeadlessPc pc;
    FillWithEverything(pc.machine);
    pc.machine.Video().SetCursorPosition(0, 24, 10);
    ScreenWriter writer(ColorDepth::Ansi16, 24, 80);
    VtermScreen term(24, 80);
    term.Feed(writer.Render(CaptureScreen(pc.machine)));
    ExpectShows(term, pc.machine, 24, ColorDepth::Ansi16);  // nothing scrolled
    EXPECT_FALSE(term.CursorVisible()) << "the cursor on row 25 is not on the terminal";

    // The change is in the image but not on the terminal, so comparing frames must stop at the
    // rows that are shown.
    PutCell(pc.machine, 0, 24, 0, 'Z', 0x07);  // row 25 changes: nothing to send
    EXPECT_EQ(writer.Render(CaptureScreen(pc.machine)), "");
}

TEST(ScreenWriterTest, TooSmallTerminalAsksToBeEnlargedUntilResized) {
    HeadlessPc pc;
    FillWithEverything(pc.machine);
    // One column too few, then one row fewer than the 24 that will do. The request is 60
    // characters long and fits on a single line in both cases.
    for (auto [rows, columns] : {std::pair{25, 79}, std::pair{23, 80}}) {
        SCOPED_TRACE(testing::Message() << columns << " x " << rows);
        ScreenWriter writer(ColorDepth::Ansi16, rows, columns);
        VtermScreen term(rows, columns);
        term.Feed(writer.Render(CaptureScreen(pc.machine)));
        const std::string message = "Please make the terminal at least 80 x 25 (80 x 24 will do).";
        EXPECT_EQ(term.RowText(0, static_cast<int>(message.size())), message);
        // The second row must be blank, which shows that no part of the PC's screen was sent along
        // with the request.
        EXPECT_EQ(term.RowText(1, columns), std::string(static_cast<size_t>(columns), ' '));
        EXPECT_FALSE(term.CursorVisible());
        EXPECT_EQ(writer.Render(CaptureScreen(pc.machine)), "") << "the request is written once";

        // Resize makes the writer treat the terminal as unknown. The next frame goes out in full
        // although the PC's screen did not change, which the new, empty VtermScreen needs.
        writer.Resize(25, 80);
        VtermScreen larger(25, 80);
        larger.Feed(writer.Render(CaptureScreen(pc.machine)));
        ExpectShows(larger, pc.machine, 25, ColorDepth::Ansi16);
    }
}

TEST(ScreenWriterTest, TheRequestBreaksBetweenWordsAndKeepsSizesWhole) {
    using Lines = std::vector<std::string>;
    // The first line has 27 characters, and the next word would make it 33. A size such as "80 x
    // 25" counts as one word, so it moves to the next line as a whole.
    EXPECT_EQ(TooSmallMessage(30, 5),
              (Lines{"Please make the terminal at", "least 80 x 25 (80 x 24 will", "do)."}));
    // With too few rows the text simply stops at the last full line, without a sign that more
    // follows.
    EXPECT_EQ(TooSmallMessage(30, 2),
              (Lines{"Please make the terminal at", "least 80 x 25 (80 x 24 will"}));
    // "at least" has 8 characters and leaves no room for a size, so "80 x 25" takes the fifth and
    // last row.
    EXPECT_EQ(TooSmallMessage(10, 5),
              (Lines{"Please", "make the", "terminal", "at least", "80 x 25"}));
    EXPECT_EQ(TooSmallMessage(6, 9), (Lines{"Please", "make", "the"}))
        << "a word wider than the terminal ends the request";
    // Not even the first word, of 6 characters, fits in 5 columns, and the result is an empty list
    // instead of a cut word.
    EXPECT_EQ(TooSmallMessage(5, 9), Lines{});

    // Whatever the size: every line fits, the lines are the request's words
    // in order, and a size is never cut.
    const std::string whole = "Please make the terminal at least 80 x 25 (80 x 24 will do).";
    for (int columns = 1; columns <= 80; ++columns) {
        for (int rows = 1; rows <= 12; ++rows) {
            SCOPED_TRACE(testing::Message() << columns << " x " << rows);
            const Lines lines = TooSmallMessage(columns, rows);
            ASSERT_LE(static_cast<int>(lines.size()), rows);
            std::string joined;
            for (const std::string& line : lines) {
                ASSERT_LE(static_cast<int>(line.size()), columns);
                ASSERT_FALSE(line.empty());
                // Endings that a line has only if a size was broken after its first number, after
                // the x, or inside the second number. The checks of the first character below look
                // at the same break from the other side.
                for (std::string_view cut : {"80", " x", " x 2"}) {
                    ASSERT_FALSE(line.ends_with(cut)) << "'" << line << "'";
                }
                ASSERT_NE(line.front(), 'x');
                ASSERT_NE(line.front(), '2');
                joined += (joined.empty() ? "" : " ") + line;
            }
            // Joined with single spaces, the lines must be the beginning of the request, so no
            // word is skipped, repeated or moved.
            ASSERT_TRUE(whole.starts_with(joined)) << joined;
            // The text may end early only at a space, that is, after a complete word.
            ASSERT_TRUE(joined.empty() || joined.size() == whole.size() ||
                        whole[joined.size()] == ' ')
                << joined;
        }
    }
}

TEST(ScreenWriterTest, ANarrowTerminalShowsTheRequestOnTheLinesItHas) {
    HeadlessPc pc;
    ScreenWriter writer(ColorDepth::Ansi16, 5, 10);
    VtermScreen term(5, 10);
    term.Feed(writer.Render(CaptureScreen(pc.machine)));
    const std::vector<std::string> lines = TooSmallMessage(10, 5);
    // Stops the test here if the count differs, as the loop below indexes five lines.
    ASSERT_EQ(lines.size(), 5u);
    for (int row = 0; row < 5; ++row) {
        const std::string& line = lines[static_cast<size_t>(row)];
        EXPECT_EQ(term.RowText(row, 10), line + std::string(10 - line.size(), ' '));
    }
    // The request takes all five rows, so row 5, counted from 1, is the terminal's last and the
    // lowest there is. The cursor position passed in, row 3 and column 40, has no part in it.
    EXPECT_EQ(writer.LeavePosition(3, 40).row, 5) << "the prompt comes below the request";
}

// A colour left at the terminal's default is marked as such by libvterm and differs from a black
// or white that was set. This tells an untouched margin from one painted black.
bool DefaultColours(const VtermScreen::Cell& cell) {
    return VTERM_COLOR_IS_DEFAULT_FG(&cell.foreground) &&
           VTERM_COLOR_IS_DEFAULT_BG(&cell.background);
}

// Checks both that the screen lands in the middle and that the margin around it keeps the user's
// own colours.
TEST(ScreenWriterTest, ALargerTerminalShowsTheScreenCentredInItsOwnColours) {
    HeadlessPc pc;
    FillWithEverything(pc.machine);
    pc.machine.Video().SetCursorPosition(0, 3, 7);
    ScreenWriter writer(ColorDepth::Ansi16, 40, 120);
    VtermScreen term(40, 120);
    term.Feed(writer.Render(CaptureScreen(pc.machine)));
    // Half the extra rows and columns, rounded down: terminal rows 8 to 32,
    // columns 21 to 100.
    ExpectShows(term, pc.machine, 25, ColorDepth::Ansi16, 0, 7, 20);
    for (int row = 0; row < 40; ++row) {
        for (int column = 0; column < 120; ++column) {
            // Skips the 25 x 80 cells of the PC's screen, which ExpectShows has compared already;
            // what remains is the margin.
            if (row >= 7 && row < 32 && column >= 20 && column < 100) continue;
            const VtermScreen::Cell cell = term.At(row, column);
            ASSERT_TRUE(cell.character == U' ' && DefaultColours(cell))
                << "row " << row + 1 << ", column " << column + 1;
        }
    }
    EXPECT_EQ(term.Cursor().row, 7 + 3);
    EXPECT_EQ(term.Cursor().col, 20 + 7);
    // The position passed in counts from 0 and the one returned from 1, as terminal sequences do:
    // screen row 3 with a top margin of 7 gives 11, and column 7 with a left margin of 20 gives
    // 28.
    EXPECT_EQ(writer.LeavePosition(3, 7).row, 7 + 3 + 1);
    EXPECT_EQ(writer.LeavePosition(3, 7).column, 20 + 7 + 1);

    // A resize centres the screen again, on a terminal of unknown contents.
    writer.Resize(27, 83);
    VtermScreen smaller(27, 83);
    smaller.Feed(writer.Render(CaptureScreen(pc.machine)));
    ExpectShows(smaller, pc.machine, 25, ColorDepth::Ansi16, 0, 1, 1);
    EXPECT_TRUE(DefaultColours(smaller.At(0, 40)));
    EXPECT_TRUE(DefaultColours(smaller.At(26, 40)));
    EXPECT_TRUE(DefaultColours(smaller.At(10, 0)));
    // The three extra columns are split one to the left and two to the right, so the screen ends
    // at column 80, and 81 and 82 are both margin.
    EXPECT_TRUE(DefaultColours(smaller.At(10, 81)));
    EXPECT_TRUE(DefaultColours(smaller.At(10, 82)));
}

// A terminal with 24 rows still counts as large enough, with 24 rows shown and top 0. Zero shown
// rows means too small, whether for want of rows, as in 23 x 80, or of columns, as in 60 x 79.
TEST(ScreenPlacementTest, CentredWithTheExtraRowsAndColumnsHalvedDown) {
    struct Case {
        int rows, columns;
        int shown, top, left;
    };
    const std::vector<Case> cases = {
        {25, 80, 25, 0, 0}, {24, 80, 24, 0, 0},   {40, 120, 25, 7, 20}, {26, 81, 25, 0, 0},
        {27, 83, 25, 1, 1}, {24, 100, 24, 0, 10}, {23, 80, 0, 0, 0},    {60, 79, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ScreenPlacement p = ScreenPlacement::Of(c.rows, c.columns, 25, 80);
        EXPECT_EQ(p.shownRows, c.shown) << c.columns << " x " << c.rows;
        // Where nothing is shown, top and left carry no meaning and are not compared.
        if (c.shown == 0) continue;
        EXPECT_EQ(p.top, c.top) << c.columns << " x " << c.rows;
        EXPECT_EQ(p.left, c.left) << c.columns << " x " << c.rows;
    }
}

// The margin is subtracted and the result held within the shown screen. With top 7 and left 20,
// terminal row 20, column 110 is screen row 13 and column 90, which becomes 79. A pointer in the
// margin thus acts on the nearest edge cell.
TEST(ScreenPlacementTest, PointerPositionsAreTakenOntoTheScreen) {
    const ScreenPlacement centred = ScreenPlacement::Of(40, 120, 25, 80);
    const ScreenPlacement short24 = ScreenPlacement::Of(24, 80, 25, 80);
    // The placement is held by reference, which works because both are locals that outlive the
    // table.
    struct Case {
        const ScreenPlacement& placement;
        int terminalRow, terminalColumn;  // from 0
        int row, column;                  // on the screen, from 0
    };
    const std::vector<Case> cases = {
        {centred, 7, 20, 0, 0},     {centred, 31, 99, 24, 79},  {centred, 15, 49, 8, 29},
        {centred, 0, 0, 0, 0},      {centred, 39, 119, 24, 79}, {centred, 3, 60, 0, 40},
        {centred, 20, 110, 13, 79}, {short24, 23, 79, 23, 79},  {short24, 10, 5, 10, 5},
    };
    for (const Case& c : cases) {
        const MouseState at{2, static_cast<uint16_t>(c.terminalColumn * 8),
                            static_cast<uint16_t>(c.terminalRow * 8)};
        // The button state, 2, must pass through unchanged, also for positions that were moved
        // onto the screen.
        EXPECT_EQ(c.placement.OnScreen(at), (MouseState{2, static_cast<uint16_t>(c.column * 8),
                                                        static_cast<uint16_t>(c.row * 8)}))
            << "terminal row " << c.terminalRow << ", column " << c.terminalColumn;
    }
}

TEST(CursorLookTest, ShapesInTermsOfTheCell) {
    struct Shape {
        uint8_t start, end, lines;
        CursorLook look;
    };
    const std::vector<Shape> shapes = {
        {6, 7, 8, CursorLook::Underline},    {7, 7, 8, CursorLook::Underline},
        {5, 7, 8, CursorLook::Block},        {0, 7, 8, CursorLook::Block},
        {0x20, 7, 8, CursorLook::Hidden},    {7, 6, 8, CursorLook::Hidden},
        {0x26, 7, 8, CursorLook::Hidden},    {11, 12, 14, CursorLook::Underline},
        {10, 12, 14, CursorLook::Underline}, {0, 13, 14, CursorLook::Block},
        {6, 15, 8, CursorLook::Underline},
    };
    for (const auto& s : shapes) {
        EXPECT_EQ(CursorLookOf(s.start, s.end, s.lines), s.look)
            << int(s.start) << "-" << int(s.end) << " of " << int(s.lines);
    }
}

}  // namespace
}  // namespace orvante
