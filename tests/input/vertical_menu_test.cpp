/*
 * Runs VerticalMenu, a scrolling pick list, with scripted keys and mouse readings on a simulated
 * PC and checks the chosen item, the window, the result code and the cells drawn. The helpers set
 * up a call and compare the screen with the expected window; tables then cover movement, clamping
 * on entry, result codes, clicks and double clicks. Input is queued before the call, which returns
 * only when a key or click ends it. Mouse tests must call InitMouse first, or the menu never reads
 * the mouse. Double clicks are timed in BIOS ticks on the virtual clock, against a time the
 * machine keeps between calls.
 */
#include "input/vertical_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/headless_host.h"
#include "headless/screen_picture.h"
#include "input/keyboard_mouse.h"
#include "platform/scan_codes.h"
#include "screen/direct_video.h"

namespace orvante {
namespace {

// The bar, the other items and the untouched screen, which is 07h, all differ in attribute, so one
// cell tells which of them it belongs to.
constexpr uint8_t kNormal = 0x3F;
constexpr uint8_t kBar = 0x0E;
constexpr int kRow = 5;
constexpr int kColumn = 10;

constexpr Keystroke kEnter{13, scan::kEnter};
constexpr Keystroke kEscape{27, scan::kEscape};
constexpr Keystroke kUp{0, scan::kUp};
constexpr Keystroke kDown{0, scan::kDown};
constexpr Keystroke kHome{0, scan::kHome};
constexpr Keystroke kEnd{0, scan::kEnd};
constexpr Keystroke kPgUp{0, scan::kPgUp};
constexpr Keystroke kPgDn{0, scan::kPgDn};

// Items of one width, each naming its number, so a row on the screen tells
// which item it shows.
std::vector<std::string> NumberedItems(int count) {
    std::vector<std::string> items;
    for (int i = 1; i <= count; ++i) {
        std::string text = " Item " + std::to_string(i);
        // Equal widths mean that an item drawn over another covers it fully, so scrolled rows hold
        // no remains of longer text.
        text.resize(12, ' ');
        items.push_back(text);
    }
    return items;
}

// All fields but first double as input and output in some test: current comes back as the item
// under the bar, count as the result code, and row and column as the mouse cell after the clicks
// that report one. Items count from 1.
struct MenuCall {
    int16_t current;
    int16_t first;
    int16_t count;  // the result afterwards
    int16_t row = kRow;
    int16_t column = kColumn;
};

MenuCall RunMenu(HeadlessPc& pc, const std::vector<std::string>& items, int16_t current,
                 int16_t first, int16_t rows) {
    // The count goes in as the number of items and is overwritten with the result, so a caller
    // that loops has to set it again before each call.
    MenuCall call{current, first, static_cast<int16_t>(items.size())};
    VerticalMenu(pc.machine, items, call.current, call.first, call.count, kNormal, kBar, rows,
                 call.row, call.column);
    return call;
}

// The time on the virtual clock at which the BIOS tick count reaches ticks.
uint64_t AtTick(uint64_t ticks) {
    // The PC timer runs at 1193182 Hz and a tick takes 65536 of its steps, about 54925.4
    // microseconds. Adding the divisor less one rounds up, so tick 1 gives 54926; rounding down
    // would land just before the tick. The result counts from the start of the virtual clock, so
    // with startTicks at 1000, AtTick(20) is when the count reaches 1020.
    return (ticks * 65536ull * 1000000ull + 1193181) / 1193182;
}

void WithMouse(HeadlessPc& pc) {
    int16_t present = 0;
    InitMouse(pc.machine, present);
    // A failed ASSERT leaves only this helper, not the test that called it, so the test would run
    // on without a mouse.
    ASSERT_EQ(present, -1);
}

// The window shows items first to first + shown - 1 from row kRow, the bar on
// current.
void ExpectWindow(HeadlessPc& pc, const std::vector<std::string>& items, int first, int shown,
                  int current) {
    for (int i = 0; i < shown; ++i) {
        // Item numbers start at 1 and the vector at 0, hence the item - 1 below.
        const int item = first + i;
        const auto& text = items[item - 1];
        const int row = kRow + i;
        EXPECT_EQ(RowText(pc.machine, row, kColumn, static_cast<int>(text.size())), text)
            << "row " << row;
        for (int c = 0; c < static_cast<int>(text.size()); ++c) {
            ASSERT_EQ(AttrAt(pc.machine, row, kColumn + c), item == current ? kBar : kNormal)
                << "row " << row << " column " << kColumn + c;
        }
        // The item is drawn with exactly its own length.
        EXPECT_EQ(CellAt(pc.machine, row, kColumn - 1), 0x0720);
        EXPECT_EQ(CellAt(pc.machine, row, kColumn + static_cast<int>(text.size())), 0x0720);
    }
}

// Every table case is named by its first member.
constexpr auto CaseName = [](const auto& p) { return std::string(p.param.name); };

// The keys leave out the closing Enter, which the test adds itself.
struct MoveCase {
    const char* name;
    int16_t current, first;
    std::vector<Keystroke> keys;
    int16_t wantCurrent, wantFirst;
};

class MenuMovement : public testing::TestWithParam<MoveCase> {};

// Twelve items in a window of five rows.
TEST_P(MenuMovement, MovesTheBarAndTheWindow) {
    const MoveCase& c = GetParam();
    HeadlessPc pc;
    const auto items = NumberedItems(12);
    for (Keystroke key : c.keys)
        pc.host.Key(key);
    pc.host.Key(kEnter);
    // The window starts at first and spans five rows, so with twelve items the highest possible
    // first is 12 - 5 + 1 = 8.
    const MenuCall call = RunMenu(pc, items, c.current, c.first, 5);
    EXPECT_EQ(call.count, 13);
    EXPECT_EQ(call.current, c.wantCurrent);
    EXPECT_EQ(call.first, c.wantFirst);
    ExpectWindow(pc, items, c.wantFirst, 5, c.wantCurrent);
}

// A page key moves bar and window by the same amount, at most one window, so the bar keeps its
// row. From item 3 with first 1, PgDn gives 8 and 6; a second one has only two rows left and gives
// 10 and 8. PgUp from 7 and 5 moves four, to 3 and 1. Down and Up scroll by one only when the bar
// would leave the window, as from 5 and 1 to 6 and 2.
INSTANTIATE_TEST_SUITE_P(
    TwelveItemsFiveRows, MenuMovement,
    testing::Values(MoveCase{"DownPastTheWindow", 5, 1, {kDown}, 6, 2},
                    MoveCase{"DownInsideTheWindow", 2, 1, {kDown}, 3, 1},
                    MoveCase{"UpPastTheWindow", 6, 6, {kUp}, 5, 5},
                    MoveCase{"PgDnAFullWindow", 3, 1, {kPgDn}, 8, 6},
                    MoveCase{"PgDnWhatIsLeft", 3, 1, {kPgDn, kPgDn}, 10, 8},
                    MoveCase{"PgDnAtTheBottomMovesNothing", 10, 8, {kPgDn}, 10, 8},
                    MoveCase{"PgUpAFullWindow", 9, 7, {kPgUp}, 4, 2},
                    MoveCase{"PgUpWhatIsLeft", 4, 3, {kPgUp}, 2, 1},
                    MoveCase{"PgUpOneWindowFromTheTop", 7, 5, {kPgUp}, 3, 1},
                    MoveCase{"PgUpAtTheTopMovesNothing", 3, 1, {kPgUp}, 3, 1},
                    MoveCase{"End", 3, 1, {kEnd}, 12, 8},
                    MoveCase{"EndThenHome", 3, 1, {kEnd, kHome}, 1, 1},
                    MoveCase{"HomeFromTheMiddle", 7, 5, {kHome}, 1, 1},
                    MoveCase{"DownOnTheLastItem", 12, 8, {kDown}, 12, 8},
                    MoveCase{"UpOnTheFirstItem", 1, 1, {kUp}, 1, 1},
                    MoveCase{"NoWrapAround", 12, 8, {kDown, kDown, kUp}, 11, 8}),
    CaseName);

struct EntryCase {
    const char* name;
    int16_t current, first, rows, count;
    int16_t wantCurrent, wantFirst;
};

class MenuEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(MenuEntry, PutsTheBarInsideTheWindow) {
    const EntryCase& c = GetParam();
    HeadlessPc pc;
    const auto items = NumberedItems(c.count);
    // Escape at once means the window on the screen is the one drawn on entry.
    pc.host.Key(kEscape);
    const MenuCall call = RunMenu(pc, items, c.current, c.first, c.rows);
    EXPECT_EQ(call.count, 27);
    EXPECT_EQ(call.current, c.wantCurrent);
    EXPECT_EQ(call.first, c.wantFirst);
    // The list can end before the window does: first 2 of 3 items with five rows shows min(5, 3 -
    // 2 + 1) = 2 items.
    const int shown = std::min<int>(c.rows, c.count - c.first + 1);
    ExpectWindow(pc, items, c.wantFirst, shown, c.wantCurrent);
}

// On entry the bar is moved to the window, never the window to the bar, so first stays as passed.
// Item 9 with items 1 to 5 showing becomes 5, and 0 becomes 1. A current of -1 is compared as
// unsigned, 65535, so it lands on the last shown item and not on the first.
INSTANTIATE_TEST_SUITE_P(Clamping, MenuEntry,
                         testing::Values(EntryCase{"BelowTheWindow", 9, 1, 5, 12, 5, 1},
                                         EntryCase{"AboveTheWindow", 1, 4, 5, 12, 4, 4},
                                         EntryCase{"ZeroIsAboveEverything", 0, 1, 5, 12, 1, 1},
                                         EntryCase{"NegativeIsHugeUnsigned", -1, 1, 5, 12, 5, 1},
                                         EntryCase{"WindowCutAtTheCount", 7, 2, 5, 3, 3, 2}),
                         CaseName);

TEST(VerticalMenu, AShortListLeavesTheRestOfTheWindowAlone) {
    HeadlessPc pc;
    const auto items = NumberedItems(3);
    pc.host.Key(kDown);
    pc.host.Key(kDown);
    pc.host.Key(kDown);
    pc.host.Key(kEnter);
    // Two of the three Downs move the bar from 1 to 3; the third is on the last item and does
    // nothing. Row 8, the fourth of the window, has no item and must stay undrawn.
    const MenuCall call = RunMenu(pc, items, 1, 1, 5);
    EXPECT_EQ(call.current, 3);
    ExpectWindow(pc, items, 1, 3, 3);
    EXPECT_EQ(RowText(pc.machine, kRow + 3), std::string(80, ' '));
    EXPECT_EQ(AttrAt(pc.machine, kRow + 3, kColumn), 0x07);
}

struct ResultCase {
    const char* name;
    Keystroke key;
    int16_t result;
};

class MenuResult : public testing::TestWithParam<ResultCase> {};

TEST_P(MenuResult, EveryOtherKeyEndsTheCall) {
    const ResultCase& c = GetParam();
    HeadlessPc pc;
    const auto items = NumberedItems(12);
    // One Down from item 5 scrolls to item 6 with first 2, which shows that bar and window are
    // handed back whichever key ends the call.
    pc.host.Key(kDown);
    pc.host.Key(c.key);
    const MenuCall call = RunMenu(pc, items, 5, 1, 5);
    EXPECT_EQ(call.count, c.result);
    EXPECT_EQ(call.current, 6);
    EXPECT_EQ(call.first, 2);
    // Row and column change only for the mouse results.
    EXPECT_EQ(call.row, kRow);
    EXPECT_EQ(call.column, kColumn);
}

// The result is the character code if there is one, otherwise the negated scan code: F1 has scan
// code 3Bh, which is 59, and gives -59.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuResult,
    testing::Values(ResultCase{"Enter", kEnter, 13}, ResultCase{"Escape", kEscape, 27},
                    ResultCase{"Letter", {'a', 0x1E}, 97}, ResultCase{"Digit", {'1', 0x02}, 49},
                    ResultCase{"CtrlA", {1, 0x1E}, 1}, ResultCase{"F1", {0, 0x3B}, -59},
                    ResultCase{"F10", {0, 0x44}, -68}, ResultCase{"AltX", {0, 0x2D}, -45},
                    ResultCase{"Left", {0, 0x4B}, -75}, ResultCase{"Right", {0, 0x4D}, -77},
                    ResultCase{"Delete", {0, 0x53}, -83},
                    // The grey arrows of an enhanced keyboard carry E0h, a
                    // character code: they are not movement keys here.
                    ResultCase{"GreyUp", {0xE0, 0x48}, 224}),
    CaseName);

// On the colour graphics adapter every cell access reads the status port, so
// the port's read count shows whether the window was drawn again.
uint64_t StatusReadsFor(const std::vector<Keystroke>& keys, int16_t current, int16_t first) {
    HeadlessPc pc(MachineConfig{.adapter = DisplayAdapter::Cga});
    const auto items = NumberedItems(5);
    for (Keystroke key : keys)
        pc.host.Key(key);
    pc.host.Key(kEnter);
    const MenuCall call = RunMenu(pc, items, current, first, 5);
    EXPECT_EQ(call.count, 13);
    return pc.machine.Ports().ReadCount(IoPorts::kColorStatus);
}

TEST(VerticalMenu, DownOnTheLastAndUpOnTheFirstDoNotRedraw) {
    const uint64_t entryOnlyLast = StatusReadsFor({}, 5, 1);
    const uint64_t entryOnlyFirst = StatusReadsFor({}, 1, 1);
    // If the adapter read no status port at all, every count would be 0 and the two comparisons
    // below would pass without proving anything.
    ASSERT_GT(entryOnlyLast, 0u);
    EXPECT_EQ(StatusReadsFor({kDown}, 5, 1), entryOnlyLast);
    EXPECT_EQ(StatusReadsFor({kUp}, 1, 1), entryOnlyFirst);
}

TEST(VerticalMenu, PgUpAndPgDnRedrawEvenWhenNothingMoves) {
    const uint64_t entryOnly = StatusReadsFor({}, 3, 1);
    const uint64_t onePgUp = StatusReadsFor({kPgUp}, 3, 1);
    EXPECT_GT(onePgUp, entryOnly);
    EXPECT_EQ(StatusReadsFor({kPgDn}, 3, 1), onePgUp);
    // Five items fill the five rows, so neither key can move the window. If entry costs E and a
    // redraw R, one key gives E + R and two give E + 2R, so both differences must equal R.
    EXPECT_EQ(StatusReadsFor({kPgUp, kPgDn}, 3, 1) - onePgUp, onePgUp - entryOnly);
}

TEST(VerticalMenu, DrawsOnTheActivePage) {
    HeadlessPc pc;
    pc.machine.Video().SetActivePage(1);
    const auto items = NumberedItems(4);
    pc.host.Key(kDown);
    pc.host.Key(kEnter);
    RunMenu(pc, items, 1, 1, 4);
    ExpectWindow(pc, items, 1, 4, 2);  // CellAt reads the displayed page
    pc.machine.Video().SetActivePage(0);
    // Page 0 must be blank; a menu that always drew there would leave its first item in this row.
    EXPECT_EQ(RowText(pc.machine, kRow, kColumn, 12), std::string(12, ' '));
}

// The mouse.

// Items of different lengths, for clicks beside the text.
const std::vector<std::string> kRaggedItems = {"Open", "Save as", "Quit program", "Go"};

// The window has four rows for the four items, so nothing scrolls and item n is always on row 4 +
// n.
MenuCall RunRagged(HeadlessPc& pc, int16_t current = 1) {
    return RunMenu(pc, kRaggedItems, current, 1, 4);
}

// Bit 0 of buttons is the left button, bit 1 the right and bit 2 the middle one. The result is
// 1000 for a left click off the items, 1001 for the right button and 1002 for the middle one. 27
// means the mouse did not end the call and the Escape after it did.
struct ClickCase {
    const char* name;
    uint16_t buttons;
    int row, column;  // where the mouse is
    int16_t result, wantCurrent;
    bool mousePosition;  // whether row and column come back as the mouse cell
};

class MenuClick : public testing::TestWithParam<ClickCase> {};

TEST_P(MenuClick, EndsOrMovesTheBar) {
    const ClickCase& c = GetParam();
    HeadlessPc pc;
    WithMouse(pc);
    pc.host.Mouse(HeadlessHost::MouseAtCell(c.buttons, c.row, c.column));
    pc.host.Mouse(HeadlessHost::MouseAtCell(0, c.row, c.column));
    pc.host.Key(kEscape);
    // Starting on item 2 lets a click on an item be told from one that is ignored. Buttons pressed
    // together do nothing: 3 and 7 over item 3 leave the bar on 2.
    const MenuCall call = RunRagged(pc, 2);
    EXPECT_EQ(call.count, c.result);
    EXPECT_EQ(call.current, c.wantCurrent);
    EXPECT_EQ(call.first, 1);
    EXPECT_EQ(call.row, c.mousePosition ? c.row : kRow);
    EXPECT_EQ(call.column, c.mousePosition ? c.column : kColumn);
}

// The items are on rows 5 to 8 from column 10; "Save as" ends in column 16.
INSTANTIATE_TEST_SUITE_P(Buttons, MenuClick,
                         testing::Values(ClickCase{"OnAnItemMovesTheBar", 1, 7, 12, 27, 3, false},
                                         ClickCase{"OnTheFirstCharacter", 1, 8, 10, 27, 4, false},
                                         ClickCase{"OnTheLastCharacter", 1, 6, 16, 27, 2, false},
                                         ClickCase{"BesideAShortItem", 1, 6, 17, 1000, 2, true},
                                         ClickCase{"BeyondTheLongestItem", 1, 7, 40, 1000, 2, true},
                                         ClickCase{"LeftOfTheItems", 1, 5, 9, 1000, 2, true},
                                         ClickCase{"BelowTheWindow", 1, 9, 10, 1000, 2, true},
                                         ClickCase{"AboveTheWindow", 1, 4, 10, 1000, 2, true},
                                         ClickCase{"RightOnAnItem", 2, 7, 12, 1001, 2, true},
                                         ClickCase{"RightAnywhere", 2, 25, 80, 1001, 2, true},
                                         ClickCase{"MiddleAnywhere", 4, 1, 1, 1002, 2, true},
                                         ClickCase{"LeftAndRightTogether", 3, 7, 12, 27, 2, false},
                                         ClickCase{"AllThreeTogether", 7, 7, 12, 27, 2, false}),
                         CaseName);

TEST(VerticalMenu, AClickOnAnItemRedrawsTheBarThere) {
    HeadlessPc pc;
    WithMouse(pc);
    pc.host.Mouse(HeadlessHost::MouseAtCell(1, 7, 12));
    pc.host.Mouse(HeadlessHost::MouseAtCell(0, 7, 12));
    pc.host.Key(kEnter);
    RunRagged(pc);
    // The bar started on item 1, so its row has to be back in the normal attribute once the click
    // moves the bar to row 7.
    EXPECT_EQ(AttrAt(pc.machine, 5, 10), kNormal);
    EXPECT_EQ(AttrAt(pc.machine, 7, 10), kBar);
    // "Quit program" has 12 characters, so from column 10 its last one is in column 21.
    EXPECT_EQ(AttrAt(pc.machine, 7, 21), kBar);
}

TEST(VerticalMenu, DraggingMovesTheBarAndOffTheItemsEnds) {
    HeadlessPc pc;
    WithMouse(pc);
    // Held down throughout, several readings on items within a few ticks:
    // none of them is a new click, so no double click comes of it.
    pc.host.Mouse(HeadlessHost::MouseAtCell(1, 5, 10));
    pc.host.Mouse(HeadlessHost::MouseAtCell(1, 6, 10));
    pc.host.Mouse(HeadlessHost::MouseAtCell(1, 7, 10));
    pc.host.Mouse(HeadlessHost::MouseAtCell(1, 7, 30));
    const MenuCall call = RunRagged(pc);
    EXPECT_EQ(call.count, 1000);
    // The last reading is on row 7 but beyond the text, which ends in column 21. It ends the call
    // and leaves the bar on item 3, the last one the drag touched.
    EXPECT_EQ(call.current, 3);
    EXPECT_EQ(call.row, 7);
    EXPECT_EQ(call.column, 30);
    EXPECT_EQ(AttrAt(pc.machine, 7, 10), kBar);
}

TEST(VerticalMenu, AWaitingKeyWinsOverTheMouse) {
    HeadlessPc pc;
    WithMouse(pc);
    // Mouse and keyboard are both loaded directly, not through the host, so both are waiting when
    // the call starts. If the mouse were asked first, the right button would give 1001.
    pc.machine.Mouse().Report(HeadlessHost::MouseAtCell(2, 1, 1));
    pc.machine.Keyboard().Store(kEnter);
    const MenuCall call = RunRagged(pc);
    EXPECT_EQ(call.count, 13);
}

TEST(VerticalMenu, TheMouseCellFollowsTheColumnsOfTheMode) {
    HeadlessPc pc(MachineConfig{.columns = 40});
    // The reading converts to column 16 * 9 / 16 + 1 = 10 and row 8 * 3 / 8 + 1 = 4. Dividing by
    // the 8 units of an 80-column mode would give column 19.
    WithMouse(pc);
    // 16 mouse units per column in a 40-column mode.
    pc.host.Mouse(MouseState{2, 16 * 9, 8 * 3});
    const MenuCall call = RunRagged(pc);
    EXPECT_EQ(call.count, 1001);
    EXPECT_EQ(call.row, 4);
    EXPECT_EQ(call.column, 10);
}

TEST(VerticalMenu, WithoutAMouseDriverTheMouseIsNeverRead) {
    // A driver that is installed counts for nothing until InitMouse has found it, and without one
    // InitMouse reports 0. In both cases the right button is down over an item and would end the
    // call with 1001 if it were read.
    for (bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "driver installed, never initialised" : "no driver");
        HeadlessPc pc(MachineConfig{.mouseDriver = installed});
        if (!installed) {
            int16_t present = -1;
            InitMouse(pc.machine, present);
            EXPECT_EQ(present, 0);
        }
        pc.host.Mouse(HeadlessHost::MouseAtCell(2, 6, 12));
        pc.host.Key(kDown);
        pc.host.Key(kEnter);
        const MenuCall call = RunRagged(pc);
        EXPECT_EQ(call.count, 13);
        EXPECT_EQ(call.current, 2);
        EXPECT_EQ(pc.machine.Mouse().StatusReads(), 0u);
    }
}

TEST(VerticalMenu, LeavesTheMouseCursorAsItFoundIt) {
    HeadlessPc pc;
    WithMouse(pc);
    pc.machine.Mouse().ShowCursor();
    pc.host.Mouse(HeadlessHost::MouseAtCell(1, 6, 12));
    pc.host.Mouse(HeadlessHost::MouseAtCell(0, 6, 12));
    pc.host.Key(kDown);
    pc.host.Key(kEnter);
    RunRagged(pc);
    EXPECT_TRUE(pc.machine.Mouse().CursorVisible());
    // Showing the cursor raised the counter from -1 to 0, and it must be 0 again at the end. Any
    // hide during the call therefore needs exactly one matching show, also when a click or a key
    // redraws items.
    EXPECT_EQ(pc.machine.Mouse().Visibility(), 0);
}

// Double clicks: the clock starts away from zero so that "now - 8" does not
// wrap below the entry tick.
constexpr uint32_t kStart = 1000;

// Both clicks are in column 11, which lies on the text of every item, even "Go" in columns 10 and
// 11. Rows 5 to 8 are items 1 to 4.
struct DoubleClickCase {
    const char* name;
    uint64_t firstClick, release, secondClick;  // ticks after the entry
    int firstRow, secondRow;
    int16_t result, wantCurrent;
};

class MenuDoubleClick : public testing::TestWithParam<DoubleClickCase> {};

TEST_P(MenuDoubleClick, TwoClicksCloseTogether) {
    const DoubleClickCase& c = GetParam();
    HeadlessPc pc(MachineConfig{.startTicks = kStart});
    WithMouse(pc);
    // The first click comes 20 ticks or more after the entry, because the entry tick itself counts
    // as an earlier click.
    pc.host.MouseAt(AtTick(c.firstClick), HeadlessHost::MouseAtCell(1, c.firstRow, 11));
    pc.host.MouseAt(AtTick(c.release), HeadlessHost::MouseAtCell(0, c.firstRow, 11));
    pc.host.MouseAt(AtTick(c.secondClick), HeadlessHost::MouseAtCell(1, c.secondRow, 11));
    pc.host.MouseAt(AtTick(c.secondClick + 1), HeadlessHost::MouseAtCell(0, c.secondRow, 11));
    // The Escape ends the call if the second click did not, so a missed double click gives 27
    // instead of waiting for ever.
    pc.host.KeyAt(AtTick(c.secondClick + 30), kEscape);
    const MenuCall call = RunRagged(pc);
    EXPECT_EQ(call.count, c.result);
    EXPECT_EQ(call.current, c.wantCurrent);
    EXPECT_EQ(AttrAt(pc.machine, 4 + c.wantCurrent, 10), kBar);
}

// The gap runs from press to press and must be below 8 ticks: 20 to 27 is 7 and gives 1003, 20 to
// 28 is 8 and only moves the bar. The two clicks need not hit the same item; the bar ends on the
// one clicked last.
INSTANTIATE_TEST_SUITE_P(
    Ticks, MenuDoubleClick,
    testing::Values(DoubleClickCase{"SevenTicksApart", 20, 21, 27, 6, 6, 1003, 2},
                    DoubleClickCase{"EightTicksApart", 20, 21, 28, 6, 6, 27, 2},
                    DoubleClickCase{"OnDifferentItems", 20, 22, 24, 6, 8, 1003, 4},
                    DoubleClickCase{"LongApart", 20, 21, 60, 5, 7, 27, 3}),
    CaseName);

TEST(VerticalMenu, TheEntryTickServesAsTheFirstClick) {
    HeadlessPc pc(MachineConfig{.startTicks = kStart});
    WithMouse(pc);
    // The button is seen up after the entry tick, then one click 5 ticks in.
    pc.host.MouseAt(AtTick(5), HeadlessHost::MouseAtCell(1, 7, 11));
    pc.host.MouseAt(AtTick(6), HeadlessHost::MouseAtCell(0, 7, 11));
    pc.host.KeyAt(AtTick(40), kEscape);
    const MenuCall call = RunRagged(pc);
    // The entry is tick 0 and the click tick 5, a gap below 8, so a single click ends the call as
    // a double one.
    EXPECT_EQ(call.count, 1003);
    EXPECT_EQ(call.current, 3);
}

TEST(VerticalMenu, AButtonHeldOverTheItemsCountsAsOneClick) {
    HeadlessPc pc(MachineConfig{.startTicks = kStart});
    WithMouse(pc);
    // Pressed on item 1 at 20 and dragged to item 3 at 25 without a release:
    // the reading at 25 is no new click, so the click at 33 is 13 ticks after
    // the last one and only moves the bar.
    pc.host.MouseAt(AtTick(20), HeadlessHost::MouseAtCell(1, 5, 11));
    pc.host.MouseAt(AtTick(25), HeadlessHost::MouseAtCell(1, 7, 11));
    pc.host.MouseAt(AtTick(30), HeadlessHost::MouseAtCell(0, 7, 11));
    pc.host.MouseAt(AtTick(33), HeadlessHost::MouseAtCell(1, 8, 11));
    pc.host.MouseAt(AtTick(34), HeadlessHost::MouseAtCell(0, 8, 11));
    pc.host.KeyAt(AtTick(60), kEscape);
    const MenuCall call = RunRagged(pc, 2);
    // If the reading at 25 counted as a click, it would come 5 ticks after the one at 20 and end
    // the call with 1003 on item 3.
    EXPECT_EQ(call.count, 27);
    EXPECT_EQ(call.current, 4);
}

TEST(VerticalMenu, TheReleaseTimeCarriesFromOneCallToTheNext) {
    HeadlessPc pc(MachineConfig{.startTicks = kStart});
    WithMouse(pc);
    // The time is kept with the machine, not in the call, and is 0 before the first menu runs on
    // it.
    EXPECT_EQ(pc.machine.State<VerticalMenuState>().ReleaseTime, 0);
    pc.host.MouseAt(AtTick(10), HeadlessHost::MouseAtCell(2, 1, 1));
    EXPECT_EQ(RunRagged(pc).count, 1001);
    // The right button is "not the left alone": seen at or after its tick.
    const uint16_t released = pc.machine.State<VerticalMenuState>().ReleaseTime;
    // The reading is made at tick 1010 or a little later, so a range is checked and not one value.
    EXPECT_GE(released, kStart + 10);
    EXPECT_LT(released, kStart + 20);
    // A call ended by a key that is already waiting never reads the mouse,
    // and its entry does not reset the time either.
    pc.machine.Keyboard().Store(kEnter);
    // The clock moves on by 20 ticks before the second call. If the entry stored its own tick, the
    // time would now be about 1030 and differ from the saved one.
    pc.host.Advance(AtTick(30) - AtTick(10));
    EXPECT_EQ(RunRagged(pc).count, 13);
    EXPECT_EQ(pc.machine.State<VerticalMenuState>().ReleaseTime, released);
}

}  // namespace
}  // namespace orvante
