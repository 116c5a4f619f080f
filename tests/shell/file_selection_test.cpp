#include "shell/file_selection.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../dosfile/numbered_files.h"
#include "../dosfile/temp_tree.h"
#include "../platform/deep_folder.h"
#include "expected_screen.h"
#include "headless/screen_picture.h"
#include "looking_host.h"
#include "platform/dos_file_system.h"
#include "screen/console.h"
#include "shell/commands.h"
#include "shell/shell_state.h"
#include "shell_keys.h"

namespace orvante {
namespace {

using namespace shell_test::keys;
using shell_test::ExpectedScreen;
using shell_test::ListName;
using shell_test::LookingHost;

class FileSelection : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"README", "BETA.DOC", "ALPHA.TXT"})
            tree.Write(name, std::string("text of ") + name + "\r\n");
        tree.MakeDirectory("EMPTY");
        tree.MakeDirectory("SUB");  // directories are never listed
        ASSERT_TRUE(pc.Files().SetCurrentHostDirectory(tree.Path()));
        // The dialog comes over the menu screen; blue on cyan is in effect.
        SetColor(pc, 1, 3);
        ClearScreen(pc);
    }
    // The offer: C:, the current directory with its aliases, a backslash.
    std::string DefaultPath() { return pc.Files().DosPathOf(tree.Path()) + "\\"; }

    testing::TempTree tree;
    LookingHost host;
    Machine pc{MachineConfig{}, host};
};

// The dialog over a screen of blanks in blue on cyan.
ExpectedScreen DialogScreen(const std::string& defaultPath) {
    ExpectedScreen s(' ', 0x31);
    s.DialogBox("   ORVANTE FILE LIST SPECIFICATION", 9, 15, 39, 5, 0, 7);
    s.Text(12, 17, "Current: ", 0x71);
    s.Text(12, 26, " " + defaultPath + " ", 0x0E);
    s.Text(13, 22, "[Enter To Accept Default]", 0x76);
    return s;
}

// The file list of three names on the cyan-on-blue shade, the first name
// highlighted; row 25 keeps the yellow on black of the dialog's input.
ExpectedScreen FileListScreen() {
    ExpectedScreen s(176, 0x13);
    s.Fill(24, 1, 24, 80, ' ', 0x13);
    s.Fill(25, 1, 25, 80, ' ', 0x0E);
    s.Text(7, 7, "3 file(s) found", 0x1F);
    s.Text(19, 7, "Filename : ", 0x1F);
    s.Text(24, 5, "Use cursor keys to select file then press <ENTER>", 0x1F);
    s.Put(9, 6, 0xDA, 0x1E);
    s.Fill(9, 7, 9, 76, 0xC4, 0x1E);
    s.Put(9, 77, 0xBF, 0x1E);
    s.Fill(10, 6, 16, 6, 0xB3, 0x1E);
    s.Fill(10, 77, 16, 77, 0xB3, 0x1E);
    s.Put(17, 6, 0xC0, 0x1E);
    s.Fill(17, 7, 17, 76, 0xC4, 0x1E);
    s.Put(17, 77, 0xD9, 0x1E);
    s.Fill(10, 7, 16, 76, ' ', 0x3E);
    s.Text(19, 18, "ALPHA.TXT   ", 0x1F);
    s.Text(10, 8, "ALPHA.TXT   ", 0x0F);
    s.Text(11, 8, "BETA.DOC    ", 0x3E);
    s.Text(12, 8, "README      ", 0x3E);
    return s;
}

TEST_F(FileSelection, DialogOverTheMenuThenTheFileListOfTheDirectory) {
    const std::string offer = DefaultPath();
    host.Press(kEnter, [offer](Machine& m) { DialogScreen(offer).ExpectOn(m); });
    host.Press(kEnter, [](Machine& m) { FileListScreen().ExpectOn(m); });
    const int32_t freeBefore = FreeStringSpace(pc);
    SelectFile(pc);
    EXPECT_TRUE(host.ScriptDone());
    EXPECT_EQ(Shell(pc).CurrentPath, offer);
    EXPECT_EQ(Shell(pc).CurrentFileName, "ALPHA.TXT   ");
    EXPECT_EQ(FreeStringSpace(pc), freeBefore);  // the names' space given back
    // The colours left in effect are cyan on blue.
    ClearScreen(pc);
    EXPECT_EQ(AttrAt(pc, 1, 1), 0x13);
}

// Whatever key ends the list, the highlighted name is the current file.
TEST_F(FileSelection, TheHighlightedNameBecomesTheCurrentFileWhateverKeyEndsTheList) {
    struct Case {
        std::vector<Keystroke> keys;
        std::string chosen;
    };
    const std::vector<Case> cases = {
        {{kEnter}, "ALPHA.TXT"},        {{kEscape}, "ALPHA.TXT"},
        {{kDown, kEscape}, "BETA.DOC"}, {{kDown, kDown, {'q', 16}}, "README"},
        {{kRight, kF1}, "README"},      {{kDown, kDown, kDown, kSpace}, "README"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen + " after " + std::to_string(c.keys.size()) + " keys");
        Shell(pc).CurrentFileName = "OLD.TXT     ";
        host.Press(kEnter);
        for (const Keystroke key : c.keys)
            host.Press(key);
        SelectFile(pc);
        EXPECT_TRUE(host.ScriptDone());
        EXPECT_EQ(Shell(pc).CurrentFileName, ListName(c.chosen));
    }
}

TEST_F(FileSelection, EveryCountedNameIsInTheList) {
    for (int k = 1; k <= 40; ++k) {
        const std::string number = (k < 10 ? "0" : "") + std::to_string(k);
        tree.Write("SUB/F" + number + ".TXT", "");
    }
    host.Type("sub");
    host.Press(kEnter);
    // Right moves a column of seven at a time and stops at the last name.
    for (int k = 0; k < 6; ++k)
        host.Press(kRight);
    host.Press(kEnter, [](Machine& m) {
        EXPECT_EQ(RowText(m, 7, 7, 16), "40 file(s) found");
        EXPECT_EQ(RowText(m, 19, 18, 12), "F40.TXT     ");
    });
    SelectFile(pc);
    EXPECT_EQ(Shell(pc).CurrentPath, "SUB\\");
    EXPECT_EQ(Shell(pc).CurrentFileName, "F40.TXT     ");
}

// What is typed, upper-cased, always gets a backslash; an empty line takes
// the offer. Only the typed text counts, though the rest of the offer stays
// in sight after it.
TEST_F(FileSelection, TypedDirectoryOrTheOfferBecomesTheCurrentPath) {
    struct Case {
        std::string typed;
        std::string path;  // "" for the offer
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"c:\\docs", "C:\\DOCS\\"},
        {"c:\\docs\\", "C:\\DOCS\\\\"},
        {"a:", "A:\\"},
        {"c:\\x", "C:\\X\\"},
        {"sub\\..", "SUB\\..\\"},
        // A slash is a backslash, and a host path from the root is on C:.
        {"/usr/share/common-licenses", "C:\\USR\\SHARE\\COMMON-LICENSES\\"},
        {"/", "C:\\\\"},
        {"c:/docs/x", "C:\\DOCS\\X\\"},
        {"sub/..", "SUB\\..\\"},
    };
    const std::string offer = DefaultPath();
    for (const Case& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        host.Type(c.typed);
        host.Press(kEnter, [&](Machine& m) {
            std::string shown = " " + offer + " ";
            shown.replace(1, c.typed.size(), c.typed);
            EXPECT_EQ(RowText(m, 12, 26, static_cast<int>(shown.size())), shown);
        });
        AskFileSpecification(pc);
        EXPECT_EQ(Shell(pc).CurrentPath, c.path.empty() ? offer : c.path);
    }
}

// A folder typed as a host path, with slashes: the file chosen from it is
// named in the viewer's frame by its DOS path, backslashes throughout.
TEST_F(FileSelection, AFolderTypedWithSlashesIsShownWithBackslashes) {
    std::string dosPath = "C:" + tree.Path();
    for (char& c : dosPath)
        c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string title = dosPath + "\\ALPHA.TXT";
    host.Type(tree.Path());
    host.Press(kEnter);  // the folder
    host.Press(kEnter);  // the first name, ALPHA.TXT
    host.Press(kEscape, [&](Machine& m) {
        const std::string border = RowText(m, 3, 1, 80);
        EXPECT_NE(border.find(title), std::string::npos) << border;
        EXPECT_EQ(border.find('/'), std::string::npos) << border;
    });
    SelectFile(pc);
    EXPECT_EQ(Shell(pc).CurrentPath, dosPath + "\\");
    ViewSelectedFile(pc);
    EXPECT_EQ(host.KeysHanded(), tree.Path().size() + 3);
}

TEST_F(FileSelection, InTheRootTheOfferEndsInTwoBackslashes) {
    ASSERT_TRUE(pc.Files().SetCurrentHostDirectory("/"));
    host.Press(kEnter, [](Machine& m) { EXPECT_EQ(RowText(m, 12, 26, 6), " C:\\\\ "); });
    AskFileSpecification(pc);
    EXPECT_EQ(Shell(pc).CurrentPath, "C:\\\\");
}

// An offer of 54 characters with its two blanks does not fit after
// "Current: " and is printed from the start of row 13, under the hint.
TEST_F(FileSelection, LongOfferIsPrintedFromTheNextRow) {
    // Nested directories of up to eight letters until C: and the path
    // are 53 characters long.
    std::filesystem::path dir = tree.Root();
    for (size_t have; (have = pc.Files().DosPathOf(dir.string()).size()) < 53;) {
        const size_t room = 53 - have - 1;  // letters the next component may take
        ASSERT_GT(room, 0u);
        dir /= std::string(room > 8 ? (room - 8 >= 2 ? 8 : 7) : room, 'D');
        std::filesystem::create_directories(dir);
    }
    ASSERT_TRUE(pc.Files().SetCurrentHostDirectory(dir.string()));
    const std::string offer = pc.Files().DosPathOf(dir.string()) + "\\";
    ASSERT_EQ(offer.size(), 54u);

    host.Press(kEnter, [&](Machine& m) {
        std::string row13 = " " + offer + " ";
        row13.replace(21, 25, "[Enter To Accept Default]");
        EXPECT_EQ(RowText(m, 13, 1, 56), row13);
        EXPECT_EQ(AttrAt(m, 13, 1), 0x0E);
        EXPECT_EQ(AttrAt(m, 13, 22), 0x76);
        EXPECT_EQ(AttrAt(m, 13, 56), 0x0E);
        // Row 12 keeps the box's white after "Current: ".
        EXPECT_EQ(RowText(m, 12, 17, 10), "Current:  ");
        EXPECT_EQ(AttrAt(m, 12, 26), 0x70);
    });
    AskFileSpecification(pc);
    EXPECT_EQ(Shell(pc).CurrentPath, offer);
}

// Nothing to list: a message box says why (only an empty folder is said to
// have no files), a key goes back to the menu, and no old name is left to
// be joined to the new path.
TEST_F(FileSelection, NoFilesToListIsReportedAndTheCurrentFileNameEmptied) {
    struct Case {
        std::string typed;
        std::string path;
        std::vector<std::string> lines;  // rows 9 on
    };
    const std::vector<Case> cases = {
        {"empty", "EMPTY\\", {" No files found in", " EMPTY\\", "", ""}},
        {"c:\\nowhere\\",
         "C:\\NOWHERE\\\\",
         {" The files could not be listed in", " C:\\NOWHERE\\\\", "", " Path not found."}},
        {"a:", "A:\\", {" The files could not be listed in", " A:\\", "", " Drive not ready."}},
        {"c:\\" + std::string(120, 'x'),
         "C:\\" + std::string(120, 'X') + "\\",
         {" The files could not be listed in", " C:\\" + std::string(34, 'X'),
          " " + std::string(37, 'X'), " " + std::string(34, 'X') + "...", " Bad file name."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        Shell(pc).CurrentFileName = "ALPHA.TXT   ";
        const int32_t freeBefore = FreeStringSpace(pc);
        host.Type(c.typed);
        host.Press(kEnter);
        host.Press(kSpace, [&](Machine& m) {
            EXPECT_EQ(RowText(m, 7, 24, 24), "         File List Error");
            for (size_t i = 0; i < c.lines.size(); ++i) {
                const int row = 9 + static_cast<int>(i);
                EXPECT_EQ(RowText(m, row, 24, static_cast<int>(c.lines[i].size())), c.lines[i])
                    << "row " << row;
                // The box is 38 wide inside: a shorter line ends in its blanks.
                if (c.lines[i].size() < 38) {
                    EXPECT_EQ(CharAt(m, row, 24 + static_cast<int>(c.lines[i].size())), ' ');
                }
            }
            // Over the list's blue backdrop, cleared.
            EXPECT_EQ(CellAt(m, 1, 1), 0x1320);
        });
        SelectFile(pc);
        EXPECT_TRUE(host.ScriptDone());
        EXPECT_EQ(Shell(pc).CurrentFileName, "");
        EXPECT_EQ(Shell(pc).CurrentPath, c.path);
        EXPECT_EQ(FreeStringSpace(pc), freeBefore);
    }
}

TEST_F(FileSelection, AfterAnEmptyListViewAndPrintShowTheFileNotFoundScreen) {
    host.Type("empty");
    host.Press(kEnter);
    host.Press(kSpace);
    Shell(pc).CurrentFileName = "ALPHA.TXT   ";  // chosen from the old directory
    SelectFile(pc);
    ASSERT_EQ(Shell(pc).CurrentFileName, "");
    // The old directory's ALPHA.TXT is not shown under the new path.
    tree.Write("EMPTY/ALPHA.TXT", "not the file that was selected\r\n");
    for (void (*command)(Machine&) : {ViewSelectedFile, PreparePrint}) {
        host.Press(kSpace, [](Machine& m) {
            EXPECT_EQ(RowText(m, 7, 24, 30), "       Opening File Error #30 ");
        });
        command(pc);
        EXPECT_TRUE(host.ScriptDone());
    }
}

// Folders past what 16 bits count: the whole count is shown and Right, a
// column of seven at a time, reaches the last name, which is then chosen.
TEST_F(FileSelection, EveryNameOfTensOfThousandsCanBeChosen) {
    tree.MakeDirectory("MANY");
    int made = 0;
    for (const int count : {40'000, 65'536, 70'000}) {
        SCOPED_TRACE(count);
        testing::MakeNumberedFiles(tree.Root() / "MANY", made + 1, count);
        made = count;
        host.Type("many");
        host.Press(kEnter);
        for (int k = 0; k < (count + 6) / 7; ++k)
            host.Press(kRight);
        host.Press(kEnter, [count](Machine& m) {
            const std::string line = std::to_string(count) + " file(s) found";
            EXPECT_EQ(RowText(m, 7, 7, static_cast<int>(line.size()) + 1), line + "\xB0");
            EXPECT_EQ(RowText(m, 19, 18, 12), testing::NumberedName(count));
        });
        SelectFile(pc);
        EXPECT_TRUE(host.ScriptDone());
        EXPECT_EQ(Shell(pc).CurrentFileName, testing::NumberedName(count));
    }
}

// Where the string pool cannot hold every name, as many as it holds are
// listed and the count line says so.
TEST_F(FileSelection, NamesBeyondTheStringPoolAreCountedButNotListed) {
    tree.MakeDirectory("MANY");
    testing::MakeNumberedFiles(tree.Root() / "MANY", 1, 70'000);
    const std::string specification = "MANY\\*.*";
    SetStringPoolSize(pc, static_cast<int32_t>(specification.size()) + 12 * 40'000 + 11);
    host.Type("many");
    host.Press(kEnter);
    for (int k = 0; k < 40'000 / 7 + 1; ++k)
        host.Press(kRight);
    host.Press(kEnter, [](Machine& m) {
        EXPECT_EQ(RowText(m, 7, 7, 39), "70000 file(s) found, first 40000 shown\xB0");
        EXPECT_EQ(RowText(m, 19, 18, 12), testing::NumberedName(40'000));
    });
    SelectFile(pc);
    EXPECT_TRUE(host.ScriptDone());
    EXPECT_EQ(Shell(pc).CurrentFileName, testing::NumberedName(40'000));
    EXPECT_EQ(FreeStringSpace(pc), static_cast<int32_t>(specification.size()) + 12 * 40'000 + 11);
}

// A current directory the program cannot name is never offered as the
// root, and listing it reports it rather than showing another folder.
void ExpectUnreachableOffer(LookingHost& host, Machine& pc) {
    host.Press(kEnter, [](Machine& m) {
        EXPECT_EQ(RowText(m, 12, 26, 24), " C: (cannot be reached) ");
        EXPECT_EQ(AttrAt(m, 12, 27), 0x0E);
    });
    host.Press(kSpace, [](Machine& m) {
        EXPECT_EQ(RowText(m, 9, 24, 33), " The files could not be listed in");
        EXPECT_EQ(RowText(m, 10, 24, 4), " C: ");
        EXPECT_EQ(RowText(m, 12, 24, 16), " Path not found.");
    });
    Shell(pc).CurrentFileName = "ALPHA.TXT   ";
    SelectFile(pc);
    EXPECT_TRUE(host.ScriptDone());
    EXPECT_EQ(Shell(pc).CurrentPath, "C:");
    EXPECT_EQ(Shell(pc).CurrentFileName, "");
}

TEST_F(FileSelection, ACurrentDirectoryRemovedWhileRunningCannotBeReached) {
    tree.MakeDirectory("GOING");
    tree.Write("GOING/ALPHA.TXT", "a");
    ASSERT_TRUE(pc.Files().SetCurrentHostDirectory(tree.Path("GOING")));
    std::filesystem::remove_all(tree.Root() / "GOING");
    ExpectUnreachableOffer(host, pc);
}

TEST_F(FileSelection, ACurrentDirectoryPastTheHostsPathLimitCannotBeReached) {
    testing::DeepFolder deep(tree.Root(), 5114);
    LookingHost deepHost;
    std::unique_ptr<Machine> deepPc;
    deep.AtTheBottom([&] {
        std::ofstream("ALPHA.TXT") << "a";
        deepPc = std::make_unique<Machine>(MachineConfig{}, deepHost);
        deepPc->Files();
    });
    ExpectUnreachableOffer(deepHost, *deepPc);
}

}  // namespace
}  // namespace orvante
