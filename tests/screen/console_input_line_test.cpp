/*
 * Checks the line editor InputLine by queuing a script of keys on the host and then letting the
 * call run until Enter or a break ends it. The results are read from the returned line, the bell
 * count, the screen and the cursor fields of the BIOS data area. The whole script has to be queued
 * before the call, because InputLine comes back only when the line is done. Screen rows and
 * columns count from 1 here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_test_support.h"
#include "platform/scan_codes.h"

namespace orvante {
namespace {

using console_test::CursorHidden;
using console_test::ExitCodeOf;
using console_test::RowContaining;

// Keys by name, as BIOS function 00h gives them.
constexpr Keystroke kEnter{13, scan::kEnter}, kBackspace{8, scan::kBackspace}, kTab{9, scan::kTab},
    kEsc{27, scan::kEscape};
// Keys without a character have code 0 and are told apart by the scan code alone.
constexpr Keystroke kLeft{0, scan::kLeft}, kRight{0, scan::kRight}, kHome{0, scan::kHome},
    kEnd{0, scan::kEnd}, kIns{0, scan::kInsert}, kDel{0, scan::kDelete}, kUp{0, scan::kUp},
    kDown{0, scan::kDown}, kF1{0, scan::kF1}, kF12{0, scan::kF12}, kCtrlLeft{0, scan::kCtrlLeft},
    kCtrlRight{0, scan::kCtrlRight}, kCtrlEnd{0, scan::kCtrlEnd}, kAltX{0, scan::kAltX};
// `letter` must be a capital: the control code is its place in the alphabet, so 'B' gives 2 and
// 'C' gives 3.
constexpr Keystroke Ctrl(char letter, uint8_t scan) {
    return {static_cast<uint8_t>(letter - 'A' + 1), scan};
}
const Keystroke kCtrlB = Ctrl('B', 48), kCtrlF = Ctrl('F', 33), kCtrlK = Ctrl('K', 37),
                kCtrlN = Ctrl('N', 49), kCtrlE = Ctrl('E', 18), kCtrlU = Ctrl('U', 22),
                kCtrlR = Ctrl('R', 19), kCtrlJ = Ctrl('J', 36), kCtrlG = Ctrl('G', 34),
                kCtrlL = Ctrl('L', 38), kCtrlA = Ctrl('A', 30), kCtrlC = Ctrl('C', 46),
                kCtrlT = Ctrl('T', 20);

// One step of a script: a typed text or one key.
struct Step {
    Step(const char* typed) : text(typed) {}   // NOLINT: a script reads as text and keys
    Step(Keystroke pressed) : key(pressed) {}  // NOLINT
    std::string text;
    std::optional<Keystroke> key;
};

// Only queues the keys; nothing is read until the program asks. Typed characters all carry the
// same scan code, 0x10, so these scripts rely on the character code alone.
void Play(HeadlessHost& host, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        if (step.key) {
            host.Key(*step.key);
        } else {
            for (char c : step.text)
                host.Key(static_cast<uint8_t>(c), 0x10);
        }
    }
}

// `bells` is the exact number expected, so the rows that leave it out also demand silence.
struct EditCase {
    const char* name;
    std::vector<Step> keys;  // Enter follows
    std::string expect;
    uint64_t bells = 0;
};

TEST(InputLine, EditingKeys) {
    // Typing overwrites unless insert mode is on. In "a movement ends insert mode", X goes in
    // before "abc", Right steps over the a, and Y then replaces the b, giving "XaYc". In "words
    // are letters and digits" the hyphen parts two words, so two steps left from the end stop at
    // the c and then at the b, which X replaces. A tab pads with blanks to the next multiple of 8,
    // and from 8 itself it goes on to 16.
    const std::vector<EditCase> cases = {
        {"typing", {"abc"}, "abc"},
        {"backspace", {"abc", kBackspace}, "ab"},
        {"backspace inside", {"abc", kLeft, kLeft, kBackspace}, "bc"},
        {"backspace at the start deletes under the cursor", {"abc", kHome, kBackspace}, "bc"},
        {"del", {"abc", kHome, kDel}, "bc"},
        {"del at the end", {"abc", kDel}, "abc"},
        {"overwriting", {"abc", kHome, "X"}, "Xbc"},
        {"insert mode", {"abc", kHome, kIns, "XY"}, "XYabc"},
        {"ctrl+r toggles insert", {"abc", kHome, kCtrlR, "X", kCtrlR, "Y"}, "XYbc"},
        {"a movement ends insert mode", {"abc", kHome, kIns, "X", kRight, "Y"}, "XaYc"},
        {"backspace keeps insert mode", {"abc", kHome, kIns, "X", kBackspace, "Y"}, "Yabc"},
        {"del keeps insert mode", {"abc", kHome, kIns, kDel, "X"}, "Xbc"},
        {"right at the end appends a blank", {"ab", kRight, kRight, "c"}, "ab  c"},
        {"left at the start stays", {"ab", kHome, kLeft, "X"}, "Xb"},
        {"ctrl+left", {"one two", kCtrlLeft, "X"}, "one Xwo"},
        {"ctrl+b", {"one two", kCtrlB, kCtrlB, "X"}, "Xne two"},
        {"ctrl+right", {"one two", kHome, kCtrlRight, "X"}, "one Xwo"},
        {"ctrl+f to the end", {"one two", kHome, kCtrlF, kCtrlF, "!"}, "one two!"},
        {"words are letters and digits", {"a-b1 c", kCtrlLeft, kCtrlLeft, "X"}, "a-X1 c"},
        {"home and end", {"abc", kHome, "X", kEnd, "d"}, "Xbcd"},
        {"ctrl+k and ctrl+n", {"abc", kCtrlK, "X", kCtrlN, "d"}, "Xbcd"},
        {"ctrl+end erases to the end", {"abcdef", kLeft, kLeft, kLeft, kCtrlEnd}, "abc"},
        {"ctrl+e", {"abcdef", kHome, kRight, kCtrlE, "Z"}, "aZ"},
        {"esc erases the line", {"abc", kEsc, "d"}, "d"},
        {"ctrl+u", {"abc", kLeft, kCtrlU, "d"}, "d"},
        {"tab to the next multiple of 8", {"ab", kTab, "c"}, "ab      c"},
        {"tab from 8", {"abcdefgh", kTab, "i"}, "abcdefgh        i"},
        {"ctrl+a and friends are typed", {kCtrlA, "x"}, "\x01x"},
        {"ctrl+j is ignored", {"a", kCtrlJ, "b"}, "ab"},
        {"function keys are ignored", {"a", kF1, kF12, "b"}, "ab"},
        {"up, down and other extended keys ring", {"a", kUp, kDown, kAltX, "b"}, "ab", 3},
        {"ctrl+g and ctrl+l ring", {"a", kCtrlG, kCtrlL}, "a", 2},
        {"unlisted control keys ring", {"a", kCtrlT}, "a", 1},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessPc pc;
        Play(pc.host, c.keys);
        pc.host.Key(kEnter);
        // Text from before the call must be neither the start of the new line nor left in it.
        std::string line = "old";
        InputLine(pc.machine, line);
        EXPECT_EQ(line, c.expect);
        EXPECT_EQ(pc.host.Beeps(), c.bells);
        // Every key was used, so nothing before the Enter ended the line early.
        EXPECT_TRUE(pc.host.ScriptDone());
    }
}

TEST(InputLine, RefusesThe256thCharacterWithTheBell) {
    for (bool insert : {false, true}) {
        HeadlessPc pc;
        // The pointer from c_str() is good only until the end of this statement, which is enough
        // because Step copies the text.
        Play(pc.host, {std::string(255, 'x').c_str()});
        // Without this the cursor is at the end and the y would be appended. With it the y would
        // push in at the front; both would make 256 characters.
        if (insert) Play(pc.host, {kHome, kIns});
        // Right at the end of a line appends a blank, which a full line has to refuse just like
        // the y.
        Play(pc.host, {"y", kEnd, kRight, kEnter});
        std::string line;
        InputLine(pc.machine, line);
        EXPECT_EQ(line.size(), 255u) << insert;
        EXPECT_EQ(line.find('y'), std::string::npos) << insert;
        EXPECT_EQ(pc.host.Beeps(), 2u) << insert;  // the y and the Right at the end
    }
}

TEST(InputLine, EchoesAtTheCursorInTheCurrentColoursAndEndsTheLine) {
    HeadlessPc pc;
    console_test::FillScreen(pc.machine, 'o', 0x07);
    // Yellow on blue, 14 + 1 x 16, is the attribute 0x1E expected below.
    SetColor(pc.machine, 14, 1);
    Locate(pc.machine, 5, 10);
    Play(pc.host, {"abc", kHome, kDel, kEnter});
    std::string line;
    InputLine(pc.machine, line);
    EXPECT_EQ(line, "bc");
    // Deleting the a moves "bc" left and must blank the cell where the c stood. The o on either
    // side shows that nothing beyond the line's own cells was touched.
    EXPECT_EQ(RowText(pc.machine, 5, 9, 5), "obc o");
    // Column 12 is the blanked cell, so it too takes the current colours and not those the screen
    // had before.
    for (int column = 10; column <= 12; ++column)
        EXPECT_EQ(AttrAt(pc.machine, 5, column), 0x1E);
    EXPECT_EQ(CursorRow(pc.machine), 6);
    EXPECT_EQ(CursorColumn(pc.machine), 1);
}

TEST(InputLine, ALongLineRunsOnToTheNextRowAndScrollsAtTheBottom) {
    HeadlessPc pc;
    console_test::MarkRow(pc.machine, 1, 'A');
    console_test::MarkRow(pc.machine, 2, 'K');
    console_test::MarkRow(pc.machine, 3, 'a');
    // From column 70 there is room for 11 characters, so "0123456789a" stays in the first row and
    // the other 9 run on.
    Locate(pc.machine, 24, 70);
    Play(pc.host, {"0123456789abcdefghij", kEnter});
    std::string line;
    InputLine(pc.machine, line);
    EXPECT_EQ(line, "0123456789abcdefghij");
    // One scroll to make room for the second row, one for the line end.
    EXPECT_EQ(RowText(pc.machine, 1), console_test::MarkedRow('a'));
    // Typed in row 24 and moved up by both scrolls, so it ends in row 22 with its continuation in
    // row 23.
    EXPECT_EQ(RowText(pc.machine, 22, 70, 11), "0123456789a");
    EXPECT_EQ(RowText(pc.machine, 23, 1, 10), "bcdefghij ");
    EXPECT_EQ(CursorRow(pc.machine), 24);
}

TEST(InputLine, EightyCharactersFromColumnOneLeaveNoEmptyRow) {
    HeadlessPc pc;
    // Eighty characters from column 1 fill row 3 exactly. Enter must then leave the cursor at the
    // start of row 4, without ending the row a second time and landing in row 5.
    Locate(pc.machine, 3, 1);
    Play(pc.host, {std::string(80, 'k').c_str(), kEnter});
    std::string line;
    InputLine(pc.machine, line);
    EXPECT_EQ(CursorRow(pc.machine), 4);
    EXPECT_EQ(CursorColumn(pc.machine), 1);
    EXPECT_EQ(RowText(pc.machine, 4), std::string(80, ' '));
}

// Notes the BIOS cursor each time the program waits.
class CursorWatchingHost : public HeadlessHost {
public:
    // Looks before handing over to the real wait, so it records the cursor the user would see
    // while no key has come yet.
    void Idle(Machine& machine, uint64_t untilMicros) override {
        // Row in the high byte, column in the low, both from 0; adding 1 gives the console's
        // counting. 0x0713 is row 8, column 20.
        const uint16_t position = machine.Bda().Read16(BiosDataArea::kCursorPositions);
        seen.push_back({machine.Bda().Read16(BiosDataArea::kCursorShape), (position >> 8) + 1,
                        (position & 0xFF) + 1});
        HeadlessHost::Idle(machine, untilMicros);
    }
    struct Seen {
        uint16_t shape;
        int row, column;
    };
    std::vector<Seen> seen;
};

TEST(InputLine, ShowsAnUnderlineOrInInsertModeAHalfBlockAtTheCursorWhileWaiting) {
    // Declared before the machine, which is given a reference to it, so that it is also destroyed
    // after the machine.
    CursorWatchingHost host;
    Machine pc(MachineConfig{}, host);
    Locate(pc, 8, 20);
    for (Keystroke key :
         {Keystroke{'a', scan::kLetterA}, kIns, Keystroke{'b', 48}, kLeft, kEnter}) {
        host.Key(key);
    }
    std::string line;
    InputLine(pc, line);
    EXPECT_EQ(line, "ab");
    // Each key arrives at one wait: seen[k] is the cursor before key k.
    ASSERT_EQ(host.seen.size(), 5u);
    auto before = [&](size_t key) { return host.seen[key]; };
    EXPECT_EQ(before(0).shape, 0x0607);
    EXPECT_EQ(before(0).row, 8);
    EXPECT_EQ(before(0).column, 20);
    EXPECT_EQ(before(1).shape, 0x0607);
    EXPECT_EQ(before(1).column, 21);
    EXPECT_EQ(before(2).shape, 0x0407);  // insert mode
    // Typing the b leaves insert mode on, and the cursor stands after both letters, in column 22.
    EXPECT_EQ(before(3).shape, 0x0407);
    EXPECT_EQ(before(3).column, 22);
    EXPECT_EQ(before(4).shape, 0x0607);  // Left ended insert mode
    EXPECT_EQ(before(4).column, 21);
    // The cursor is shown only while the line is read; it is hidden again once InputLine returns.
    EXPECT_TRUE(CursorHidden(pc));
}

TEST(InputLine, CtrlCAndCtrlBreakEndTheProgramWithBreak) {
    // Ctrl+C arrives as code 3. The key with neither character nor scan code stands for
    // Ctrl+Break.
    for (Keystroke stop : {kCtrlC, Keystroke{0, 0}}) {
        HeadlessPc pc;
        Locate(pc.machine, 10, 5);
        Play(pc.host, {"abc", stop});
        // Queued ahead as well: the closing prompt waits for a key inside the same call, and the
        // script would otherwise have none left for it.
        console_test::AnswerClosingPrompt(pc.host);
        std::string line = "kept";
        const auto code = ExitCodeOf([&] { InputLine(pc.machine, line); });
        EXPECT_EQ(code, 0);
        // A break leaves the caller's string as it was; the "abc" typed so far is seen on the
        // screen and nowhere else.
        EXPECT_EQ(line, "kept");
        EXPECT_EQ(RowText(pc.machine, 10, 5, 10), "abc*Break*");
        EXPECT_EQ(RowText(pc.machine, 11, 1, 31), "Hit any key to return to system");
        // Rows count from 1, so 0 means that no row has the text.
        EXPECT_EQ(RowContaining(pc.machine, " in module "), 0);
        // The program ends with the normal underline cursor showing, not with the hidden one that
        // a finished line leaves.
        EXPECT_EQ(console_test::CursorShape(pc.machine), 0x0607);
        EXPECT_TRUE(pc.host.ScriptDone());
    }
}

}  // namespace
}  // namespace orvante
