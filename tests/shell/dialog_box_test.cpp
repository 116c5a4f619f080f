/*
 * Compares the shell's drawn pieces with pictures built independently from their geometry. A test
 * usually fills video memory with one known cell, draws the piece, repeats the fill and the piece
 * in an ExpectedScreen, and compares all 2000 cells, so stray writes show as well as missing ones.
 * The colours left in effect are probed last, because that probe itself prints on the screen.
 */
#include "shell/dialog_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_screen.h"
#include "headless/headless_host.h"
#include "screen/console.h"

namespace orvante {
namespace {

using shell_test::ExpectedScreen;

// The whole page set to one cell straight in video memory.
void FillScreen(Machine& pc, uint8_t character, uint8_t attribute) {
    // Each cell takes two bytes, so the offsets run from 0 to 3998 on page 0.
    for (int cell = 0; cell < 2000; ++cell) {
        pc.Memory().WriteCell(FarPointer{0xB800, static_cast<uint16_t>(cell * 2)},
                              static_cast<uint16_t>(attribute << 8 | character));
    }
}

// The attribute the next text gets: the colours a piece leaves behind.
uint8_t ColoursLeft(Machine& pc) {
    // Overwrites the last cell of the screen, so callers compare the picture before asking.
    Locate(pc, 25, 80);
    PrintText(pc, "@", LineEnd::No);
    return AttrAt(pc, 25, 80);
}

// The height is the distance from the top border to the bottom one: top 6 and height 9 put the
// bottom border on row 15, ten rows in all.
struct BoxCase {
    const char* title;
    int top, left, width, height, frame, background;
};

TEST(DrawDialogBox, DrawsFrameSeparatorTitleAndShadowOnTheBackdrop) {
    // Only the low three bits of the background count, so 11 and 3 both give an attribute base of
    // 0x30.
    const std::vector<BoxCase> boxes = {
        {"   ORVANTE(c) FILE VIEWER", 6, 25, 30, 9, 0, 11},
        {"       ORVANTE(c) MENU", 4, 22, 31, 8, 0, 11},
        {"  Credit line of 32 characters  ", 17, 40, 36, 4, 0, 3},
        {"       Opening File Error #30 ", 6, 23, 40, 10, 4, 11},
        {"         Printing Text File... ", 6, 23, 40, 4, 4, 11},
        {"   ORVANTE FILE LIST SPECIFICATION", 9, 15, 39, 5, 0, 7},
        {"right edge", 2, 50, 30, 5, 14, 9},  // up to column 80 with its shadow
    };
    for (const BoxCase& b : boxes) {
        SCOPED_TRACE(b.title);
        HeadlessPc pc;
        FillScreen(pc.machine, 176, 0x10);
        DrawDialogBox(pc.machine, b.title, static_cast<int16_t>(b.top),
                      static_cast<int16_t>(b.left), static_cast<int16_t>(b.width),
                      static_cast<int16_t>(b.height), static_cast<int16_t>(b.frame),
                      static_cast<int16_t>(b.background));
        // Starts from the same fill as the machine, so cells outside the box and its shadow must
        // be unchanged.
        ExpectedScreen expected(176, 0x10);
        expected.DialogBox(b.title, b.top, b.left, b.width, b.height, b.frame, b.background);
        expected.ExpectOn(pc.machine);
        EXPECT_EQ(ColoursLeft(pc.machine), 0x07);
    }
}

TEST(DrawDialogBox, BottomBorderAndShadowRowFollowTheHeight) {
    struct Case {
        int height, bottom, shadow;
    };
    // With the top at 6, height 9 gives 6 + 9 = 15 for the border and 16 for the shadow.
    for (Case c : {Case{9, 15, 16}, Case{4, 10, 11}}) {
        HeadlessPc pc;
        DrawDialogBox(pc.machine, "t", 6, 23, 40, static_cast<int16_t>(c.height), 4, 11);
        EXPECT_EQ(CharAt(pc.machine, c.bottom, 23), 200) << c.height;
        // The right border is at 23 + 40 - 1 = 62.
        EXPECT_EQ(CharAt(pc.machine, c.bottom, 62), 188) << c.height;
        EXPECT_EQ(CellAt(pc.machine, c.shadow, 24), 0x00B0) << c.height;
        // The shadow starts one column right of the box, so column 23 below the corner keeps the
        // fresh screen's blank.
        EXPECT_EQ(CellAt(pc.machine, c.shadow, 23), 0x0720) << c.height;
        EXPECT_EQ(CellAt(pc.machine, c.shadow + 1, 24), 0x0720) << c.height;
    }
}

TEST(DrawStarPattern, SeventeenRedStarsAndNothingElse) {
    HeadlessPc pc;
    FillScreen(pc.machine, ' ', 0x17);
    DrawStarPattern(pc.machine);
    ExpectedScreen expected(' ', 0x17);
    // Rows with their star columns: 6 + 2 + 4 + 5 = 17.
    const std::vector<std::pair<int, std::vector<int>>> stars = {{4, {7, 20, 33, 46, 59, 72}},
                                                                 {9, {13, 66}},
                                                                 {14, {7, 20, 59, 72}},
                                                                 {19, {13, 26, 39, 52, 65}}};
    for (const auto& [row, columns] : stars)
        for (int column : columns)
            expected.Put(row, column, 15, 0x04);
    expected.ExpectOn(pc.machine);
    EXPECT_EQ(ColoursLeft(pc.machine), 0x04);
}

TEST(DrawKeyButton, WithAndWithoutItsShadow) {
    for (bool shadow : {true, false}) {
        SCOPED_TRACE(shadow ? "with shadow" : "without");
        HeadlessPc pc;
        FillScreen(pc.machine, 176, 0x10);
        DrawKeyButton(pc.machine, shadow ? KeyButtonShadow::Yes : KeyButtonShadow::No);
        ExpectedScreen expected(176, 0x10);
        // The text has 27 characters and fills columns 27 to 53, which puts the shadow's right
        // edge at column 54.
        expected.Text(21, 27, " Press Any Key To Continue ", 0x4B);
        if (shadow) {
            expected.Fill(22, 28, 22, 54, 223, 0x10);
            expected.Put(21, 54, 220, 0x10);
        }
        expected.ExpectOn(pc.machine);
        // The shadow is drawn after the text, so its colours remain; without it the button's own
        // do.
        EXPECT_EQ(ColoursLeft(pc.machine), shadow ? 0x10 : 0x4B);
    }
}

TEST(DrawShadeBackdrop, FillsRows1To23AndBlanksRow24InItsColours) {
    HeadlessPc pc;
    FillScreen(pc.machine, 'x', 0x07);
    Locate(pc.machine, 1, 1);
    DrawShadeBackdrop(pc.machine, 15, 1);
    ExpectedScreen expected('x', 0x07);
    // Foreground 15 on background 1 makes 0x1F. Row 25 is not filled here, so it must still hold
    // the x cells.
    expected.Fill(1, 1, 23, 80, 176, 0x1F);
    expected.Fill(24, 1, 24, 80, ' ', 0x1F);
    expected.ExpectOn(pc.machine);
}

}  // namespace
}  // namespace orvante
