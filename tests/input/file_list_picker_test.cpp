/*
 * Runs the file picker on a headless PC with its keys queued beforehand, then checks the choice
 * and key it returns and the screen it leaves. The tests go through RunPicker, and their key lists
 * finish with a key other than the four arrows, since such a key ends the picker. A page is five
 * columns of seven names, filled downwards and scrolled by whole columns; SlotRow and SlotColumn
 * turn a place on it into screen cells. Names are counted from 1, slots from 0. Redrawing leaves
 * no trace on the screen, so it is measured by counting port reads instead.
 */
#include "input/file_list_picker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "headless/headless_host.h"
#include "headless/screen_picture.h"
#include "platform/scan_codes.h"

namespace orvante {
namespace {

// The shell's colours.
constexpr uint8_t kText = 0x1F;
// The four attributes all differ, so a cell's colour tells which part of the layout drew it. The
// high digit is the background, the low one the text: 0x3E is colour 14 on 3.
constexpr uint8_t kList = 0x3E;
constexpr uint8_t kBar = 0x0F;
constexpr uint8_t kBox = 0x1E;

// First the character, then the scan code. The arrows, F1 and Home have character 0 and can be
// told apart only by their scan codes.
constexpr Keystroke kEnter{13, scan::kEnter};
constexpr Keystroke kEscape{27, scan::kEscape};
constexpr Keystroke kUp{0, scan::kUp};
constexpr Keystroke kDown{0, scan::kDown};
constexpr Keystroke kLeft{0, scan::kLeft};
constexpr Keystroke kRight{0, scan::kRight};
constexpr Keystroke kF1{0, scan::kF1};
constexpr Keystroke kHome{0, scan::kHome};

// FILE0001.TXT and on: 12 characters, each naming its number.
std::vector<std::string> Names(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        char name[32];
        // Four digits make 4 + 4 + 4 = 12 characters up to 9999. From 10000 on a name has 13,
        // which does not matter to the count test, as it looks only at the count line.
        std::snprintf(name, sizeof name, "FILE%04d.TXT", i);
        names.push_back(name);
    }
    return names;
}

// What the picker hands back: the chosen name's number from 1 (0 when there are no names), and the
// key that ended it, as a character or as a negated scan code.
struct Pick {
    int32_t choice;
    int16_t key;
};

// Queues every key first, because PickFile returns only when one of them ends it. `count` is given
// apart from the names so that a test can make the two disagree; `found` is the total for the
// count line when only some of the names are listed.
Pick RunPicker(HeadlessPc& pc, const std::vector<std::string>& names, int32_t count,
               const std::vector<Keystroke>& keys, int32_t found = 0) {
    for (Keystroke k : keys)
        pc.host.Key(k);
    // `choice` carries the count in and the chosen number out. No test expects -999, so a key that
    // was never set shows up.
    int32_t choice = count;
    int16_t key = -999;
    PickFile(pc.machine, names, choice, key, kText, kList, kBar, kBox, found);
    return {choice, key};
}

// The slot of the n-th entry of the page (from 0), column by column.
int SlotRow(int slot) {
    // Slot 10 is the fourth of the second column: row 10 + 3 = 13, column 8 + 14 = 22.
    return 10 + slot % 7;
}
int SlotColumn(int slot) {
    // Twelve cells of name and two of gap; the five columns start at 8, 22, 36, 50 and 64.
    return 8 + 14 * (slot / 7);
}

// The page shows names from top on, the current one in the bar and after
// "Filename : "; slots past the last name are blank.
void ExpectPage(HeadlessPc& pc, const std::vector<std::string>& names, int count, int top,
                int current) {
    for (int slot = 0; slot < 35; ++slot) {
        const int n = top + slot;
        // n counts from 1 and the vector from 0. With 36 names and top 8, slot 28 shows name 36
        // and slots 29 to 34 must be blank.
        const std::string want = n <= count ? names[n - 1] : std::string(12, ' ');
        const int row = SlotRow(slot), column = SlotColumn(slot);
        EXPECT_EQ(RowText(pc.machine, row, column, 12), want) << "slot " << slot;
        // Blank slots must have the list's colour as well, so a bar left behind by an earlier draw
        // fails here.
        const uint8_t attr = n == current ? kBar : kList;
        for (int c = 0; c < 12; ++c)
            ASSERT_EQ(AttrAt(pc.machine, row, column + c), attr);
    }
    // "Filename : " takes 11 cells from column 7, so the name starts at 18. `current` must be a
    // valid number from 1.
    EXPECT_EQ(RowText(pc.machine, 19, 18, 12), names[current - 1]);
}

TEST(PickFile, DrawsTheWholeLayout) {
    HeadlessPc pc;
    const auto names = Names(5);
    RunPicker(pc, names, 5, {kEnter});

    // Build the expected screen from the layout: everything else is left as
    // the caller had it (blank white on black).
    std::vector<std::vector<uint16_t>> want(26, std::vector<uint16_t>(81, 0x0720));
    // Rows and columns count from 1, hence the 26 by 81 table with its index 0 unused. A cell
    // holds the attribute in its high byte and the character in its low one; taking the characters
    // as unsigned keeps 0xC4 from spilling into the attribute.
    auto put = [&](int row, int column, std::string_view s, uint8_t attr) {
        for (unsigned char ch : s)
            want[row][column++] = static_cast<uint16_t>(attr << 8 | ch);
    };
    put(7, 7, "5 file(s) found", kText);
    put(9, 6, "\xDA" + std::string(70, '\xC4') + "\xBF", kBox);
    put(17, 6, "\xC0" + std::string(70, '\xC4') + "\xD9", kBox);
    for (int row = 10; row <= 16; ++row) {
        put(row, 6, "\xB3", kBox);
        put(row, 7, std::string(70, ' '), kList);
        put(row, 77, "\xB3", kBox);
    }
    // The names go in after the blank interior, which would otherwise overwrite them.
    for (int i = 0; i < 5; ++i)
        put(10 + i, 8, names[i], i == 0 ? kBar : kList);
    put(19, 7, "Filename : FILE0001.TXT", kText);
    put(24, 5, "Use cursor keys to select file then press <ENTER>", kText);

    // Comparing all 2000 cells also catches a write outside the layout.
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column)
            ASSERT_EQ(CellAt(pc.machine, row, column), want[row][column])
                << "row " << row << " column " << column;
}

// The keys to press before Enter, and the current name and first name on the page they must lead
// to, both from 1.
struct MoveCase {
    const char* name;
    int count;
    std::vector<Keystroke> keys;
    int wantCurrent, wantTop;
};

class PickFileMoves : public testing::TestWithParam<MoveCase> {};

TEST_P(PickFileMoves, MovesTheHighlightAndScrollsByAColumn) {
    const MoveCase& c = GetParam();
    HeadlessPc pc;
    const auto names = Names(c.count);
    std::vector<Keystroke> keys = c.keys;
    keys.push_back(kEnter);
    const Pick pick = RunPicker(pc, names, static_cast<int16_t>(c.count), keys);
    EXPECT_EQ(pick.key, 13);
    EXPECT_EQ(pick.choice, c.wantCurrent);
    ExpectPage(pc, names, c.count, c.wantTop, c.wantCurrent);
}

std::vector<Keystroke> Repeat(Keystroke key, int n) {
    return std::vector<Keystroke>(n, key);
}
// Takes the first list by value and appends to that copy, so calls can be nested inside a case.
std::vector<Keystroke> Then(std::vector<Keystroke> a, const std::vector<Keystroke>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Down and Up move by one name, Right and Left by seven, held between 1 and the count. The page
// moves only when the current name leaves it, and then by seven. With 36 names, 35 Downs reach 36,
// past the page of 1 to 35, so the top becomes 8; 28 Ups come back to 8, still on that page, and
// one more gives 7 and top 1. Six Rights among 80 names reach 43 with the top at 15.
INSTANTIATE_TEST_SUITE_P(
    Keys, PickFileMoves,
    testing::Values(
        MoveCase{"NothingPressed", 5, {}, 1, 1},
        MoveCase{"RightToTheLastOfFive", 5, {kRight}, 5, 1},
        MoveCase{"DownOnTheLastDoesNothing", 5, Then({kRight}, {kDown}), 5, 1},
        MoveCase{"UpOnTheFirstDoesNothing", 5, {kUp}, 1, 1},
        MoveCase{"DownIntoTheNextColumn", 20, Repeat(kDown, 7), 8, 1},
        MoveCase{"UpIntoThePreviousColumn", 20, Then(Repeat(kDown, 7), {kUp}), 7, 1},
        MoveCase{"DownOffThePageScrollsByAColumn", 36, Repeat(kDown, 35), 36, 8},
        MoveCase{"UpBackInsideThePage", 36, Then(Repeat(kDown, 35), Repeat(kUp, 28)), 8, 8},
        MoveCase{"UpOffThePageScrollsBack", 36, Then(Repeat(kDown, 35), Repeat(kUp, 29)), 7, 1},
        MoveCase{"LeftInTheFirstColumnGoesToTheFirst", 20, Then(Repeat(kDown, 4), {kLeft}), 1, 1},
        MoveCase{"LeftOnTheSeventh", 20, Then(Repeat(kDown, 6), {kLeft}), 1, 1},
        MoveCase{"LeftOneColumn", 20, Then(Repeat(kDown, 11), {kLeft}), 5, 1},
        MoveCase{"LeftOffThePage", 50, Then(Repeat(kRight, 5), {kLeft, kLeft, kLeft, kLeft, kLeft}),
                 1, 1},
        MoveCase{"LeftScrollsBack", 50, Then(Repeat(kRight, 5), Repeat(kLeft, 4)), 8, 8},
        MoveCase{"RightStopsAtTheCount", 10, {kRight, kRight}, 10, 1},
        MoveCase{"RightOffThePage", 40, Repeat(kRight, 5), 36, 8},
        MoveCase{"RightTwiceOffThePage", 80, Repeat(kRight, 6), 43, 15},
        MoveCase{"RightAtTheCountDoesNotScroll", 36, Then(Repeat(kDown, 35), {kRight}), 36, 8}),
    [](const auto& p) { return std::string(p.param.name); });

struct EndCase {
    const char* name;
    Keystroke key;
    int16_t wantKey;
};

class PickFileEnds : public testing::TestWithParam<EndCase> {};

TEST_P(PickFileEnds, OnAnyOtherKeyWithTheCurrentName) {
    HeadlessPc pc;
    const auto names = Names(12);
    // Down goes to 2 and Right to 9, so the choice is the current name whichever key ends the
    // picker. After Escape too it is 9: only the key tells a caller that the user backed out.
    const Pick pick = RunPicker(pc, names, 12, {kDown, kRight, GetParam().key});
    EXPECT_EQ(pick.key, GetParam().wantKey);
    EXPECT_EQ(pick.choice, 9);
}

// A key with a character returns that character, 97 for 'a'; one without returns its scan code
// negated, -59 for F1. Home and PgDn do not move the highlight here, they end the picker.
INSTANTIATE_TEST_SUITE_P(Keys, PickFileEnds,
                         testing::Values(EndCase{"Enter", kEnter, 13},
                                         EndCase{"Escape", kEscape, 27},
                                         EndCase{"Letter", {'a', 0x1E}, 97},
                                         EndCase{"F1", kF1, -59}, EndCase{"Home", kHome, -71},
                                         EndCase{"PgDn", {0, 81}, -81}),
                         [](const auto& p) { return std::string(p.param.name); });

struct CountCase {
    int count;
    std::string line;  // row 7 from column 7
};

class PickFileCount : public testing::TestWithParam<CountCase> {};

TEST_P(PickFileCount, TakesAsManyCellsAsItHasDigits) {
    const CountCase& c = GetParam();
    HeadlessPc pc;
    const auto names = Names(c.count);
    RunPicker(pc, names, static_cast<int16_t>(c.count), {kEnter});
    // One cell more than the line is read, so a stray digit or a missing blank after it would
    // show.
    EXPECT_EQ(RowText(pc.machine, 7, 7, static_cast<int>(c.line.size()) + 1), c.line + " ");
    for (size_t i = 0; i < c.line.size(); ++i)
        EXPECT_EQ(AttrAt(pc.machine, 7, 7 + static_cast<int>(i)), kText);
}

INSTANTIATE_TEST_SUITE_P(Counts, PickFileCount,
                         testing::Values(CountCase{1, "1 file(s) found"},
                                         CountCase{7, "7 file(s) found"},
                                         CountCase{10, "10 file(s) found"},
                                         CountCase{999, "999 file(s) found"},
                                         CountCase{1000, "1000 file(s) found"},
                                         CountCase{12345, "12345 file(s) found"}));

// F0000001.TXT on, for lists longer than four digits.
std::vector<std::string> ManyNames(int count) {
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
        char name[16];
        // Seven digits keep every name at 12 characters for the 70,000 used here, so a slot shows
        // it whole and can be compared with it.
        std::snprintf(name, sizeof name, "F%07d.TXT", i);
        names.push_back(name);
    }
    return names;
}

// The name in the bar, wherever on the page it is.
std::string HighlightedSlot(HeadlessPc& pc) {
    // Looks at the first cell of each slot and joins the names of all that are in the bar: two
    // bars give 24 characters and none gives an empty string, and neither equals a single name.
    std::string found;
    for (int slot = 0; slot < 35; ++slot) {
        if (AttrAt(pc.machine, SlotRow(slot), SlotColumn(slot)) == kBar)
            found += RowText(pc.machine, SlotRow(slot), SlotColumn(slot), 12);
    }
    return found;
}

// Past 16 bits the count is shown whole and Right, a column at a time,
// reaches the last name.
TEST(PickFileOfManyNames, EveryNameCanBeReached) {
    // The first count past signed 16 bits, the last that fits unsigned 16 bits, the first past
    // that, and one well beyond.
    for (const int count : {32'768, 65'535, 65'536, 70'000}) {
        SCOPED_TRACE(count);
        HeadlessPc pc;
        const auto names = ManyNames(count);
        // Rounded up, so that the last Right reaches or passes the end and stops at the count: for
        // 70,000 it is 10,000 presses.
        std::vector<Keystroke> keys = Repeat(kRight, (count + 6) / 7);
        keys.push_back(kEnter);
        const Pick pick = RunPicker(pc, names, count, keys);
        EXPECT_EQ(pick.choice, count);
        const std::string line = std::to_string(count) + " file(s) found";
        EXPECT_EQ(RowText(pc.machine, 7, 7, static_cast<int>(line.size()) + 1), line + " ");
        EXPECT_EQ(RowText(pc.machine, 19, 18, 12), names.back());
        EXPECT_EQ(HighlightedSlot(pc), names.back());
    }
}

TEST(PickFileOfManyNames, TheCountLineSaysWhenOnlyTheFirstNamesAreShown) {
    HeadlessPc pc;
    const auto names = ManyNames(40'000);
    // 5715 Rights would lead to 40,006, so the highlight is stopped by the 40,000 names listed and
    // not by the 70,000 found.
    std::vector<Keystroke> keys = Repeat(kRight, 40'000 / 7 + 1);
    keys.push_back(kEnter);
    const Pick pick = RunPicker(pc, names, 40'000, keys, 70'000);
    const std::string line = "70000 file(s) found, first 40000 shown";
    EXPECT_EQ(RowText(pc.machine, 7, 7, static_cast<int>(line.size()) + 1), line + " ");
    for (size_t i = 0; i < line.size(); ++i)
        EXPECT_EQ(AttrAt(pc.machine, 7, 7 + static_cast<int>(i)), kText);
    EXPECT_EQ(pick.choice, 40'000);  // the last name shown is as far as it goes
    EXPECT_EQ(HighlightedSlot(pc), names.back());
}

// On the colour graphics adapter every cell written reads the status port:
// the reads show whether the page was drawn again.
uint64_t StatusReadsFor(const std::vector<Keystroke>& keys) {
    // A fresh machine for each call, so two results differ only by what the additional keys
    // caused.
    HeadlessPc pc(MachineConfig{.adapter = DisplayAdapter::Cga});
    const auto names = Names(5);
    std::vector<Keystroke> all = keys;
    all.push_back(kEnter);
    RunPicker(pc, names, 5, all);
    return pc.machine.Ports().ReadCount(IoPorts::kColorStatus);
}

TEST(PickFile, OnlyDownOnTheLastAndUpOnTheFirstDoNotRedraw) {
    const uint64_t onFirst = StatusReadsFor({});
    const uint64_t onLast = StatusReadsFor({kRight});
    // Proves that a redraw raises the count; without this the equalities below would show nothing.
    ASSERT_GT(onLast, onFirst);
    EXPECT_EQ(StatusReadsFor({kUp}), onFirst);
    EXPECT_EQ(StatusReadsFor({kRight, kDown}), onLast);
    // Right on the last name and Left on the first change nothing, but draw.
    EXPECT_GT(StatusReadsFor({kRight, kRight}), onLast);
    EXPECT_GT(StatusReadsFor({kLeft}), onFirst);
}

TEST(PickFile, ShortAndLongNamesShowAsTwelveCharacters) {
    HeadlessPc pc;
    const std::vector<std::string> names = {"A.B", "EXACTLY12.CH", "MUCH TOO LONG NAME"};
    RunPicker(pc, names, 3, {kDown, kDown, kEnter});
    // Fourteen cells are the name's twelve and the gap of two: a short name is filled up with
    // blanks, a long one cut, and neither runs into the next column.
    EXPECT_EQ(RowText(pc.machine, 10, 8, 14), "A.B           ");
    EXPECT_EQ(RowText(pc.machine, 11, 8, 14), "EXACTLY12.CH  ");
    EXPECT_EQ(RowText(pc.machine, 12, 8, 14), "MUCH TOO LON  ");
    // The bar covers columns 8 to 19 and stops before the gap.
    EXPECT_EQ(AttrAt(pc.machine, 12, 19), kBar);
    EXPECT_EQ(AttrAt(pc.machine, 12, 20), kList);
    EXPECT_EQ(RowText(pc.machine, 19, 18, 13), "MUCH TOO LON ");
}

TEST(PickFile, WithoutNamesShowsAnEmptyListAndChoosesNothing) {
    HeadlessPc pc;
    const std::vector<std::string> names;
    // The arrows come first to show that they are harmless with no name to move to; Escape then
    // ends the picker with choice 0.
    const Pick pick = RunPicker(pc, names, 0, {kDown, kRight, kUp, kLeft, kEscape});
    EXPECT_EQ(pick.key, 27);
    EXPECT_EQ(pick.choice, 0);
    EXPECT_EQ(RowText(pc.machine, 7, 7, 15), "0 file(s) found");
    for (int slot = 0; slot < 35; ++slot) {
        EXPECT_EQ(RowText(pc.machine, SlotRow(slot), SlotColumn(slot), 12), std::string(12, ' '));
        EXPECT_EQ(AttrAt(pc.machine, SlotRow(slot), SlotColumn(slot)), kList);
    }
    EXPECT_EQ(RowText(pc.machine, 19, 7, 23), "Filename :             ");
}

TEST(PickFile, FewerNamesThanTheCountShowBlank) {
    HeadlessPc pc;
    const auto names = Names(2);
    // Right stops at the count of 4, not at the 2 names there are, so the bar stands on a blank
    // slot (row 13) and the choice has no name behind it. A caller must keep the two in step.
    const Pick pick = RunPicker(pc, names, 4, {kRight, kEnter});
    EXPECT_EQ(pick.choice, 4);
    EXPECT_EQ(RowText(pc.machine, 13, 8, 12), std::string(12, ' '));
    EXPECT_EQ(AttrAt(pc.machine, 13, 8), kBar);
}

TEST(PickFile, DrawsOnTheActivePageAndLeavesTheCursorAlone) {
    HeadlessPc pc;
    pc.machine.Video().SetActivePage(1);
    // A place of its own for the cursor, so that any move the picker made would be seen.
    pc.machine.Video().SetCursorPosition(1, 3, 4);
    const auto names = Names(3);
    RunPicker(pc, names, 3, {kDown, kEnter});
    ExpectPage(pc, names, 3, 1, 2);  // CellAt reads the displayed page
    const CursorInfo cursor = pc.machine.Video().GetCursor(1);
    EXPECT_EQ(cursor.row, 3);
    EXPECT_EQ(cursor.column, 4);
    // Makes page 0 the displayed one, so that RowText reads it and shows that no name was drawn
    // there.
    pc.machine.Video().SetActivePage(0);
    EXPECT_EQ(RowText(pc.machine, 10, 8, 12), std::string(12, ' '));
}

}  // namespace
}  // namespace orvante
