#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/program_exit.h"
#include "screen/console.h"
#include "viewer/pager_keys.h"
#include "viewer/view_file.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"
#include "viewer_test_support.h"

namespace orvante::testing {
namespace {

using namespace keys;

Keystroke Typed(char c) {
    return {static_cast<uint8_t>(c), 0};
}
Keystroke Control(char letter) {
    return {static_cast<uint8_t>(letter & 0x1F), 0};
}
Keystroke Alt(uint8_t scan) {
    return {0, scan};
}
Keystroke Of(KeyName name) {
    return {static_cast<uint8_t>(name.character), name.scan};
}
std::vector<Keystroke> Times(int n, Keystroke key) {
    return std::vector<Keystroke>(static_cast<size_t>(n), key);
}
std::vector<Keystroke> Then(std::vector<Keystroke> a, const std::vector<Keystroke>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 100 lines, each 150 characters that differ from column to column, so that
// every movement, down or sideways, shows other cells.
std::string WideNumberedLines() {
    std::string text;
    for (int k = 1; k <= 100; ++k) {
        std::string line = "Line " + std::to_string(k) + ":";
        for (int c = 0; line.size() < 150; ++c)
            line += static_cast<char>('a' + (k + c) % 26);
        text += line + "\r\n";
    }
    return text;
}

// The program's window (76 x 18 at row 3, column 2) on a file, in a
// machine of its own for each run, with or without a pager start's keys.
class PagerKeysTest : public ::testing::Test {
protected:
    void SetUp() override { dir.Write("TEXT.TXT", WideNumberedLines()); }

    // The keys, then Escape; the window stays on the screen (mode 1).
    Cells ScreenAfter(const std::vector<Keystroke>& keys, bool pagerKeys = true) {
        Start(keys, pagerKeys);
        ViewFile(pc->machine, name, 76, 18, attr, 1, mode);
        return Cells::Of(pc->machine);
    }
    void Start(const std::vector<Keystroke>& keys, bool pagerKeys, bool escape = true) {
        pc = std::make_unique<SnapshotPc>();
        EXPECT_TRUE(pc->machine.Files().SetCurrentHostDirectory(dir.Path()));
        SetPagerKeys(pc->machine, pagerKeys);
        for (const Keystroke k : keys)
            pc->host.Key(k);
        if (escape) pc->host.Key(Escape);
        name = "TEXT.TXT";
        attr = 0x1E, mode = 1;
        Locate(pc->machine, 3, 2);
    }
    // The note over the bottom border, "[ ... ]", in the window's colours;
    // empty when the bar shows there.
    static std::string Note(const Cells& cells) {
        const std::string row = RowFrom(cells, 22);
        const size_t open = row.find('[');
        if (open == std::string::npos) return {};
        EXPECT_EQ(cells.At(22, static_cast<int>(open) + 1) >> 8, 0x1E);
        return row.substr(open, row.find(']', open) - open + 1);
    }

    TempFolder dir;
    std::unique_ptr<SnapshotPc> pc;
    std::string name;
    int16_t attr = 0x1E, mode = 1;
};

// End and Home first, so that the file is indexed and the vertical thumb
// moves; then a window in the middle, scrolled two columns right.
const std::vector<Keystroke> kMiddle = {End, Home, PgDn, PgDn, Right, Right};

TEST_F(PagerKeysTest, EachKeyShowsWhatTheKeyItStandsForShows) {
    const std::vector<Keystroke> kTopTwoRight = {Home, Right, Right};
    struct Alias {
        std::string keys;
        std::vector<Keystroke> pager, described;
    };
    const std::vector<Alias> aliases = {
        {"space", {Typed(' ')}, {PgDn}},
        {"f", {Typed('f')}, {PgDn}},
        {"z", {Typed('z')}, {PgDn}},
        {"Ctrl+F", {Control('F')}, {PgDn}},
        {"Ctrl+V", {Control('V')}, {PgDn}},
        {"b", {Typed('b')}, {PgUp}},
        {"w", {Typed('w')}, {PgUp}},
        {"Ctrl+B", {Control('B')}, {PgUp}},
        {"Alt+V", {Alt(0x2F)}, {PgUp}},
        {"j", {Typed('j')}, {Down}},
        {"e", {Typed('e')}, {Down}},
        {"Enter", {Enter}, {Down}},
        {"Ctrl+N", {Control('N')}, {Down}},
        {"Ctrl+E", {Control('E')}, {Down}},
        {"k", {Typed('k')}, {Up}},
        {"y", {Typed('y')}, {Up}},
        {"Ctrl+P", {Control('P')}, {Up}},
        {"Ctrl+Y", {Control('Y')}, {Up}},
        {"g", {Typed('g')}, {Home}},
        {"<", {Typed('<')}, {Home}},
        {"G", {Typed('G')}, {End}},
        {">", {Typed('>')}, {End}},
        // Half a window is 9 of the 18 rows, 38 of the 76 columns.
        {"d", {Typed('d')}, Times(9, Down)},
        {"Ctrl+D", {Control('D')}, Times(9, Down)},
        {"u", {Typed('u')}, Times(9, Up)},
        {"Ctrl+U", {Control('U')}, Times(9, Up)},
        {"ESC ) (Alt+0)", {Alt(0x81)}, Times(38, Right)},
        {"Alt+Right", {Alt(0x9D)}, Times(38, Right)},
        {"Alt+Left", Then(Times(40, Right), {Alt(0x9B)}), Then(Times(40, Right), Times(38, Left))},
        {"Alt+<", {Alt(0x33)}, {Home}},
        {"Alt+>", {Alt(0x34)}, {End}},
        {"ESC ( (Alt+9)", Then(Times(40, Right), {Alt(0x80)}),
         Then(Times(40, Right), Times(38, Left))},
        {"ESC ( at the left edge", {Alt(0x80)}, {CtrlLeft}},
        // Line NUMBER at the top, the last page at most; unlike Home it
        // keeps the left column.
        {"25g", {Typed('2'), Typed('5'), Typed('g')}, Then(kTopTwoRight, Times(24, Down))},
        {"25G", {Typed('2'), Typed('5'), Typed('G')}, Then(kTopTwoRight, Times(24, Down))},
        {"1g", {Typed('1'), Typed('g')}, kTopTwoRight},
        {"0g", {Typed('0'), Typed('g')}, kTopTwoRight},
        {"500g", {Typed('5'), Typed('0'), Typed('0'), Typed('g')}, {End}},
        {"83G, the last page's top", {Typed('8'), Typed('3'), Typed('G')}, {End}},
        {"50%", {Typed('5'), Typed('0'), Typed('%')}, Then(kTopTwoRight, Times(49, Down))},
        {"50p", {Typed('5'), Typed('0'), Typed('p')}, Then(kTopTwoRight, Times(49, Down))},
        {"100%", {Typed('1'), Typed('0'), Typed('0'), Typed('%')}, {End}},
        {"250p", {Typed('2'), Typed('5'), Typed('0'), Typed('p')}, {End}},
        // Escape cancels a number: g alone goes to the top.
        {"25 Escape g", {Typed('2'), Typed('5'), Escape, Typed('g')}, {Home}},
        // A number before a key that takes none is dropped.
        {"3j", {Typed('3'), Typed('j')}, {Down}},
        // A first key that ends no command is dropped; the next key counts.
        {"Z j", {Typed('Z'), Typed('j')}, {Down}},
        {": k", {Typed(':'), Typed('k')}, {Up}},
        // The described keys keep their meaning, also after a number.
        {"7 PgDn", {Typed('7'), PgDn}, {PgDn}},
    };
    const Cells middle = ScreenAfter(kMiddle);
    for (const Alias& a : aliases) {
        SCOPED_TRACE(a.keys);
        const Cells want = ScreenAfter(Then(kMiddle, a.described));
        ASSERT_NE(FirstDifference(want, middle), "") << "the described keys do not move";
        EXPECT_EQ(FirstDifference(ScreenAfter(Then(kMiddle, a.pager)), want), "");
        EXPECT_TRUE(pc->host.ScriptDone());
    }
}

TEST_F(PagerKeysTest, HalfAWindowDownStopsWithTheLastLineOnTheBottomRow) {
    // From the top line 80, half a window is as far as End goes.
    const std::vector<Keystroke> near = {End, Home, Typed('8'), Typed('0'), Typed('g')};
    EXPECT_EQ(FirstDifference(ScreenAfter(Then(near, {Typed('d')})), ScreenAfter({End})), "");
    EXPECT_EQ(FirstDifference(ScreenAfter({End, Typed('d')}), ScreenAfter({End})), "");
    EXPECT_EQ(FirstDifference(ScreenAfter({Typed('u')}), ScreenAfter({})), "");
}

TEST_F(PagerKeysTest, DrawAgainKeepsTheScreenAndShowsItAgainInFull) {
    const Cells middle = ScreenAfter(kMiddle);
    for (const Keystroke key : {Control('L'), Typed('r')}) {
        EXPECT_EQ(FirstDifference(ScreenAfter(Then(kMiddle, {key})), middle), "");
        EXPECT_EQ(pc->host.Repaints(), 1u);
    }
}

TEST_F(PagerKeysTest, FromABareStartEveryPagerKeyDoesNothing) {
    const Cells middle = ScreenAfter(kMiddle, false);
    for (const PagerKey& row : PagerKeys()) {
        SCOPED_TRACE(std::string(row.name));
        std::vector<Keystroke> keys = Then(kMiddle, {Typed('4'), Of(row.first)});
        if (!(row.second == kNoKey)) keys.push_back(Of(row.second));
        EXPECT_EQ(FirstDifference(ScreenAfter(keys, false), middle), "");
        EXPECT_TRUE(pc->host.ScriptDone());  // the Escape after them left the viewer
    }
}

TEST_F(PagerKeysTest, QuitKeysEndTheProgramAtOnceWithCodeZero) {
    for (const std::vector<Keystroke>& keys : std::vector<std::vector<Keystroke>>{
             {Typed('q')}, {Typed('Q')}, {Typed('Z'), Typed('Z')}, {Typed('5'), Typed('q')}}) {
        Start(Then({PgDn}, keys), true);
        try {
            ViewFile(pc->machine, name, 76, 18, attr, 1, mode);
            ADD_FAILURE() << "the viewer returned";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.code, 0);
        }
        // The Escape after the keys is never read.
        EXPECT_FALSE(pc->host.ScriptDone());
    }
}

TEST_F(PagerKeysTest, TypedDigitsShowInTheBottomBorderUntilTheCommandEnds) {
    const Cells start = ScreenAfter({});
    ScreenAfter({Typed('1'), Typed('2'), Escape, Typed('3'), Typed('4'), Typed('g')});
    const std::vector<Cells>& shots = pc->host.shots;
    ASSERT_EQ(shots.size(), 7u);  // each key, and the last Escape
    EXPECT_EQ(Note(shots[1]), "[ 1 ]");
    EXPECT_EQ(Note(shots[2]), "[ 12 ]");
    // Escape took the number and its note away, and left the window as it was.
    EXPECT_EQ(FirstDifference(shots[3], start), "");
    EXPECT_EQ(Note(shots[5]), "[ 34 ]");
    // g ended the command: line 34 on the top row, the bar whole again.
    EXPECT_EQ(RowFrom(shots[6], 4).substr(2, 8), "Line 34:");
    EXPECT_EQ(Note(shots[6]), "");
}

TEST_F(PagerKeysTest, HelpBoxListsTheKeysAndAnyKeyClosesIt) {
    const Cells before = ScreenAfter(kMiddle);
    ScreenAfter(Then(kMiddle, {Typed('h'), Typed('x')}));
    const Cells& help = pc->host.shots.at(kMiddle.size() + 1);  // as x was pressed
    std::string shown;
    for (int r = 1; r <= 25; ++r)
        shown += RowFrom(help, r) + "\n";
    for (const char* words : {" Keys ", "q Q ZZ", "quit at once", "space f z ^F ^V", "Ng NG",
                              "line N at the top", "h H", "Press any key"}) {
        EXPECT_NE(shown.find(words), std::string::npos) << words << " in\n" << shown;
    }
    // Every command's line, whole.
    for (const std::string& line : PagerHelpLines()) {
        std::string words = line;
        words.erase(words.find_last_not_of(' ') + 1);
        EXPECT_NE(shown.find(words), std::string::npos) << words << " in\n" << shown;
    }
    // The key that closed it is taken, and the screen under it is back.
    EXPECT_EQ(FirstDifference(Cells::Of(pc->machine), before), "");
}

TEST_F(PagerKeysTest, NoteOfTheFileListStaysAMomentThenTheBarComesBack) {
    const Cells start = ScreenAfter({});
    Start({}, true, false);
    pc->host.KeyAt(100'000, Typed(':'));
    pc->host.KeyAt(200'000, Typed('n'));
    pc->host.KeyAt(700'000, Typed('x'));    // a key that does nothing
    pc->host.KeyAt(3'000'000, Typed('x'));  // more than two seconds after :n
    pc->host.KeyAt(4'000'000, Typed(':'));
    pc->host.KeyAt(4'100'000, Typed('p'));
    pc->host.KeyAt(4'600'000, Escape);
    ViewFile(pc->machine, name, 76, 18, attr, 1, mode);
    const std::vector<Cells>& shots = pc->host.shots;
    ASSERT_EQ(shots.size(), 7u);
    EXPECT_EQ(Note(shots[1]), "[ : ]");
    EXPECT_EQ(Note(shots[2]), "[ No next file ]");
    EXPECT_EQ(FirstDifference(shots[3], start), "");
    EXPECT_EQ(Note(shots[6]), "[ No previous file ]");
    EXPECT_EQ(Viewer(pc->machine).Pager.Step, FileStep::None);
}

TEST(PagerTitle, ANameTooLongForTheTitleIsShortenedFromTheLeftBesideTheLabel) {
    const std::string deep =
        "C:\\USR\\SHARE\\DOC\\PACKAGES\\EXAMPLES\\SETTINGS\\CONFIGS\\OLDER\\OLD\\MORE\\LIT.CFG";
    ASSERT_GE(deep.size() + 6, 78u);  // the described border leaves it out
    const std::string left = ComposeTopBorder(deep, 76);
    EXPECT_EQ(left.find("[ "), std::string::npos);

    const std::string shortened = ComposeTopBorder(deep, 76, LongName::Shortened);
    ASSERT_EQ(shortened.size(), 78u);
    EXPECT_EQ(shortened.substr(2, 11), "[F3-Search]");
    // Cut at a folder, the rest whole, beside the label and not under it.
    const size_t title = shortened.find("[ ...\\");
    ASSERT_NE(title, std::string::npos) << shortened;
    EXPECT_GE(title, 13u);
    EXPECT_NE(shortened.find("\\OLDER\\OLD\\MORE\\LIT.CFG ]"), std::string::npos) << shortened;
    EXPECT_EQ(shortened.substr(title, 15), "[ ...\\SETTINGS\\");

    // A name that fits is shown as described; on a wider window a longer one.
    for (const std::string& name : {std::string("C:\\NOTES.TXT"), std::string(60, 'X')}) {
        EXPECT_EQ(ComposeTopBorder(name, 76, LongName::Shortened), ComposeTopBorder(name, 76));
    }
    EXPECT_EQ(ComposeTopBorder(deep, 116, LongName::Shortened), ComposeTopBorder(deep, 116));
}

TEST_F(PagerKeysTest, APagerStartsWindowNamesALongNameShortened) {
    // 80 characters: the described title leaves it out. (No such file: the
    // frame stays on the screen all the same.)
    std::string path = "C:";
    for (int k = 1; k <= 8; ++k)
        path += "\\FOLDERS" + std::to_string(k);
    path += "\\DEEP.TXT";
    for (const bool pagerKeys : {false, true}) {
        Start({}, pagerKeys);
        name = path;
        ViewFile(pc->machine, name, 76, 18, attr, 1, mode);
        const std::string top = RowFrom(Cells::Of(pc->machine), 3);
        EXPECT_EQ(top.find("[ ...\\") != std::string::npos, pagerKeys) << top;
        EXPECT_EQ(top.find("\\FOLDERS8\\DEEP.TXT ]") != std::string::npos, pagerKeys) << top;
    }
}

}  // namespace
}  // namespace orvante::testing
