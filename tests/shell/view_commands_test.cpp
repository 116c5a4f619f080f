#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "../viewer/viewer_test_support.h"
#include "dosfile/directory_queries.h"
#include "dosfile/toolkit_error.h"
#include "screen/console.h"
#include "shell/commands.h"
#include "shell/file_not_found.h"
#include "shell/shell_state.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace orvante::testing {
namespace {

std::string Repeat(int n, uint8_t c) {
    return std::string(static_cast<size_t>(n), static_cast<char>(c));
}

// The file-not-found screen over a background of the given attribute, as
// the dialog pieces draw it.
Cells NotFoundScreen(uint8_t background, const std::string& title,
                     const std::vector<std::string>& lines) {
    Cells want(static_cast<uint16_t>(background << 8 | ' '));
    // The key button and its shadow.
    want.Text(21, 27, " Press Any Key To Continue ", 0x4B);
    want.Text(22, 28, Repeat(27, 223), 0x10);
    want.Put(21, 54, 220, 0x10);
    // The stars, red on black; the box covers those under it.
    const int stars[][2] = {{4, 7},   {4, 20},  {4, 33},  {4, 46},  {4, 59},  {4, 72},
                            {9, 13},  {9, 66},  {14, 7},  {14, 20}, {14, 59}, {14, 72},
                            {19, 13}, {19, 26}, {19, 39}, {19, 52}, {19, 65}};
    for (const auto& s : stars)
        want.Put(s[0], s[1], 15, 0x04);
    // The box: rows 6 to 16, columns 23 to 62, red frame on cyan.
    want.Fill(6, 23, 16, 62, ' ', 0x30);
    want.Fill(7, 24, 15, 61, ' ', 0x34);  // the sides' blanks are in the frame's colours
    want.Text(6, 23, "\xC9" + Repeat(38, 205) + "\xBB", 0x34);
    for (int r = 7; r <= 15; ++r)
        want.Put(r, 23, 186, 0x34), want.Put(r, 62, 186, 0x34);
    want.Text(16, 23, "\xC8" + Repeat(38, 205) + "\xBC", 0x34);
    want.Text(17, 24, Repeat(40, 176), 0x00);
    for (int r = 7; r <= 16; ++r)
        want.Put(r, 63, 176, 0x00);
    want.Text(8, 24, Repeat(38, 205), 0x34);
    want.Text(7, 24, title, 0x30);
    want.Text(15, 24, Repeat(38, 205), 0x34);
    for (size_t i = 0; i < lines.size(); ++i)
        want.Text(9 + static_cast<int>(i), 24, lines[i], 0x30);
    return want;
}

const std::vector<std::string> kNotFoundLines = {
    " You Have Entered A File Name That",    " Is Not On The Default Drive.",
    " You Can Copy The File On To The Same", " Drive As The Viewer, Or Add A Drive",
    " Letter And Path To The File Name.",
};
const std::string kNotFoundTitle = "       Opening File Error #30 ";

// The viewing screen: the shade backdrop, the title bar and the window.
Cells ViewingScreen(uint8_t row25, uint8_t barAttr, const std::string& title,
                    const WindowPicture& window) {
    Cells want(0x07B0);
    want.Fill(24, 1, 24, 80, ' ', 0x07);
    want.Fill(25, 1, 25, 80, ' ', row25);
    want.Fill(1, 1, 1, 80, ' ', barAttr);
    want.Text(1, 4, title, barAttr);
    window.DrawOn(want);
    return want;
}

class ViewCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pc.machine.Files().SetCurrentHostDirectory(dir.Path()));
        // The menu screen leaves blue on cyan in effect.
        SetColor(pc.machine, 1, 3);
    }
    Machine& M() { return pc.machine; }
    // Keys a second apart, so that each meets the program waiting with the
    // keyboard empty and the screen as the key before left it.
    void Keys(std::initializer_list<Keystroke> keys) {
        for (const Keystroke k : keys)
            pc.host.KeyAt(next_ += 1'000'000, k);
    }
    void Select(const std::string& name) {
        Shell(M()).CurrentPath = M().Files().DosPathOf(dir.Path()) + "\\";
        Shell(M()).CurrentFileName = Padded(name, 12);
    }
    // The command waited once, on this screen.
    void ExpectTheOneScreen(const Cells& want) {
        ASSERT_EQ(pc.host.shots.size(), 1u);
        EXPECT_EQ(FirstDifference(pc.host.shots[0], want), "");
    }

    SnapshotPc pc;
    TempFolder dir;

private:
    uint64_t next_ = 0;
};

TEST_F(ViewCommands, ViewBeforeAnySelectionShowsFileNotFoundOnTheMenusCyan) {
    Keys({keys::F1});  // any key, an extended one too, ends it
    ViewSelectedFile(M());
    ExpectTheOneScreen(NotFoundScreen(0x31, kNotFoundTitle, kNotFoundLines));
    // It leaves black on cyan: the next one is cyan again.
    Keys({keys::LetterA});
    ShowFileNotFound(M());
    ASSERT_EQ(pc.host.shots.size(), 2u);
    EXPECT_EQ(
        FirstDifference(pc.host.shots[1], NotFoundScreen(0x30, kNotFoundTitle, kNotFoundLines)),
        "");
}

TEST_F(ViewCommands, ManualAbsentShowsFileNotFound) {
    Keys({keys::Enter});
    ShowManual(M());
    ExpectTheOneScreen(NotFoundScreen(0x31, kNotFoundTitle, kNotFoundLines));
}

TEST_F(ViewCommands, ManualShownUnderTheYellowOnBlueBar) {
    dir.Write("ORVA4.DOC", "ORVANTE manual\r\n\r\nFirst chapter\r\n");
    Keys({keys::Escape});
    ShowManual(M());
    ASSERT_EQ(pc.host.shots.size(), 1u);
    WindowPicture window;
    window.topBorder =
        "\xC9\xCD[F3-Search]" + Repeat(18, 205) + "[ ORVA4.DOC ]" + Repeat(33, 205) + "\xBB";
    window.lines = {"ORVANTE manual", "", "First chapter"};
    EXPECT_EQ(
        FirstDifference(
            pc.host.shots[0],
            ViewingScreen(0x31, 0x1E, "{Esc = Exit}             ORVANTE(c) USERS MANUAL", window)),
        "");
    // Escape put back the backdrop under the frame; light cyan on black follows.
    EXPECT_EQ(CharAt(M(), 10, 40), 176);
    EXPECT_EQ(AttrAt(M(), 10, 40), 0x07);
    ClearScreen(M());
    EXPECT_EQ(AttrAt(M(), 1, 1), 0x0B);
}

// The manual where the program was installed, for a current directory
// without one; the current directory's own copy first.
TEST_F(ViewCommands, ManualFromWhereTheProgramIsInstalled) {
    TempFolder installed;
    installed.Write("ORVA4.DOC", "the installed manual\r\n");
    const std::string installedDos = M().Files().DosPathOf(installed.Path("ORVA4.DOC"));
    // The frame shows the name in upper case.
    std::string installedTitle = installedDos;
    for (char& ch : installedTitle)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    Shell(M()).ManualElsewhere = {M().Files().DosPathOf(installed.Path("gone/ORVA4.DOC")),
                                  installedDos};

    struct Case {
        const char* what;
        const char* here;  // the current directory's ORVA4.DOC, if any
        std::string title;
        std::string firstLine;
    };
    const Case cases[] = {
        {"none here", nullptr, installedTitle, "the installed manual"},
        {"one here", "the manual here\r\n", "ORVA4.DOC", "the manual here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.here) dir.Write("ORVA4.DOC", c.here);
        pc.host.shots.clear();
        Keys({keys::Escape});
        ShowManual(M());
        ASSERT_EQ(pc.host.shots.size(), 1u);
        const Cells& shown = pc.host.shots[0];
        EXPECT_EQ(RowFrom(shown, 1).substr(3, 48),
                  "{Esc = Exit}             ORVANTE(c) USERS MANUAL");
        EXPECT_EQ(RowFrom(shown, 3).substr(1, 78), ComposeTopBorder(c.title, 76));
        EXPECT_EQ(RowFrom(shown, 4).substr(2, c.firstLine.size()), c.firstLine);
    }
}

TEST_F(ViewCommands, ManualNowhereShowsFileNotFound) {
    Shell(M()).ManualElsewhere = {M().Files().DosPathOf(dir.Path("gone/ORVA4.DOC"))};
    Keys({keys::Enter});
    ShowManual(M());
    ExpectTheOneScreen(NotFoundScreen(0x31, kNotFoundTitle, kNotFoundLines));
}

TEST_F(ViewCommands, SelectedFileShownUnderTheYellowOnRedBar) {
    std::string text;
    for (int k = 1; k <= 30; ++k)
        text += "Row " + std::to_string(k) + "\n";
    dir.Write("notes.txt", text);
    Select("NOTES.TXT");
    SetColor(M(), 3, 1);  // as the file selection leaves it
    Keys({keys::PgDn});
    Keys({keys::Escape});
    ViewSelectedFile(M());
    ASSERT_EQ(pc.host.shots.size(), 2u);
    WindowPicture window;
    // The title is the full name, upper-cased (the border's layout has its own test).
    std::string fullName = Shell(M()).CurrentPath + "NOTES.TXT";
    for (char& c : fullName)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    window.topBorder = ComposeTopBorder(fullName, 76);
    for (int k = 13; k <= 30; ++k)
        window.lines.push_back("Row " + std::to_string(k));
    window.hThumb = 74 / 6;  // the longest line, "Row 10", is 6 long
    window.vThumb = (13 * 16) / 31;
    EXPECT_EQ(
        FirstDifference(
            pc.host.shots[1],
            ViewingScreen(0x13, 0x4E, "{Esc = Exit}            ORVANTE(c) VIEWING SCREEN", window)),
        "");
    EXPECT_EQ(Shell(M()).CurrentFileName, "NOTES.TXT   ");  // never changed by the viewer
}

TEST_F(ViewCommands, LowStringSpaceIsReportedAndTheFileClosed) {
    dir.Write("BIG.TXT", "some text\r\n");
    Select("BIG.TXT");
    SetStringPoolSize(M(), 1000);
    Keys({keys::Enter});
    ViewSelectedFile(M());
    ExpectTheOneScreen(
        NotFoundScreen(0x4E, "       Viewing File Error #14 ",
                       {" The File Could Not Be Shown:", "", " Out of string space."}));
    EXPECT_EQ(Viewer(M()).Handle, -1);
    ClearScreen(M());
    EXPECT_EQ(AttrAt(M(), 1, 1), 0x0B);
}

// A name that matches a file but opens none (a wildcard typed as part of
// the path) passes the existence check; the open then fails and the box
// says why in words under the code.
TEST_F(ViewCommands, FileThatCannotBeOpenedIsReportedWithTheReason) {
    dir.Write("NOTES.TXT", "some text\r\n");
    Select("NOTE*.TXT");
    Keys({keys::Enter});
    ViewSelectedFile(M());
    ExpectTheOneScreen(NotFoundScreen(0x4E, "       Viewing File Error #53 ",
                                      {" The File Could Not Be Shown:", "", " File not found."}));
}

}  // namespace
}  // namespace orvante::testing

namespace orvante::testing {
namespace {

// The program's own manual, as it ships at the root of the source tree.
std::string ManualBytes() {
    const char* root = std::getenv("ORVANTE_SOURCE_DIR");
    if (root == nullptr) return {};
    std::ifstream in(std::string(root) + "/ORVA4.DOC", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Manual, IsPlainTextWithDosLineEndsThatFitsTheWindow) {
    const std::string manual = ManualBytes();
    ASSERT_FALSE(manual.empty()) << "ORVA4.DOC not found";
    int lines = 0;
    size_t start = 0;
    for (size_t end; (end = manual.find('\n', start)) != std::string::npos; start = end + 1) {
        ASSERT_GT(end, start);
        EXPECT_EQ(manual[end - 1], '\r') << "line " << lines + 1;
        EXPECT_LE(end - 1 - start, 76u) << "line " << lines + 1;
        ++lines;
    }
    EXPECT_EQ(start, manual.size());  // the last line ends too
    EXPECT_GE(lines, 200);
    for (const unsigned char c : manual) {
        EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 32 && c < 127)) << int{c};
    }
}

TEST(Manual, PagesThroughToItsLastLine) {
    SnapshotPc pc;
    TempFolder dir;
    dir.Write("ORVA4.DOC", ManualBytes());
    ASSERT_TRUE(pc.machine.Files().SetCurrentHostDirectory(dir.Path()));
    pc.host.KeyAt(1'000'000, keys::PgDn);
    pc.host.KeyAt(2'000'000, keys::End);
    pc.host.KeyAt(3'000'000, keys::Escape);
    ShowManual(pc.machine);
    ASSERT_EQ(pc.host.shots.size(), 3u);
    EXPECT_NE(RowFrom(pc.host.shots[0], 4).find("ORVANTE(c) USERS MANUAL"), std::string::npos);
    EXPECT_NE(RowFrom(pc.host.shots[2], 20).find("End of the ORVANTE manual"), std::string::npos);
}

}  // namespace
}  // namespace orvante::testing
