/*
 * Runs EditLine, the one-line field editor, with scripted keys on a simulated PC and checks the
 * text, its length, the ending key, the cursor and the cells on the screen. Keys are queued on the
 * host before the call, because EditLine returns only when a key ends the edit. The key argument
 * works both ways: on entry it can ask to resume the field of the previous call, on return it
 * tells what ended this one. The resume tests therefore make two calls on one machine, which keeps
 * the field's place, modes and cursor between them.
 */
#include "input/line_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless/headless_host.h"
#include "headless/screen_picture.h"
#include "platform/scan_codes.h"

namespace orvante {
namespace {

// The two attributes differ from each other and from the 07h of an untouched screen, so a check on
// a cell tells whether it was being edited, finished or never written.
constexpr uint8_t kEdit = 0x70;
constexpr uint8_t kDone = 0x1E;
constexpr int kRow = 10;
constexpr int kColumn = 20;

// Each keystroke is a character code and a scan code. Keys without a character have code 0, and
// when one of them ends the edit it is reported as its negated scan code, as Up is with -72.
constexpr Keystroke kEnter{13, scan::kEnter};
constexpr Keystroke kEscape{27, scan::kEscape};
constexpr Keystroke kTab{9, scan::kTab};
constexpr Keystroke kCtrlA{1, scan::kLetterA};
constexpr Keystroke kBackspace{8, scan::kBackspace};
constexpr Keystroke kLeft{0, scan::kLeft};
constexpr Keystroke kRight{0, scan::kRight};
constexpr Keystroke kHome{0, scan::kHome};
constexpr Keystroke kEnd{0, scan::kEnd};
constexpr Keystroke kInsert{0, scan::kInsert};
constexpr Keystroke kDelete{0, scan::kDelete};
constexpr Keystroke kAltC{0, scan::kAltC};
constexpr Keystroke kAltR{0, scan::kAltR};
constexpr Keystroke kUp{0, scan::kUp};
constexpr Keystroke kPgDn{0, scan::kPgDn};
constexpr Keystroke kF1{0, scan::kF1};

// The scan code is left at 0, so these tests also rely on EditLine telling typed characters by
// their character code alone.
Keystroke Char(char c) {
    return {static_cast<uint8_t>(c), 0};
}

struct Options {
    // 0 asks for a fresh start; the tests pass 1 to resume where the cursor was and 2 to resume at
    // the column given.
    int16_t key = 0;  // on entry
    int16_t numericOnly = 0;
    int16_t upperCase = 0;
    int16_t column = kColumn;
    int16_t editAttribute = kEdit;
};

struct Edit {
    std::string text;
    int16_t length;
    int16_t key;
};

// EditLine changes the caller's text in place, and the returned Edit holds a copy of it taken
// afterwards. The length starts at -99, which no edit yields, so a length that was not written
// shows up.
Edit RunEdit(Machine& pc, std::string& text, Options o = {}) {
    int16_t length = -99;
    int16_t key = o.key;
    EditLine(pc, text, length, key, o.numericOnly, o.upperCase, kDone, o.editAttribute, kRow,
             o.column);
    return {text, length, key};
}
Edit RunEdit(HeadlessPc& pc, std::string& text, Options o = {}) {
    return RunEdit(pc.machine, text, o);
}

// A host that looks at the machine at every wait for input, as a user
// looks at the screen while the program waits.
class WatchingHost : public HeadlessHost {
public:
    void Idle(Machine& machine, uint64_t untilMicros) override {
        // The callback runs before the base class deals with the wait, so it sees the screen as
        // the previous key left it. Calling an empty std::function would throw, hence the test for
        // one.
        if (onWait) onWait(machine);
        HeadlessHost::Idle(machine, untilMicros);
    }
    std::function<void(Machine&)> onWait;
};

// The column (from 1) of the BIOS cursor on the active page.
int CursorColumn(HeadlessPc& pc) {
    // The video BIOS counts columns from 0. This reads page 0, so a test on another page has to
    // ask for its cursor itself.
    return pc.machine.Video().GetCursor(0).column + 1;
}

// The length of text is also the width of the field, so wantText must be just as long, padded with
// blanks. wantLength leaves the trailing blanks out: "AB    " is a field of six cells with a
// length of 2.
struct KeyCase {
    const char* name;
    std::string text;
    std::vector<Keystroke> keys;
    std::string wantText;
    int16_t wantLength, wantKey;
    int wantCursor;  // column of the cursor afterwards
    Options options = {};
};

class EditLineKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(EditLineKeys, EditsTheFieldOnTheScreen) {
    const KeyCase& c = GetParam();
    HeadlessPc pc;
    // The keys must end the edit by themselves. That can be a key such as Enter or Escape, a move
    // off either end of the field, or a character typed into the last cell. In "AB   " End goes to
    // column 22, so x, y and z land in columns 22, 23 and 24, and the z ends the edit and is
    // returned as the key.
    for (Keystroke key : c.keys)
        pc.host.Key(key);
    std::string text = c.text;
    const Edit edit = RunEdit(pc, text, c.options);
    EXPECT_EQ(edit.text, c.wantText);
    EXPECT_EQ(edit.length, c.wantLength);
    EXPECT_EQ(edit.key, c.wantKey);
    EXPECT_EQ(CursorColumn(pc), c.wantCursor);
    // The cursor row counts from 0, while kRow counts from 1.
    EXPECT_EQ(pc.machine.Video().GetCursor(0).row, kRow - 1);
    // The field on the screen holds the text, every cell in the done
    // attribute; its neighbours are untouched.
    const int width = static_cast<int>(c.text.size());
    EXPECT_EQ(RowText(pc.machine, kRow, kColumn, width), c.wantText);
    for (int i = 0; i < width; ++i)
        EXPECT_EQ(AttrAt(pc.machine, kRow, kColumn + i), kDone);
    // 0720h is a blank in attribute 07h, the state of a cell nothing has drawn on. A field drawn
    // one cell too wide, or shifted by one, changes one of these two neighbours.
    EXPECT_EQ(CellAt(pc.machine, kRow, kColumn - 1), 0x0720);
    EXPECT_EQ(CellAt(pc.machine, kRow, kColumn + width), 0x0720);
}

// The power-on cursor is an underline, so every edit here starts in
// overwrite mode.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditLineKeys,
    testing::Values(
        KeyCase{"EnterAtOnce", "HELLO     ", {kEnter}, "HELLO     ", 5, 13, 20},
        KeyCase{"Overwrite", "HELLO     ", {Char('a'), Char('b'), kEnter}, "abLLO     ", 5, 13, 22},
        KeyCase{"Insert",
                "HELLO     ",
                {kInsert, Char('a'), Char('b'), kEnter},
                "abHELLO   ",
                7,
                13,
                22},
        KeyCase{"InsertPushesTheLastCharacterOut",
                "ABCDE",
                {kInsert, Char('x'), kEnter},
                "xABCD",
                5,
                13,
                21},
        KeyCase{"InsertOnTheLastCellReplacesAndEnds",
                "ABCDE",
                {kEnd, kInsert, Char('x')},
                "ABCDx",
                5,
                'x',
                24},
        KeyCase{"TypingIntoTheLastCellEnds",
                "AB   ",
                {kEnd, Char('x'), Char('y'), Char('z')},
                "ABxyz",
                5,
                'z',
                24},
        KeyCase{"BackspaceOnTheFirstCell", "HELLO", {kBackspace}, "HELLO", 5, 8, 20},
        KeyCase{"BackspaceDeletesLeftOfTheCursor",
                "HELLO",
                {kRight, kRight, kBackspace, kEnter},
                "HLLO ",
                4,
                13,
                21},
        KeyCase{"DeleteInTheMiddle", "ABCDE", {kRight, kDelete, kEnter}, "ACDE ", 4, 13, 21},
        KeyCase{"DeleteOnTheLastCell", "ABCDE", {kEnd, kDelete, kEnter}, "ABCD ", 4, 13, 24},
        KeyCase{"EndOnABlankField", "     ", {kRight, kRight, kEnd, kEnter}, "     ", 0, 13, 20},
        KeyCase{"EndOnAFullField", "ABCDE", {kEnd, kEnter}, "ABCDE", 5, 13, 24},
        KeyCase{"EndAfterTheLastNonBlank", "A B     ", {kEnd, kEnter}, "A B     ", 3, 13, 23},
        KeyCase{"Home", "ABCDE", {kEnd, kHome, Char('x'), kEnter}, "xBCDE", 5, 13, 21},
        KeyCase{"LeftOnTheFirstCell", "ABCDE", {kLeft}, "ABCDE", 5, -75, 20},
        KeyCase{"LeftAndRight", "ABCDE", {kRight, kRight, kLeft, kEnter}, "ABCDE", 5, 13, 21},
        KeyCase{"RightOnTheLastCell", "ABCDE", {kEnd, kRight}, "ABCDE", 5, -77, 24},
        KeyCase{"AltCBlanksTheField", "ABCDE", {kRight, kAltC, kEnter}, "     ", 0, 13, 20},
        KeyCase{"AltRWritesTheTextAgain",
                "ABCDE",
                {Char('x'), Char('y'), kAltR, kEnter},
                "ABCDE",
                5,
                13,
                22},
        KeyCase{"AltCThenTyping", "ABCDE", {kAltC, Char('q'), kEnter}, "q    ", 1, 13, 21},
        KeyCase{"TheTextLengthSkipsTrailingBlanks", "AB    ", {kEnter}, "AB    ", 2, 13, 20},
        KeyCase{"AnInnerBlankCounts", "A B   ", {kEnter}, "A B   ", 3, 13, 20},
        KeyCase{"Escape", "ABC", {Char('x'), kEscape}, "xBC", 3, 27, 21},
        KeyCase{"Tab", "ABC", {kTab}, "ABC", 3, 9, 20},
        KeyCase{"CtrlA", "ABC", {kCtrlA}, "ABC", 3, 1, 20},
        KeyCase{"Up", "ABC", {kUp}, "ABC", 3, -72, 20},
        KeyCase{"PgDn", "ABC", {kPgDn}, "ABC", 3, -81, 20},
        KeyCase{"F1", "ABC", {kF1}, "ABC", 3, -59, 20},
        KeyCase{"HighCharactersAreTyped",
                "ABC",
                {{0x82, 0}, kEnter},
                "\x82"
                "BC",
                3,
                13,
                21},
        KeyCase{"NumericOnlyIgnoresOthers",
                "     ",
                {Char('x'), Char('1'), Char('e'), Char(' '), Char('-'), Char('E'), kEnter},
                "1e-E ",
                4,
                13,
                24,
                {.numericOnly = 1}},
        KeyCase{"NumericOnlyTakesTheSignsAndThePoint",
                "          ",
                {Char('+'), Char('.'), Char('9'), Char('a'), kEnter},
                "+.9       ",
                3,
                13,
                23,
                {.numericOnly = 1}},
        KeyCase{
            "UpperCaseWithoutTyping", "abc d ", {kEnter}, "ABC D ", 5, 13, 20, {.upperCase = 1}},
        KeyCase{"UpperCaseFoldsTyping",
                "     ",
                {Char('q'), Char('Q'), Char('1'), kEnter},
                "QQ1  ",
                3,
                13,
                23,
                {.upperCase = 1}},
        KeyCase{"UpperCaseOnlyWhenOne", "abc", {kEnter}, "abc", 3, 13, 20, {.upperCase = 2}},
        KeyCase{
            "AltRFoldsToo", "abc", {Char('x'), kAltR, kEnter}, "ABC", 3, 13, 21, {.upperCase = 1}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(EditLine, AnEmptyTextReturnsAtOnce) {
    HeadlessPc pc;
    pc.host.Key(kEnter);
    std::string text;
    // 77 and 55 must come back unchanged: for an empty text EditLine writes neither output, reads
    // no key and leaves screen and cursor shape alone.
    int16_t length = 77;
    int16_t key = 55;
    EditLine(pc.machine, text, length, key, 0, 0, kDone, kEdit, kRow, kColumn);
    EXPECT_EQ(length, 77);
    EXPECT_EQ(key, 55);
    EXPECT_FALSE(pc.host.ScriptDone());  // no key was read
    EXPECT_EQ(CellAt(pc.machine, kRow, kColumn), 0x0720);
    EXPECT_EQ(pc.machine.Bda().Read16(BiosDataArea::kCursorShape), 0x0607);
}

TEST(EditLine, TheFieldIsInTheEditAttributeWhileEditing) {
    WatchingHost host;
    Machine machine(MachineConfig{}, host);
    std::vector<uint8_t> attributes;  // of the first cell, at each wait
    host.onWait = [&](Machine& m) {
        const uint8_t attr = AttrAt(m, kRow, kColumn);
        // Only changes are recorded, so the list does not depend on how many waits an edit takes.
        if (attributes.empty() || attributes.back() != attr) attributes.push_back(attr);
    };
    std::string text = "ABC";
    host.Key(kCtrlA);
    RunEdit(machine, text);
    EXPECT_EQ(AttrAt(machine, kRow, kColumn), kDone);
    // A resume gives the cells its own edit attribute; Alt+C blanks them in
    // the one of the fresh start.
    host.Key(kAltC);
    host.Key(kCtrlA);
    // The resume shows 4Fh at its first wait. Alt+C then blanks the field in kEdit, which the
    // machine kept from the first call, and the wait for Ctrl+A sees that. The done attribute is
    // set only as a call returns, so it never appears at a wait.
    RunEdit(machine, text, {.key = 1, .editAttribute = 0x4F});
    EXPECT_EQ(attributes, (std::vector<uint8_t>{kEdit, 0x4F, kEdit}));
    EXPECT_EQ(RowText(machine, kRow, kColumn, 3), "   ");
    EXPECT_EQ(AttrAt(machine, kRow, kColumn + 2), kDone);
}

// Two Rights take the cursor from column 20 to 22 before Ctrl+A ends the first call. The resume
// goes on from there, so the x replaces the first L and the cursor ends on 23.
TEST(EditLine, ResumeKeepsTheFieldAndTheCursor) {
    HeadlessPc pc;
    std::string text = "HELLO";
    pc.host.Key(kRight);
    pc.host.Key(kRight);
    pc.host.Key(kCtrlA);
    EXPECT_EQ(RunEdit(pc, text).key, 1);

    // The screen is the edit buffer: a resume does not draw the text again.
    text = "ZZZZZ";
    // The new text has the same five characters in width, which is why the resume is accepted
    // although the contents differ.
    pc.host.Key(Char('x'));
    pc.host.Key(kEnter);
    const Edit edit = RunEdit(pc, text, {.key = 1});
    EXPECT_EQ(edit.key, 13);
    EXPECT_EQ(edit.text, "HExLO");
    EXPECT_EQ(CursorColumn(pc), 23);
}

TEST(EditLine, ResumeKeepsTheModesOfTheFreshStart) {
    HeadlessPc pc;
    std::string text = "     ";
    pc.host.Key(kInsert);
    pc.host.Key(Char('a'));
    pc.host.Key(kCtrlA);
    // This call leaves "A    " on the screen with insert mode on.
    RunEdit(pc, text, {.numericOnly = 0, .upperCase = 1});
    // Insert mode, upper case and the field's place carry over; the resume's
    // own upper-case and column arguments are not looked at.
    pc.host.Key(kHome);
    pc.host.Key(Char('b'));
    pc.host.Key(kEnter);
    // Home and b then give "BA   ". With insert mode lost the result would be "B    ", and with
    // upper case lost "bA   ".
    const Edit edit = RunEdit(pc, text, {.key = 1, .upperCase = 0, .column = 40});
    EXPECT_EQ(edit.text, "BA   ");
    EXPECT_EQ(RowText(pc.machine, kRow, kColumn, 5), "BA   ");
}

struct ColumnCase {
    int16_t column;
    int wantCursor;
};

class EditLineResumeAtColumn : public testing::TestWithParam<ColumnCase> {};

// With key 2 the column argument places the cursor and not the field, which stays at columns 20 to
// 24. Values outside are pulled to the nearer end: 5 gives 20, and 25 and 60 give 24. The first
// call leaves the cursor on 24 through End, so the cases for 20 and 22 prove that it moves.
TEST_P(EditLineResumeAtColumn, PutsTheCursorInsideTheField) {
    HeadlessPc pc;
    std::string text = "ABCDE";
    pc.host.Key(kEnd);
    pc.host.Key(kCtrlA);
    RunEdit(pc, text);
    pc.host.Key(kEnter);
    RunEdit(pc, text, {.key = 2, .column = GetParam().column});
    EXPECT_EQ(CursorColumn(pc), GetParam().wantCursor);
}

INSTANTIATE_TEST_SUITE_P(Columns, EditLineResumeAtColumn,
                         testing::Values(ColumnCase{20, 20}, ColumnCase{22, 22}, ColumnCase{5, 20},
                                         ColumnCase{60, 24}, ColumnCase{24, 24},
                                         ColumnCase{25, 24}));

// A new machine has no field to go back to, so either resume key is treated as a fresh start. The
// call's own column and upper-case arguments then count, as they would not for a true resume.
TEST(EditLine, AFirstCallWithAResumeKeyStartsAfresh) {
    for (int16_t key : {kEditResume, kEditResumeAtColumn}) {
        SCOPED_TRACE(key);
        HeadlessPc pc;
        std::string text = "abc";
        pc.host.Key(kRight);
        pc.host.Key(Char('x'));
        pc.host.Key(kEnter);
        const Edit edit = RunEdit(pc, text, {.key = key, .upperCase = 1, .column = 30});
        EXPECT_EQ(edit.text, "AXC");
        EXPECT_EQ(RowText(pc.machine, kRow, 30, 3), "AXC");
    }
}

TEST(EditLine, CallingAgainWithTheTypedCharacterStartsAfresh) {
    HeadlessPc pc;
    std::string text = "AB   ";
    pc.host.Key(kEnd);
    pc.host.Key(Char('x'));
    pc.host.Key(Char('y'));
    pc.host.Key(Char('z'));
    // The x, y and z fill columns 22 to 24 and the last one ends the call, leaving "ABxyz" in
    // text.
    Edit edit = RunEdit(pc, text);
    ASSERT_EQ(edit.key, 'z');
    // As a caller that loops until Enter: the field is drawn again from the
    // text, which now holds the new characters, with the cursor on its first
    // cell.
    pc.host.Key(Char('q'));
    pc.host.Key(kEnter);
    // The key passed in is the code of 'z', which is no resume request.
    edit = RunEdit(pc, text, {.key = edit.key});
    EXPECT_EQ(edit.text, "qBxyz");
    EXPECT_EQ(CursorColumn(pc), 21);
}

TEST(EditLine, AResumeWithAnotherTextStartsAfresh) {
    HeadlessPc pc;
    std::string text = "HELLO";
    pc.host.Key(kCtrlA);
    RunEdit(pc, text);
    // A different width cannot be the field on the screen.
    std::string longer = "LONGER TEXT";
    pc.host.Key(kEnd);
    pc.host.Key(kEnter);
    const Edit edit = RunEdit(pc, longer, {.key = 1});
    // The old field is 5 cells wide and the new text 11, so the text is drawn afresh. End on a
    // full field goes to its last cell, column 20 + 10 = 30.
    EXPECT_EQ(edit.text, "LONGER TEXT");
    EXPECT_EQ(edit.length, 11);
    EXPECT_EQ(CursorColumn(pc), 30);
}

TEST(EditLine, AResumeAfterAnEmptyTextStartsAfresh) {
    HeadlessPc pc;
    std::string text = "HELLO";
    pc.host.Key(kCtrlA);
    RunEdit(pc, text);
    std::string empty;
    int16_t length = 0;
    int16_t key = 0;
    // An empty text still makes the machine forget the field on the screen, although it draws
    // nothing itself.
    EditLine(pc.machine, empty, length, key, 0, 0, kDone, kEdit, kRow + 2, kColumn);
    // The field of the first call is gone: nothing is edited, no key read.
    key = 1;
    pc.host.Key(kEnter);
    EditLine(pc.machine, empty, length, key, 0, 0, kDone, kEdit, kRow + 2, kColumn);
    EXPECT_EQ(key, 1);
    EXPECT_FALSE(pc.host.ScriptDone());
}

struct ShapeCase {
    const char* name;
    DisplayAdapter adapter;
    // The high byte is the start line of the cursor and the low byte its end line. The shape the
    // caller left also picks the first mode: 0206h spans 4 from start to end and begins in insert
    // mode, 0306h spans 3 and begins in overwrite mode.
    uint16_t callerShape;
    std::vector<uint16_t> wantShapes;  // overwrite or insert first, then the other
};

class EditLineCursorShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(EditLineCursorShape, FollowsTheModeAndIsPutBack) {
    const ShapeCase& c = GetParam();
    WatchingHost host;
    Machine machine(MachineConfig{.adapter = c.adapter}, host);
    std::vector<uint16_t> shapes;  // the cursor shape at each wait, as the terminal shows it
    host.onWait = [&](Machine& m) {
        const uint16_t shape = m.Bda().Read16(BiosDataArea::kCursorShape);
        if (shapes.empty() || shapes.back() != shape) shapes.push_back(shape);
    };
    machine.Video().SetCursorShape(static_cast<uint8_t>(c.callerShape >> 8),
                                   static_cast<uint8_t>(c.callerShape));
    // Insert switches the mode once, so every case shows both shapes of its adapter: 0C0Dh and
    // 060Dh on the monochrome ones, 0607h and 0307h on the colour ones.
    host.Key(kInsert);
    host.Key(kEnter);
    std::string text = "ABC";
    int16_t length = 0;
    int16_t key = 0;
    EditLine(machine, text, length, key, 0, 0, kDone, kEdit, kRow, kColumn);
    EXPECT_EQ(shapes, c.wantShapes);
    // The caller's exact shape has to return, even one the editor never uses itself, such as 0206h
    // or the hidden 2607h.
    EXPECT_EQ(machine.Bda().Read16(BiosDataArea::kCursorShape), c.callerShape);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, EditLineCursorShape,
    testing::Values(
        ShapeCase{"MonochromeUnderline", DisplayAdapter::Mda, 0x0B0C, {0x0C0D, 0x060D}},
        ShapeCase{"HerculesTallBlock", DisplayAdapter::Hercules, 0x000D, {0x060D, 0x0C0D}},
        ShapeCase{"CgaUnderline", DisplayAdapter::Cga, 0x0607, {0x0607, 0x0307}},
        ShapeCase{"VgaTallBlock", DisplayAdapter::VgaColor, 0x0307, {0x0307, 0x0607}},
        ShapeCase{
            "VgaExactlyFourLinesIsInsert", DisplayAdapter::VgaColor, 0x0206, {0x0307, 0x0607}},
        ShapeCase{"VgaThreeLinesIsOverwrite", DisplayAdapter::VgaColor, 0x0306, {0x0607, 0x0307}},
        // A hidden cursor (start line bit 5) counts as not tall.
        ShapeCase{"VgaHidden", DisplayAdapter::VgaColor, 0x2607, {0x0607, 0x0307}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(EditLine, EditsOnTheActivePage) {
    HeadlessPc pc;
    pc.machine.Video().SetActivePage(2);
    std::string text = "abc";
    pc.host.Key(Char('x'));
    pc.host.Key(kEnter);
    RunEdit(pc, text);
    EXPECT_EQ(text, "xbc");
    EXPECT_EQ(RowText(pc.machine, kRow, kColumn, 3), "xbc");  // the displayed page
    // This column counts from 0, so the value 20 is column 21 on the screen, one past the x just
    // typed.
    EXPECT_EQ(pc.machine.Video().GetCursor(2).column, kColumn);
    pc.machine.Video().SetActivePage(0);
    // Page 0 must still be blank; an editor that wrote to a fixed page would have left its text
    // here.
    EXPECT_EQ(RowText(pc.machine, kRow, kColumn, 3), "   ");
}

}  // namespace
}  // namespace orvante
