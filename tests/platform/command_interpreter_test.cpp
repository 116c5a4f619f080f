#include "platform/command_interpreter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "compressed_bytes.h"
#include "fake_spooler.h"
#include "headless/headless_host.h"
#include "headless/screen_picture.h"
#include "platform/dos_file_system.h"
#include "platform/printer_device.h"
#include "platform/program_exit.h"
#include "platform/utf8.h"

namespace orvante {
namespace {

using testing::FakeSpooler;

// A headless host that lets a test change the world while the program waits
// for a key (a user fixing the printer before answering Retry).
struct WaitingHost : HeadlessHost {
    std::function<void()> onWait;
    void Idle(Machine& machine, uint64_t untilMicros) override {
        // The hook runs ahead of the base Idle, so its change is in place before this wait goes
        // on. The member is emptied before the call, so one assignment gives one run, even if the
        // hook leads to another Idle.
        if (onWait) std::exchange(onWait, nullptr)();
        HeadlessHost::Idle(machine, untilMicros);
    }
};

// RowText gives a fixed number of columns, padded with blanks. A row with nothing on it therefore
// becomes "", which is how the tests check that no message was written there.
std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// A machine whose C: current directory is a fresh folder and whose printer
// is a fake spooler; the interpreter's output starts at row 19, column 25.
struct Fixture {
    Fixture() : pc(MachineConfig{}, host) {
        spooler.InstallLp();
        pc.Printer().SetEnvironment(spooler.Environment());
        pc.Printer().SetTimeoutMillis(2000);
        EXPECT_TRUE(pc.Files().SetCurrentHostDirectory(folder.Root().string()));
        // The cursor call counts rows and columns from 0 and RowText counts from 1, so 18, 24 here
        // is row 19, column 25 in Row.
        pc.Video().SetCursorPosition(0, 18, 24);
    }
    // The width always ends at column 80: column 1 reads 80 characters, column 25 reads 81 - 25 =
    // 56.
    std::string Row(int row, int column = 1) {
        return TrimRight(RowText(pc, row, column, 81 - column));
    }
    // Execute's result only says whether the interpreter could be started; the command's own
    // result is the child return code. A failed start becomes 0xFF, so it cannot pass for the 0
    // the tests expect. The tail ends in a carriage return, as a DOS command tail does, and
    // COMSPEC must be set because it is dereferenced unchecked.
    uint8_t Run(const std::string& command) {
        return pc.Dos().Execute(*pc.Dos().GetEnvironment("COMSPEC"), "/C " + command + "\r") == 0
                   ? pc.Dos().ChildReturnCode()
                   : 0xFF;
    }
    void Answer(char key) { host.Key(static_cast<uint8_t>(key), 0); }

    testing::TempFolder folder;
    FakeSpooler spooler;
    // pc is constructed from host, so host has to be declared before it. Destruction runs the
    // other way round, so the machine goes before the host, the spooler and the folder it works
    // with.
    WaitingHost host;
    Machine pc;
};

// Bytes that a text-mode copy would alter or stop at: tabs, line ends, a 1Ah end-of-file mark with
// text after it, and each byte value from 0 to 255, NUL included.
std::string SampleBytes() {
    std::string bytes = "first line\r\nsecond\tline\r\n\x1a after the end mark\n";
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    bytes += std::string(100000, 'z');  // more than one piece of the copy
    return bytes;
}

TEST(CommandInterpreter, ComspecNamesTheBuiltInInterpreter) {
    Fixture f;
    EXPECT_EQ(f.pc.Dos().GetEnvironment("COMSPEC"), std::string(kCommandInterpreterPath));
    // "dir" is not a command this interpreter knows, yet Execute gives 0, because starting the
    // interpreter succeeded. The path is matched in lower case too.
    EXPECT_EQ(f.pc.Dos().Execute("c:\\command.com", "/C dir\r"), 0);
}

class CopySpellings : public ::testing::TestWithParam<std::string> {};

TEST_P(CopySpellings, CopiesTheFileUnchangedAsOneJob) {
    Fixture f;
    const std::string bytes = SampleBytes();
    testing::WriteFile(f.folder.Root() / "REPORT.TXT", bytes);
    std::string command = GetParam();
    // The temporary folder's name is known only at run time, so the parameters carry a
    // five-character placeholder that is replaced here by the folder's DOS path.
    if (auto at = command.find("%DIR%"); at != std::string::npos) {
        command.replace(at, 5, f.pc.Files().DosPathOf(f.folder.Root().string()));
    }
    EXPECT_EQ(f.Run(command), 0);
    EXPECT_EQ(f.spooler.JobsStarted(), 1);
    EXPECT_EQ(f.spooler.JobData(1), bytes);
    // The first 24 blanks are the columns before the starting cursor; the other eight belong to
    // the message, which pads its count.
    EXPECT_EQ(f.Row(19), std::string(24, ' ') + "        1 file(s) copied");
    const auto cursor = f.pc.Video().GetCursor(0);
    // Row 19 counted from 0 is the screen row below the message, so the message must have ended
    // with a line break.
    EXPECT_EQ(cursor.row, 19);
    EXPECT_EQ(cursor.column, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, CopySpellings,
                         ::testing::Values("copy REPORT.TXT prn", "COPY report.txt PRN",
                                           "Copy Report.Txt prn:", "  copy   REPORT.TXT   prn  ",
                                           // a blank-padded 12-character name, as the
                                           // shell builds the command
                                           "copy %DIR%\\REPORT.TXT   prn",
                                           "copy %DIR%/report.txt prn"));

// A compressed file is printed as the text it holds, whatever its format
// (the viewer shows the same text).
TEST(CommandInterpreter, ACompressedFileIsPrintedDecoded) {
    const std::string text = testing_support::NumberedLines(5000);
    for (const CompressionFormat format : {CompressionFormat::Gzip, CompressionFormat::Bzip2,
                                           CompressionFormat::Xz, CompressionFormat::Zstd}) {
        SCOPED_TRACE(CompressionName(format));
        Fixture f;
        testing::WriteFile(f.folder.Root() / "NOTES.GZ", testing_support::Compress(format, text));
        EXPECT_EQ(f.Run("copy NOTES.GZ prn"), 0);
        EXPECT_EQ(f.spooler.JobsStarted(), 1);
        EXPECT_TRUE(f.spooler.JobData(1) == text);
        EXPECT_EQ(f.Row(19), std::string(24, ' ') + "        1 file(s) copied");
    }
}

class OtherCommands : public ::testing::TestWithParam<std::string> {};

TEST_P(OtherCommands, AreBadCommands) {
    Fixture f;
    testing::WriteFile(f.folder.Root() / "REPORT.TXT", "x");
    // A bad command still returns 0, so only the screen and the job count tell it from a copy that
    // worked.
    EXPECT_EQ(f.Run(GetParam()), 0);
    EXPECT_EQ(f.Row(19, 25), "Bad command or file name");
    EXPECT_EQ(f.spooler.JobsStarted(), 0);
    EXPECT_EQ(f.pc.Video().GetCursor(0).row, 19);
}

// Copying to PRN is the one command accepted. The near misses leave out the source or the target,
// name a file or another printer as the target, or run the verb into its argument.
INSTANTIATE_TEST_SUITE_P(Commands, OtherCommands,
                         ::testing::Values("dir", "type REPORT.TXT", "copy REPORT.TXT",
                                           "copy REPORT.TXT OUT.TXT", "copy prn",
                                           "copy REPORT.TXT lpt2", "copyREPORT.TXT prn",
                                           "del REPORT.TXT"));

// The last tail is a complete copy command without /C. REPORT.TXT does not exist here, so if the
// command were run it would leave a message on row 19; the empty row shows it was not.
TEST(CommandInterpreter, TailWithoutCommandDoesNothing) {
    Fixture f;
    for (std::string tail : {"", "\r", "/C\r", "/C   \r", "copy REPORT.TXT prn\r"}) {
        EXPECT_EQ(f.pc.Dos().Execute("C:\\COMMAND.COM", tail), 0);
    }
    EXPECT_EQ(f.Row(19), "");
    EXPECT_EQ(f.spooler.JobsStarted(), 0);
}

struct MissingCase {
    const char* name;
    const char* source;
    const char* report;
};

class MissingSource : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingSource, IsReportedAndNothingPrints) {
    Fixture f;
    std::filesystem::create_directory(f.folder.Root() / "SUBDIR");
    EXPECT_EQ(f.Run(std::string("copy ") + GetParam().source + " prn"), 0);
    // The source is repeated in the report just as it was typed, directory part included.
    EXPECT_EQ(f.Row(19, 25), GetParam().report);
    EXPECT_EQ(f.Row(20), "        0 file(s) copied");
    EXPECT_EQ(f.spooler.JobsStarted(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, MissingSource,
    ::testing::Values(MissingCase{"NoFile", "NOPE.TXT", "File not found - NOPE.TXT"},
                      MissingCase{"NoDirectory", "NODIR\\A.TXT", "File not found - NODIR\\A.TXT"},
                      MissingCase{"Directory", "SUBDIR", "Access denied - SUBDIR"}),
    [](const auto& p) { return std::string(p.param.name); });

// Host names that a shell would take apart or run: each is printed as the
// file it is, reached through its DOS name, and nothing is run. The job is
// named after the file: its host name where that is plain ASCII, else its
// DOS name.
TEST(CommandInterpreter, HostileHostNamesArePrintedAsThoseFilesAndNameTheirJobs) {
    const struct {
        std::string host;
        bool titledByHostName;
    } names[] = {{"two words.txt", true},
                 {"semi;colon.txt", true},
                 {"a|b.txt", true},
                 {"$(touch pwned).txt", true},
                 {"it's \"quoted\".txt", true},
                 {"`touch pwned`", true},
                 {"-t.txt", true},
                 {"new\nline.txt", false},
                 {"Größe.txt", false},
                 {"café au lait.txt", false}};
    Fixture f;
    int job = 0;
    for (const auto& [name, titledByHostName] : names) {
        SCOPED_TRACE(name);
        const auto host = f.folder.Root() / name;
        testing::WriteFile(host, "contents of " + name);
        const std::string dosPath = f.pc.Files().DosPathOf(host.string());
        ASSERT_FALSE(dosPath.empty());
        const std::string dosName = Cp437TextToUtf8(dosPath.substr(dosPath.rfind('\\') + 1));
        f.pc.Video().SetCursorPosition(0, 18, 24);
        EXPECT_EQ(f.Run("copy " + dosPath + " prn"), 0);
        ++job;
        EXPECT_EQ(f.spooler.JobData(job), "contents of " + name);
        EXPECT_EQ(f.spooler.JobArguments(job),
                  (std::vector<std::string>{"-s", "-t", titledByHostName ? name : dosName}));
        EXPECT_EQ(f.Row(19, 25), "        1 file(s) copied");
    }
    EXPECT_EQ(f.spooler.JobsStarted(), job);
    EXPECT_FALSE(std::filesystem::exists(f.folder.Root() / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

class RetryAfterFailure : public ::testing::TestWithParam<FakeSpooler::Mode> {};

// A spooler that failed did not take the job (it refused it, it failed
// after reading it, or it read none of it and was stopped): Retry gives the
// whole file again, to a new spooler.
TEST_P(RetryAfterFailure, PrintsTheWholeFileAgain) {
    Fixture f;
    f.pc.Printer().SetTimeoutMillis(300);
    const std::string bytes = SampleBytes();
    testing::WriteFile(f.folder.Root() / "REPORT.TXT", bytes);
    f.spooler.SetMode(GetParam());
    f.host.onWait = [&] { f.spooler.SetMode(FakeSpooler::Mode::Print); };
    f.Answer('x');  // not an answer
    f.Answer('r');
    EXPECT_EQ(f.Run("copy REPORT.TXT prn"), 0);
    EXPECT_EQ(f.Row(19, 25), "Not ready writing device PRN");
    EXPECT_EQ(f.Row(20), "Abort, Retry, Fail?R");
    EXPECT_EQ(f.Row(21), "        1 file(s) copied");
    EXPECT_EQ(f.spooler.JobsStarted(), 2);
    EXPECT_EQ(f.spooler.JobData(1), std::nullopt);
    EXPECT_EQ(f.spooler.JobData(2), bytes);
}

INSTANTIATE_TEST_SUITE_P(Spoolers, RetryAfterFailure,
                         ::testing::Values(FakeSpooler::Mode::Fail, FakeSpooler::Mode::Refuse,
                                           FakeSpooler::Mode::Stall),
                         [](const auto& p) {
                             switch (p.param) {
                                 case FakeSpooler::Mode::Fail:
                                     return std::string("FailsAfterReading");
                                 case FakeSpooler::Mode::Refuse:
                                     return std::string("RefusesBeforeReading");
                                 default:
                                     return std::string("NeverReads");
                             }
                         });

// A spooler that has read the whole file and is slow to exit (a busy
// queue) has the job: well past the time a spooler may go without reading,
// the copy waits for it and is reported copied.
TEST(CommandInterpreter, SpoolerSlowToExitAfterReadingAllIsWaitedFor) {
    Fixture f;
    f.pc.Printer().SetTimeoutMillis(100);
    const std::string bytes = SampleBytes();
    testing::WriteFile(f.folder.Root() / "REPORT.TXT", bytes);
    f.spooler.SetMode(FakeSpooler::Mode::SlowExit);
    f.spooler.SetExitDelay(1.0);
    EXPECT_EQ(f.Run("copy REPORT.TXT prn"), 0);
    EXPECT_EQ(f.Row(19), std::string(24, ' ') + "        1 file(s) copied");
    EXPECT_EQ(f.Row(20), "");
    EXPECT_EQ(f.spooler.JobsStarted(), 1);
    EXPECT_EQ(f.spooler.JobData(1), bytes);
}

// One that has not finished after the long wait is asked about as a device
// that is not ready; Retry waits for the same spooler, and the job is never
// given twice.
TEST(CommandInterpreter, RetryNeverGivesAJobTheSpoolerHasAgain) {
    Fixture f;
    f.pc.Printer().SetTimeoutMillis(100);
    f.pc.Printer().SetLongWaitMillis(200);
    const std::string bytes = SampleBytes();
    testing::WriteFile(f.folder.Root() / "REPORT.TXT", bytes);
    f.spooler.SetMode(FakeSpooler::Mode::SlowExit);
    f.spooler.SetExitDelay(1.5);
    // The user waits a while before answering.
    f.host.onWait = [&] { f.pc.Printer().SetLongWaitMillis(20000); };
    f.Answer('r');
    EXPECT_EQ(f.Run("copy REPORT.TXT prn"), 0);
    EXPECT_EQ(f.Row(19, 25), "Not ready writing device PRN");
    EXPECT_EQ(f.Row(20), "Abort, Retry, Fail?R");
    EXPECT_EQ(f.Row(21), "        1 file(s) copied");
    EXPECT_EQ(f.spooler.JobsStarted(), 1);
    EXPECT_EQ(f.spooler.JobData(1), bytes);
    EXPECT_FALSE(f.spooler.JobStopped(1));
}

// An empty file is copied as on a PC: reported copied, and no spooler ever
// sees it, so one that refuses empty input, or none at all, is never asked.
TEST(CommandInterpreter, EmptyFileIsCopiedWithoutAJob) {
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "with lp" : "without any spooler");
        Fixture f;
        if (installed) {
            f.spooler.SetMode(FakeSpooler::Mode::Refuse);
        } else {
            std::filesystem::remove(f.spooler.Folder() / "lp");
        }
        testing::WriteFile(f.folder.Root() / "EMPTY.TXT", "");
        EXPECT_EQ(f.Run("copy EMPTY.TXT prn"), 0);
        EXPECT_EQ(f.Row(19), std::string(24, ' ') + "        1 file(s) copied");
        EXPECT_EQ(f.Row(20), "");
        EXPECT_EQ(f.spooler.JobsStarted(), 0);
        EXPECT_TRUE(f.host.ScriptDone()) << "no key is asked for";
    }
}

struct SpoolerSaysCase {
    const char* name;
    std::string said;
    std::vector<std::string> rows;  // rows 20 and on
};

class SpoolerSays : public ::testing::TestWithParam<SpoolerSaysCase> {};

// When the spooler fails a job it says why, and the report shows its first
// line below DOS's own words, in the PC's characters and never wider than
// the screen.
TEST_P(SpoolerSays, ItsMessageIsShownBelowTheDeviceFailure) {
    const auto& c = GetParam();
    Fixture f;
    testing::WriteFile(f.folder.Root() / "REPORT.TXT", "text\r\n");
    f.spooler.SetMode(FakeSpooler::Mode::Fail);
    f.spooler.SetMessage(c.said);
    f.Answer('f');
    EXPECT_EQ(f.Run("copy REPORT.TXT prn"), 0);
    EXPECT_EQ(f.Row(19, 25), "Not ready writing device PRN");
    for (size_t i = 0; i < c.rows.size(); ++i)
        EXPECT_EQ(f.Row(20 + int(i)), c.rows[i]);
}

const std::string kLongMessage = "lp: " + std::string(90, 'x');

INSTANTIATE_TEST_SUITE_P(
    Messages, SpoolerSays,
    ::testing::Values(
        SpoolerSaysCase{
            "OneLine",
            "lp: The destination is full.\n",
            {"lp: The destination is full.", "Abort, Retry, Fail?F", "        0 file(s) copied"}},
        SpoolerSaysCase{
            "FirstLineOnly", "lp: stopped\nsecond line\n", {"lp: stopped", "Abort, Retry, Fail?F"}},
        // A full row takes the cursor to the next one: no empty row follows.
        SpoolerSaysCase{"CutToTheScreenWidth",
                        kLongMessage + "\n",
                        {kLongMessage.substr(0, 80), "Abort, Retry, Fail?F"}},
        // Host text in UTF-8: a letter the code page has, one it lacks, a tab.
        SpoolerSaysCase{"InThePcsCharacters",
                        "lp: file d\u2019attente \u00e9puis\u00e9e\tici\n",
                        {"lp: file d\xFE"
                         "attente \x82puis\x82"
                         "e ici",
                         "Abort, Retry, Fail?F"}},
        SpoolerSaysCase{"Silent", "", {"Abort, Retry, Fail?F", "        0 file(s) copied"}}),
    [](const auto& p) { return std::string(p.param.name); });

// A spooler that reads none of the job for the timeout is stopped, and DOS
// asks about the device.
TEST(CommandInterpreter, SpoolerThatNeverReadsIsStoppedAndAskedAbout) {
    Fixture f;
    f.pc.Printer().SetTimeoutMillis(300);
    testing::WriteFile(f.folder.Root() / "REPORT.TXT", SampleBytes() + std::string(4 << 20, 'y'));
    f.spooler.SetMode(FakeSpooler::Mode::Stall);
    f.Answer('f');
    EXPECT_EQ(f.Run("copy REPORT.TXT prn"), 0);
    EXPECT_EQ(f.Row(19, 25), "Not ready writing device PRN");
    EXPECT_EQ(f.Row(20), "Abort, Retry, Fail?F");
    EXPECT_EQ(f.Row(21), "        0 file(s) copied");
    EXPECT_EQ(f.spooler.JobsStarted(), 1);
    EXPECT_TRUE(f.spooler.JobStopped(1));
    EXPECT_FALSE(f.spooler.JobSawEndOfInput(1));
}

// The program can end while a copy runs (the terminal goes, a fatal
// error): the copy is left where it is, and the job, never whole, reaches
// no spooler.
TEST(CommandInterpreter, ProgramEndingDuringTheCopyPrintsNothing) {
    testing::TempFolder folder;
    FakeSpooler spooler;
    spooler.InstallLp();
    testing::WriteFile(folder.Root() / "REPORT.TXT", std::string(2 << 20, 'r'));
    struct EndingHost : HeadlessHost {
        int polls = 0;
        void Poll(Machine& machine) override {
            HeadlessHost::Poll(machine);
            if (machine.Printer().JobOpen() && ++polls > 3) throw ProgramExit{1};
        }
    } host;
    {
        Machine pc(MachineConfig{}, host);
        pc.Printer().SetEnvironment(spooler.Environment());
        ASSERT_TRUE(pc.Files().SetCurrentHostDirectory(folder.Root().string()));
        EXPECT_THROW(
            pc.Dos().Execute(std::string(kCommandInterpreterPath), "/C copy REPORT.TXT prn\r"),
            ProgramExit);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(spooler.JobsStarted(), 0);
}

struct GiveUpCase {
    const char* name;
    char key;
    bool noClient;
    std::vector<std::string> rows;  // rows 20 and on
};

class GivingUp : public ::testing::TestWithParam<GiveUpCase> {};

TEST_P(GivingUp, AfterDeviceFailureNothingPrints) {
    const auto& c = GetParam();
    Fixture f;
    testing::WriteFile(f.folder.Root() / "REPORT.TXT", "text\r\n");
    if (c.noClient) {
        // With the lp program gone there is nothing to start, and the user sees the same message
        // as when the spooler refuses the job.
        std::filesystem::remove(f.spooler.Folder() / "lp");
    } else {
        f.spooler.SetMode(FakeSpooler::Mode::Refuse);
    }
    f.Answer(c.key);
    EXPECT_EQ(f.Run("copy REPORT.TXT prn"), 0);
    EXPECT_EQ(f.Row(19, 25), "Not ready writing device PRN");
    for (size_t i = 0; i < c.rows.size(); ++i)
        EXPECT_EQ(f.Row(20 + int(i)), c.rows[i]);
    // The row after the expected ones must be blank. For Abort that is row 21, which shows that
    // Abort, unlike Fail, writes no count of copied files.
    EXPECT_EQ(f.Row(20 + int(c.rows.size())), "");
    EXPECT_EQ(f.spooler.JobData(1), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, GivingUp,
    ::testing::Values(
        GiveUpCase{"Fail", 'f', false, {"Abort, Retry, Fail?F", "        0 file(s) copied"}},
        GiveUpCase{"Abort", 'A', false, {"Abort, Retry, Fail?A"}},
        GiveUpCase{
            "FailWithoutSpooler", 'F', true, {"Abort, Retry, Fail?F", "        0 file(s) copied"}}),
    [](const auto& p) { return std::string(p.param.name); });

struct ReadFaultCase {
    const char* name;
    char key;
    bool printed;
    std::vector<std::string> rows;  // rows 20 and on
};

class ReadFault : public ::testing::TestWithParam<ReadFaultCase> {};

TEST_P(ReadFault, IsAskedAboutWithTheDriveAndNeverPrintsPartOfTheFile) {
    const auto& c = GetParam();
    Fixture f;
    const std::string bytes = SampleBytes();
    testing::WriteFile(f.folder.Root() / "REPORT.TXT", bytes);
    const FarPointer before = f.pc.Vectors().Get(InterruptVectors::kCriticalError);
    // The fault strikes one read only, so a single Retry is enough for the copy to succeed.
    f.pc.Files().InjectReadFault();
    f.Answer(c.key);
    EXPECT_EQ(f.Run("copy REPORT.TXT prn"), 0);
    EXPECT_EQ(f.Row(19, 25), "Read fault error reading drive C");
    for (size_t i = 0; i < c.rows.size(); ++i)
        EXPECT_EQ(f.Row(20 + int(i)), c.rows[i]);
    // It is the whole file or no job data at all; bytes read before the answer must not reach the
    // printer.
    EXPECT_EQ(f.spooler.JobData(1), c.printed ? std::optional(bytes) : std::nullopt);
    // The program's own critical-error vector is back once the copy is over.
    EXPECT_EQ(f.pc.Vectors().Get(InterruptVectors::kCriticalError).Linear(), before.Linear());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReadFault,
    ::testing::Values(
        ReadFaultCase{"Retry", 'r', true, {"Abort, Retry, Fail?R", "        1 file(s) copied"}},
        ReadFaultCase{"Fail", 'f', false, {"Abort, Retry, Fail?F", "        0 file(s) copied"}},
        // Abort ends the copy, not the program that ran it.
        ReadFaultCase{"Abort", 'a', false, {"Abort, Retry, Fail?A", ""}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace orvante
