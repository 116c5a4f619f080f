#include "shell/print_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../platform/fake_spooler.h"
#include "expected_screen.h"
#include "headless/headless_host.h"
#include "headless/screen_picture.h"
#include "looking_host.h"
#include "platform/dos_file_system.h"
#include "platform/printer_device.h"
#include "platform/program_exit.h"
#include "screen/console.h"
#include "shell/commands.h"
#include "shell/shell_state.h"
#include "shell_keys.h"

namespace orvante {
namespace {

using namespace shell_test::keys;
using shell_test::ExpectedScreen;
using shell_test::LookingHost;
using testing::FakeSpooler;

const std::string kReportBytes = "first line\r\n\tindented\r\n\x0cpage two\x1a";

// A machine whose printer is a fake spooler that is ready, and a current
// file selected as the file list leaves it (the name blank padded).
class PrintCommands : public ::testing::Test {
protected:
    void SetUp() override {
        spooler.MakeReady();
        pc.Printer().SetEnvironment(spooler.Environment());
        ASSERT_TRUE(pc.Files().SetCurrentHostDirectory(folder.Root().string()));
        testing::WriteFile(folder.Root() / "REPORT.TXT", kReportBytes);
        Shell(pc).CurrentPath = pc.Files().DosPathOf(folder.Root().string()) + "\\";
        Shell(pc).CurrentFileName = "REPORT.TXT  ";
        SetColor(pc, 1, 3);  // as the menu screen leaves them
    }

public:
    testing::TempFolder folder;
    FakeSpooler spooler;
    LookingHost host;
    Machine pc{MachineConfig{}, host};
};

void Stars(ExpectedScreen& s) {
    const int stars[][2] = {{4, 7},   {4, 20},  {4, 33},  {4, 46},  {4, 59},  {4, 72},
                            {9, 13},  {9, 66},  {14, 7},  {14, 20}, {14, 59}, {14, 72},
                            {19, 13}, {19, 26}, {19, 39}, {19, 52}, {19, 65}};
    for (const auto& star : stars)
        s.Put(star[0], star[1], 15, 0x04);
}

// Rows 1 to 24 blank in black on blue, row 25 in the menu's blue on cyan,
// the key button with its shadow, the stars, and the reminder box.
ExpectedScreen PreparationScreen() {
    ExpectedScreen s(' ', 0x10);
    s.Fill(25, 1, 25, 80, ' ', 0x31);
    s.Text(21, 27, " Press Any Key To Continue ", 0x4B);
    s.Fill(22, 28, 22, 54, 223, 0x10);
    s.Put(21, 54, 220, 0x10);
    Stars(s);
    s.DialogBox("      Prepairing To Print File   ", 6, 23, 38, 9, 4, 11);
    s.Fill(14, 24, 14, 59, 205, 0x34);
    s.Text(9, 25, " Check To Make Sure That You Have ", 0x30);
    s.Text(10, 25, " Enough Paper.  Some Files Can Be", 0x30);
    s.Text(11, 25, " Very Long.  Be Sure Your Printer", 0x30);
    s.Text(12, 25, " Power Is Turned On And That The ", 0x30);
    s.Text(13, 25, " Printer Is Online. ", 0x30);
    return s;
}

// The printing screen's backdrop: bright white shade on black, row 24 black,
// row 25 in the black on cyan the preparation screen left.
ExpectedScreen PrintingBackdrop() {
    ExpectedScreen s(176, 0x0F);
    s.Fill(24, 1, 24, 80, ' ', 0x0F);
    s.Fill(25, 1, 25, 80, ' ', 0x30);
    return s;
}

void PrinterErrorBox(ExpectedScreen& s) {
    s.DialogBox("  ] SYSTEMS PRINTING ERROR [", 7, 11, 32, 6, 4, 11);
    s.Text(10, 14, "Printer Is Not Responding", 0x30);
    s.Text(11, 14, "Please Check All Switches,", 0x30);
    s.Text(12, 14, "Cables and Paper Supply.", 0x30);
    // The prompt stands in the bottom border, red on cyan.
    s.Text(13, 14, "[Press Any Key When Ready]", 0x34);
}

void PrintingBox(ExpectedScreen& s) {
    s.DialogBox("         Printing Text File... ", 6, 23, 40, 4, 4, 11);
    s.Text(9, 36, " Please Wait ... ", 0x30);
}

// The interpreter writes its report as DOS console output, which keeps the
// colours of the cells it writes over; the key button without its shadow.
void CopiedAndKeyButton(ExpectedScreen& s) {
    s.Text(19, 25, "        1 file(s) copied", 0x0F);
    s.Text(21, 27, " Press Any Key To Continue ", 0x4B);
}

TEST_F(PrintCommands, PreparationAndPrintingScreensAndTheFileGoesToThePrinterUnchanged) {
    host.Press(kF1, [](Machine& m) { PreparationScreen().ExpectOn(m); });
    host.Press(kEscape, [](Machine& m) {
        ExpectedScreen done = PrintingBackdrop();
        PrintingBox(done);
        CopiedAndKeyButton(done);
        done.ExpectOn(m);
    });
    PreparePrint(pc);

    EXPECT_EQ(host.KeysHanded(), 2u);
    EXPECT_TRUE(host.ScriptDone());
    // One job of exactly the file's bytes, tab, form feed and Ctrl-Z included,
    // to the spooler's default destination, named after the file.
    ASSERT_EQ(spooler.JobsStarted(), 1);
    EXPECT_EQ(spooler.JobData(1), kReportBytes);
    EXPECT_EQ(spooler.JobArguments(1), (std::vector<std::string>{"-s", "-t", "REPORT.TXT"}));
    // The colours left in effect are bright white on black.
    ClearScreen(pc);
    EXPECT_EQ(AttrAt(pc, 1, 1), 0x0F);
}

TEST_F(PrintCommands, PrinterNotReadyShowsTheErrorBoxFirstThenPrintsAllTheSame) {
    spooler.SetSchedulerRunning(false);
    host.Press(kSpace);
    host.Press(kSpace, [](Machine& m) {
        ExpectedScreen error = PrintingBackdrop();
        PrinterErrorBox(error);
        error.ExpectOn(m);
    });
    host.Press(kSpace, [](Machine& m) {
        ExpectedScreen done = PrintingBackdrop();
        PrinterErrorBox(done);
        PrintingBox(done);  // over part of the error box
        CopiedAndKeyButton(done);
        done.ExpectOn(m);
    });
    PreparePrint(pc);
    EXPECT_EQ(host.KeysHanded(), 3u);
    EXPECT_EQ(spooler.JobData(1), kReportBytes);
}

TEST_F(PrintCommands, PrinterSwitchedOnDuringThePreparationScreenGetsNoErrorBox) {
    spooler.SetSchedulerRunning(false);
    host.Press(kSpace, [this](Machine&) { spooler.SetSchedulerRunning(true); });
    host.Press(kSpace, [](Machine& m) {
        // Where the error box would say "Cables and Paper Supply.": the shade.
        EXPECT_EQ(RowText(m, 12, 14, 24), std::string(24, '\xB0'));
        EXPECT_EQ(RowText(m, 19, 25, 24), "        1 file(s) copied");
    });
    PreparePrint(pc);
    EXPECT_EQ(host.KeysHanded(), 2u);
}

TEST_F(PrintCommands, DeviceFailureIsAskedAboutBelowThePrintingBox) {
    spooler.SetMode(FakeSpooler::Mode::Refuse);
    host.Press(kSpace);
    host.Press({'f', 33});
    host.Press(kSpace, [](Machine& m) {
        EXPECT_EQ(RowText(m, 19, 25, 28), "Not ready writing device PRN");
        EXPECT_EQ(RowText(m, 20, 1, 20), "Abort, Retry, Fail?F");
        EXPECT_EQ(RowText(m, 21, 1, 24), "        0 file(s) copied");
        EXPECT_EQ(RowText(m, 21, 27, 27), " Press Any Key To Continue ");
        // No printer-error box: the spooler was ready when printing began.
        EXPECT_EQ(CharAt(m, 10, 14), 176);
    });
    PreparePrint(pc);
    EXPECT_EQ(host.KeysHanded(), 3u);
    EXPECT_EQ(spooler.JobData(1), std::nullopt);
}

TEST_F(PrintCommands, RetryAfterTheDeviceFailedPrintsTheWholeFileOnce) {
    spooler.SetMode(FakeSpooler::Mode::Refuse);
    host.Press(kSpace);
    host.Press({'r', 19}, [this](Machine&) { spooler.SetMode(FakeSpooler::Mode::Print); });
    host.Press(kSpace,
               [](Machine& m) { EXPECT_EQ(RowText(m, 21, 1, 24), "        1 file(s) copied"); });
    PreparePrint(pc);
    EXPECT_EQ(spooler.JobsStarted(), 2);
    EXPECT_EQ(spooler.JobData(1), std::nullopt);
    EXPECT_EQ(spooler.JobData(2), kReportBytes);
}

// Before any selection, or when the selected file has gone since.
TEST_F(PrintCommands, NoFileToPrintShowsTheFileNotFoundScreenAndPrintsNothing) {
    const std::vector<std::function<void(PrintCommands&)>> cases = {
        [](PrintCommands& t) {
            Shell(t.pc).CurrentPath.clear();
            Shell(t.pc).CurrentFileName.clear();
        },
        [](PrintCommands& t) { std::filesystem::remove(t.folder.Root() / "REPORT.TXT"); },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        cases[i](*this);
        host.Press(kSpace, [](Machine& m) {
            EXPECT_EQ(RowText(m, 7, 24, 30), "       Opening File Error #30 ");
            EXPECT_EQ(RowText(m, 9, 24, 34), " You Have Entered A File Name That");
        });
        PreparePrint(pc);
        EXPECT_TRUE(host.ScriptDone());
    }
    EXPECT_EQ(spooler.JobsStarted(), 0);
}

// "copy " + path and name + " prn" is at most 124 characters for the
// console; one more is refused with a message instead of ending the program.
TEST_F(PrintCommands, PrintCommandLongerThanTheConsoleTakesIsRefusedWithAMessage) {
    struct Case {
        size_t fullNameLength;
        bool throughPreparePrint;
        bool refused;
    };
    const Case cases[] = {
        {115, true, false},  // 124 characters: DOS finds no such file
        {116, true, true},
        {116, false, true},
        {300, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.fullNameLength));
        Shell(pc).CurrentPath = "C:\\" + std::string(c.fullNameLength - 16, 'D') + "\\";
        Shell(pc).CurrentFileName = "REPORT.TXT  ";
        ASSERT_EQ(Shell(pc).CurrentPath.size() + 12, c.fullNameLength);
        host.Press(kSpace, [&c](Machine& m) {
            if (c.refused) {
                EXPECT_EQ(RowText(m, 9, 24, 24), " Path too long to print.");
            } else {
                EXPECT_EQ(RowText(m, 7, 24, 30), "       Opening File Error #30 ");
            }
        });
        try {
            if (c.throughPreparePrint) {
                PreparePrint(pc);
            } else {
                PrintSelectedFile(pc);
            }
        } catch (const ProgramExit& exit) {
            ADD_FAILURE() << "the program ended with code " << exit.code;
        }
        EXPECT_TRUE(host.ScriptDone());
    }
    EXPECT_EQ(spooler.JobsStarted(), 0);
}

// Host names full of shell syntax are reached by their DOS names and
// printed as those files; no shell ever sees them, not even as the job's
// name (the host name where it is plain ASCII, else the DOS name).
TEST_F(PrintCommands, HostileHostNamesArePrintedAsThoseFilesAndRunNothing) {
    const std::vector<std::string> names = {
        "two words.txt",   "a;touch pwned", "x|touch pwned", "$(touch pwned).txt",
        "it's \"quoted\"", "new\nline.txt", "`touch pwned`"};
    int job = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string bytes = "contents of " + name + "\r\n";
        testing::WriteFile(folder.Root() / name, bytes);
        const std::string dosPath = pc.Files().DosPathOf((folder.Root() / name).string());
        ASSERT_FALSE(dosPath.empty());
        const size_t slash = dosPath.rfind('\\');
        Shell(pc).CurrentPath = dosPath.substr(0, slash + 1);
        Shell(pc).CurrentFileName = dosPath.substr(slash + 1);
        Shell(pc).CurrentFileName.resize(12, ' ');
        host.Press(kSpace);
        host.Press(kSpace, [](Machine& m) {
            EXPECT_EQ(RowText(m, 19, 25, 24), "        1 file(s) copied");
        });
        PreparePrint(pc);
        EXPECT_EQ(spooler.JobData(++job), bytes);
        const std::string title =
            name.find('\n') == std::string::npos ? name : dosPath.substr(slash + 1);
        EXPECT_EQ(spooler.JobArguments(job), (std::vector<std::string>{"-s", "-t", title}));
    }
    EXPECT_EQ(spooler.JobsStarted(), job);
    EXPECT_FALSE(std::filesystem::exists(folder.Root() / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
}

}  // namespace
}  // namespace orvante
