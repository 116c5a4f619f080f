// Host file names as the user meets them: listed, chosen, typed, viewed and
// printed by the names the PC has for them (code page 437, or an alias),
// and an alias that keeps naming the file it was chosen by.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../platform/fake_spooler.h"
#include "headless/screen_picture.h"
#include "looking_host.h"
#include "platform/dos_file_system.h"
#include "platform/dos_names.h"
#include "platform/printer_device.h"
#include "screen/console.h"
#include "shell/commands.h"
#include "shell/file_selection.h"
#include "shell/shell_state.h"
#include "shell_keys.h"

namespace orvante {
namespace {

using namespace shell_test::keys;
using shell_test::ListName;
using shell_test::LookingHost;
using testing::FakeSpooler;

// Whether a row of the screen holds the text (code page 437 bytes).
bool RowHolds(Machine& m, int row, const std::string& text) {
    return RowText(m, row).find(text) != std::string::npos;
}

class HostNames : public ::testing::Test {
protected:
    void SetUp() override {
        spooler.MakeReady();
        pc.Printer().SetEnvironment(spooler.Environment());
        ASSERT_TRUE(pc.Files().SetCurrentHostDirectory(folder.Path()));
        SetColor(pc, 1, 3);
    }
    // The file list of the current directory; Down `downs` times, then the
    // name in the bar is chosen. `look` sees the list before the choice.
    void Choose(int downs, std::function<void(Machine&)> look = {}) {
        host.Press(kEnter);
        for (int i = 0; i < downs; ++i)
            host.Press(kDown);
        host.Press(kEnter, std::move(look));
        SelectFile(pc);
        ASSERT_TRUE(host.ScriptDone());
    }
    // View the current file, looking at the viewer; then Escape.
    void View(std::function<void(Machine&)> look) {
        host.Press(kEscape, std::move(look));
        ViewSelectedFile(pc);
        ASSERT_TRUE(host.ScriptDone());
    }
    void Print() {
        host.Press(kSpace);
        host.Press(kSpace);
        PreparePrint(pc);
        ASSERT_TRUE(host.ScriptDone());
    }

    testing::TempFolder folder;
    FakeSpooler spooler;
    LookingHost host;
    Machine pc{MachineConfig{}, host};
};

TEST_F(HostNames, EachIsListedChosenViewedAndPrintedByItsPcName) {
    struct Case {
        std::string host;
        std::string pc;  // as the list shows it, in code page 437
    };
    // In the list's order, by the PC's names.
    const std::vector<Case> cases = {
        {"caf\xE9.txt", "CAF_~1.TXT"},  // Latin-1: bytes that are not UTF-8
        {"résumé.txt", "r\x82sum\x82.txt"},
        {"日本語.txt", "___~1.TXT"},
        {"ÆØÅ.txt", "\x92_\x8F~1.TXT"},  // no Ø in the code page
    };
    for (size_t i = 0; i < cases.size(); ++i)
        testing::WriteFile(folder.Root() / cases[i].host, "file " + std::to_string(i) + "\r\n");

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.pc);
        Choose(static_cast<int>(i), [&](Machine& m) {
            for (size_t k = 0; k < cases.size(); ++k) {
                EXPECT_EQ(RowText(m, 10 + static_cast<int>(k), 8, 12), ListName(cases[k].pc));
            }
            EXPECT_EQ(RowText(m, 19, 18, 12), ListName(c.pc));
        });
        EXPECT_EQ(Shell(pc).CurrentFileName, ListName(c.pc));
        View([&](Machine& m) {
            // The frame's title names the file as the list did, in capitals.
            EXPECT_TRUE(RowHolds(m, 3, "\\" + DosUpper(c.pc) + " ]")) << RowText(m, 3);
            EXPECT_EQ(RowText(m, 4, 3, 6), "file " + std::to_string(i));
        });
        Print();
        EXPECT_EQ(spooler.JobData(static_cast<int>(i) + 1), "file " + std::to_string(i) + "\r\n");
    }
}

// A folder typed in the dialog with é from the keyboard (code page 437 130,
// as the terminal delivers it) is the folder of that name.
TEST_F(HostNames, AFolderTypedInCodePage437) {
    std::filesystem::create_directory(folder.Root() / "résumé");
    testing::WriteFile(folder.Root() / "résumé" / "cv.txt", "curriculum\r\n");
    host.Type("r\x82sum\x82");
    host.Press(kEnter);
    host.Press(kEnter, [](Machine& m) { EXPECT_EQ(RowText(m, 10, 8, 12), "cv.txt      "); });
    SelectFile(pc);
    EXPECT_EQ(Shell(pc).CurrentPath, "R\x90SUM\x90\\");  // é in capitals, as DOS shows it
    EXPECT_EQ(Shell(pc).CurrentFileName, "cv.txt      ");
    View([](Machine& m) { EXPECT_EQ(RowText(m, 4, 3, 10), "curriculum"); });
    Print();
    EXPECT_EQ(spooler.JobData(1), "curriculum\r\n");
}

// The chosen alias names its file for good: a name created beside it that
// would have taken the alias does not, and once the file has gone the alias
// finds nothing.
TEST_F(HostNames, AChosenAliasKeepsItsFileAndNeverFindsAnother) {
    testing::WriteFile(folder.Root() / "my report.txt", "the report\r\n");
    Choose(0);
    ASSERT_EQ(Shell(pc).CurrentFileName, "MYREPO~1.TXT");
    testing::WriteFile(folder.Root() / "my repo a.txt", "another file\r\n");
    View([](Machine& m) { EXPECT_EQ(RowText(m, 4, 3, 10), "the report"); });
    Print();
    EXPECT_EQ(spooler.JobData(1), "the report\r\n");

    std::filesystem::remove(folder.Root() / "my report.txt");
    for (void (*command)(Machine&) : {ViewSelectedFile, PreparePrint}) {
        host.Press(kSpace, [](Machine& m) {
            EXPECT_EQ(RowText(m, 7, 24, 30), "       Opening File Error #30 ");
        });
        command(pc);
        EXPECT_TRUE(host.ScriptDone());
    }
    EXPECT_EQ(spooler.JobsStarted(), 1);
}

}  // namespace
}  // namespace orvante
