#include "platform/printer_device.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fake_spooler.h"
#include "platform/ending_signals.h"
#include "platform/print_spooler.h"

namespace orvante {
namespace {

using testing::FakeSpooler;

// Returns 256 * repeat bytes. The counter is an int because an 8-bit one could never reach 256 and
// end the loop.
std::string EveryByte(size_t repeat) {
    std::string bytes;
    for (size_t r = 0; r < repeat; ++r) {
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>(b);
    }
    return bytes;
}

bool PrintJob(PrinterDevice& printer, const std::string& bytes, const std::string& title = {}) {
    if (!printer.Open(title)) return false;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // In uneven pieces, as a copy hands them over.
    size_t at = 0;
    for (size_t piece = 1; at < bytes.size(); piece = piece * 3 + 1) {
        const size_t n = std::min(piece, bytes.size() - at);
        if (!printer.Write({data + at, n})) return false;
        at += n;
    }
    return printer.Close();
}

// Waits a while for something a spooler left to run on does by itself.
template <typename Condition>
bool Eventually(Condition condition) {
    for (int i = 0; i < 2000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

TEST(PrinterDevice, JobReachesLpUnchangedOnItsStandardInput) {
    FakeSpooler spooler;
    spooler.InstallLp();
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment());
    // Every byte value, CR LF, Ctrl-Z and NUL included, and more than any
    // socket buffer holds, so the writes must wait for the spooler.
    const std::string bytes = EveryByte(8 * 1024);
    ASSERT_TRUE(PrintJob(printer, bytes));
    // The script renames its data file into place just before it exits, so reading it here relies
    // on Close having waited for that exit.
    EXPECT_EQ(spooler.JobData(1), bytes);
    EXPECT_EQ(spooler.JobArguments(1), (std::vector<std::string>{"-s"}));
    EXPECT_FALSE(printer.JobOpen());
}

// lp refuses an empty standard input; a job of no bytes must succeed
// without a spooler, installed or not, as an empty file copied to a PC's
// printer does.
TEST(PrinterDevice, EmptyJobReachesNoSpoolerAndSucceeds) {
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "with lp" : "without any spooler");
        FakeSpooler spooler;
        if (installed) spooler.InstallLp();
        PrinterDevice printer;
        printer.SetEnvironment(spooler.Environment());
        ASSERT_TRUE(printer.Open());
        ASSERT_TRUE(printer.Write({}));
        EXPECT_TRUE(printer.Close());
        EXPECT_EQ(spooler.JobsStarted(), 0);
        EXPECT_FALSE(printer.JobOpen());
    }
}

struct DestinationCase {
    const char* name;
    std::vector<std::string> environment;
    bool lprOnly;
    std::string title;
    std::vector<std::string> arguments;
};

class PrinterDestination : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(PrinterDestination, ChosenAsLpChoosesIt) {
    const auto& c = GetParam();
    FakeSpooler spooler;
    if (c.lprOnly) {
        spooler.InstallLpr();
    } else {
        spooler.InstallLp();
        spooler.InstallLpr();  // lp is preferred when both are there
    }
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment(c.environment));
    ASSERT_TRUE(PrintJob(printer, "x", c.title));
    EXPECT_EQ(spooler.JobArguments(1), c.arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, PrinterDestination,
    ::testing::Values(
        DestinationCase{"Default", {}, false, "", {"-s"}},
        DestinationCase{"Lpdest", {"LPDEST=office"}, false, "", {"-s", "-d", "office"}},
        DestinationCase{"Printer", {"PRINTER=hall"}, false, "", {"-s", "-d", "hall"}},
        DestinationCase{"LpdestBeforePrinter",
                        {"PRINTER=hall", "LPDEST=office"},
                        false,
                        "",
                        {"-s", "-d", "office"}},
        DestinationCase{
            "EmptyLpdestIgnored", {"LPDEST=", "PRINTER=hall"}, false, "", {"-s", "-d", "hall"}},
        // Shell syntax in a destination or a title is one argument, never a
        // command.
        DestinationCase{"HostileName",
                        {"LPDEST=a b;touch x|$(id)"},
                        false,
                        "",
                        {"-s", "-d", "a b;touch x|$(id)"}},
        DestinationCase{"Titled", {}, false, "REPORT.TXT", {"-s", "-t", "REPORT.TXT"}},
        DestinationCase{"TitledWithDestination",
                        {"LPDEST=office"},
                        false,
                        "-a b;$(id).txt",
                        {"-s", "-d", "office", "-t", "-a b;$(id).txt"}},
        DestinationCase{"LprDefault", {}, true, "", {}},
        DestinationCase{"LprWithPrinter", {"PRINTER=hall"}, true, "", {"-P", "hall"}},
        DestinationCase{"LprTitled",
                        {"PRINTER=hall"},
                        true,
                        "my notes.txt",
                        {"-P", "hall", "-J", "my notes.txt"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PrinterDevice, WithoutAnySpoolerClientTheCloseFails) {
    FakeSpooler spooler;  // an empty folder on PATH
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment());
    EXPECT_TRUE(printer.Open());
    EXPECT_TRUE(printer.Write(std::vector<uint8_t>{'x'}));
    EXPECT_FALSE(printer.Close());
    EXPECT_FALSE(printer.JobOpen());
    EXPECT_FALSE(printer.Ready());
}

// The job is collected whole before any spooler sees it: none runs while
// the bytes come, and a job that never reaches its close (cancelled, or
// left open when the device goes) reaches no spooler at all.
TEST(PrinterDevice, SpoolerStartsOnlyOnTheWholeJob) {
    FakeSpooler spooler;
    spooler.InstallLp();
    const std::string bytes = EveryByte(4 * 1024);  // 1 MiB
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    enum class End { Close, Cancel, DeviceGone };
    for (End end : {End::Close, End::Cancel, End::DeviceGone}) {
        SCOPED_TRACE(static_cast<int>(end));
        const int before = spooler.JobsStarted();
        {
            PrinterDevice printer;
            printer.SetEnvironment(spooler.Environment());
            ASSERT_TRUE(printer.Open());
            for (size_t at = 0; at < bytes.size(); at += 65536) {
                ASSERT_TRUE(printer.Write({data + at, std::min<size_t>(65536, bytes.size() - at)}));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(spooler.JobsStarted(), before) << "a spooler ran before the job was whole";
            if (end == End::Close) {
                ASSERT_TRUE(printer.Close());
            } else if (end == End::Cancel) {
                printer.Cancel();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (end == End::Close) {
            ASSERT_EQ(spooler.JobsStarted(), before + 1);
            EXPECT_EQ(spooler.JobData(before + 1), bytes);
        } else {
            EXPECT_EQ(spooler.JobsStarted(), before);
        }
    }
}

// The job waits in a file of no name in TMPDIR: nothing is left there, and
// nothing is seen there, while it is collected.
TEST(PrinterDevice, JobIsKeptInAFileWithoutAName) {
    FakeSpooler spooler;
    spooler.InstallLp();
    testing::TempFolder tmp;
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment());
    const char* old = ::getenv("TMPDIR");
    const std::string oldTmpdir = old ? old : "";
    ::setenv("TMPDIR", tmp.Path().c_str(), 1);
    ASSERT_TRUE(printer.Open());
    ASSERT_TRUE(printer.Write(std::vector<uint8_t>(5000, 'k')));
    if (old) {
        ::setenv("TMPDIR", oldTmpdir.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Root()));
    // The collected job is in that folder all the same.
    bool held = false;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(fd.path(), error).string();
        held |= !error && target.starts_with(tmp.Path() + "/");
    }
    EXPECT_TRUE(held);
    ASSERT_TRUE(printer.Close());
    EXPECT_EQ(spooler.JobData(1), std::string(5000, 'k'));
}

// A job that cannot be kept (no room, no folder for it) fails the device
// with the host's reason, and reaches no spooler.
TEST(PrinterDevice, JobThatCannotBeKeptFailsWithTheReason) {
    FakeSpooler spooler;
    spooler.InstallLp();
    testing::TempFolder tmp;
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment());
    printer.SetJobFolder(tmp.Path("gone"));
    ASSERT_TRUE(printer.Open());
    EXPECT_FALSE(printer.Write(std::vector<uint8_t>(100, 'k')));
    EXPECT_FALSE(printer.JobOpen());
    EXPECT_EQ(printer.SpoolerMessage(), "Cannot keep the print job: No such file or directory");
    EXPECT_FALSE(printer.Close());

    printer.SetJobFolder(tmp.Path());
    ASSERT_TRUE(PrintJob(printer, "kept"));
    EXPECT_EQ(printer.SpoolerMessage(), "");
    EXPECT_EQ(spooler.JobsStarted(), 1);
    EXPECT_EQ(spooler.JobData(1), "kept");
}

struct FailureCase {
    const char* name;
    FakeSpooler::Mode mode;
    size_t bytes;
    bool stoppedBeforeTheEnd;  // the device had to stop it before it read all
};

class PrinterFailure : public ::testing::TestWithParam<FailureCase> {};

// A spooler that refuses, fails or never reads makes the device fail,
// without printing the job; the next job is given to a spooler again.
TEST_P(PrinterFailure, DeviceFailsAndNothingIsPrinted) {
    const auto& c = GetParam();
    FakeSpooler spooler;
    spooler.InstallLp();
    spooler.SetMode(c.mode);
    PrinterDevice printer;
    printer.SetTimeoutMillis(300);
    printer.SetEnvironment(spooler.Environment());
    EXPECT_FALSE(PrintJob(printer, std::string(c.bytes, 'p')));
    EXPECT_FALSE(printer.JobOpen());
    EXPECT_EQ(spooler.JobData(1), std::nullopt);
    if (c.stoppedBeforeTheEnd) {
        EXPECT_TRUE(spooler.JobStopped(1));
        EXPECT_FALSE(spooler.JobSawEndOfInput(1));
    }

    // The next job goes through once the spooler works again.
    spooler.SetMode(FakeSpooler::Mode::Print);
    ASSERT_TRUE(PrintJob(printer, "again"));
    EXPECT_EQ(spooler.JobData(2), "again");
}

INSTANTIATE_TEST_SUITE_P(
    Spoolers, PrinterFailure,
    ::testing::Values(FailureCase{"ExitsWithError", FakeSpooler::Mode::Fail, 100, false},
                      FailureCase{"RefusesBeforeReading", FakeSpooler::Mode::Refuse, 8 << 20,
                                  false},
                      FailureCase{"NeverReads", FakeSpooler::Mode::Stall, 8 << 20, true}),
    [](const auto& p) { return std::string(p.param.name); });

struct MessageCase {
    const char* name;
    FakeSpooler::Mode mode;
    const char* said;  // nullptr: says nothing
    const char* message;
};

class SpoolerMessage : public ::testing::TestWithParam<MessageCase> {};

// A failed job keeps the spooler's own first line, so the user can be told
// why; the next job starts without it.
TEST_P(SpoolerMessage, FailedJobKeepsWhatTheSpoolerSaid) {
    const auto& c = GetParam();
    FakeSpooler spooler;
    spooler.InstallLp();
    spooler.SetMode(c.mode);
    if (c.said) spooler.SetMessage(c.said);
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment());
    EXPECT_FALSE(PrintJob(printer, "text\r\n"));
    EXPECT_EQ(printer.SpoolerMessage(), c.message);

    spooler.SetMode(FakeSpooler::Mode::Print);
    ASSERT_TRUE(PrintJob(printer, "again"));
    EXPECT_EQ(printer.SpoolerMessage(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Spoolers, SpoolerMessage,
    ::testing::Values(
        MessageCase{"AfterReading", FakeSpooler::Mode::Fail, "lp: the disk is full\n",
                    "lp: the disk is full"},
        MessageCase{"BeforeReading", FakeSpooler::Mode::Refuse,
                    "lp: no such destination \"office\"\n", "lp: no such destination \"office\""},
        MessageCase{"FirstLineThatSaysSomething", FakeSpooler::Mode::Fail,
                    "\n  \r\n  lp: queue is stopped \r\nsee the log\n", "lp: queue is stopped"},
        MessageCase{"WithoutLineEnd", FakeSpooler::Mode::Refuse, "lp: refused", "lp: refused"},
        MessageCase{"Silent", FakeSpooler::Mode::Fail, nullptr, ""}),
    [](const auto& p) { return std::string(p.param.name); });

// A spooler that reads slowly keeps the device busy for a long time: its
// busy work runs all along, and the whole job arrives unchanged.
TEST(PrinterDevice, SlowSpoolerGetsTheWholeJobWithTheBusyWorkDoneMeanwhile) {
    FakeSpooler spooler;
    spooler.InstallLp();
    spooler.SetMode(FakeSpooler::Mode::Slow);
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment());
    printer.SetTimeoutMillis(5000);
    int busy = 0;
    size_t readWhileBusy = 0;
    printer.SetWhileBusy([&] {
        ++busy;
        readWhileBusy = std::max(readWhileBusy, spooler.JobBytesRead(1));
    });
    const std::string bytes = EveryByte(2 * 1024);  // 512 KiB
    ASSERT_TRUE(PrintJob(printer, bytes));
    EXPECT_EQ(spooler.JobData(1), bytes);
    EXPECT_GT(busy, 10);
    // The work was done while the spooler was reading, not only before it.
    EXPECT_GT(readWhileBusy, 64u * 1024);
}

// Once a spooler has been started on a whole job, nothing the program does
// stops it halfway: not work that throws while it is waited for (the
// program ending), not the ending signals' stop during or after the close.
TEST(PrinterDevice, SpoolerGivenTheWholeJobIsNeverStopped) {
    enum class Ending { BusyWorkThrows, SignalDuringTheClose, SignalAfterTheClose };
    for (Ending ending :
         {Ending::BusyWorkThrows, Ending::SignalDuringTheClose, Ending::SignalAfterTheClose}) {
        SCOPED_TRACE(static_cast<int>(ending));
        FakeSpooler spooler;
        spooler.InstallLp();
        spooler.SetMode(FakeSpooler::Mode::Slow);
        const std::string bytes(256 << 10, 'w');
        struct Ended {};
        {
            PrinterDevice printer;
            printer.SetEnvironment(spooler.Environment());
            printer.SetTimeoutMillis(5000);
            printer.SetWhileBusy([&] {
                if (spooler.JobBytesRead(1) == 0) return;
                if (ending == Ending::BusyWorkThrows) throw Ended{};
                if (ending == Ending::SignalDuringTheClose) children_to_stop::StopAll();
            });
            if (ending == Ending::BusyWorkThrows) {
                ASSERT_TRUE(printer.Open());
                ASSERT_TRUE(
                    printer.Write({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
                EXPECT_THROW(printer.Close(), Ended);
                EXPECT_TRUE(printer.JobOpen());
            } else {
                EXPECT_TRUE(PrintJob(printer, bytes));
                if (ending == Ending::SignalAfterTheClose) children_to_stop::StopAll();
            }
        }
        EXPECT_TRUE(Eventually([&] { return spooler.JobData(1).has_value(); }));
        EXPECT_EQ(spooler.JobData(1), bytes);
        EXPECT_FALSE(spooler.JobStopped(1));
    }
}

// The state queries die with the program: the ending signals' stop ends one
// that hangs. Each query gives its place back once it is over, so however
// many ran before, the next one is still stopped.
TEST(PrinterDevice, QueryThatHangsIsStoppedAtTheProgramsEnd) {
    FakeSpooler spooler;
    spooler.MakeReady();
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment());
    for (int i = 0; i < 17; ++i)
        ASSERT_TRUE(printer.Ready());
    spooler.SetLpstatStalls(true);
    std::filesystem::remove(spooler.Folder() / "lpstat.pid");
    bool stopped = false;
    printer.SetWhileBusy([&] {
        if (!stopped && spooler.LpstatRan()) {
            children_to_stop::StopAll();
            stopped = true;
        }
    });
    EXPECT_FALSE(printer.Ready());
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(spooler.LpstatStopped());
}

// A spooler that has read all of the job but is slow to exit (a busy
// queue) has taken it: the device waits for it past the reading timeout;
// after the long wait it counts as not ready and keeps the job handed over,
// and a second close waits for the same spooler rather than giving the job
// again.
TEST(PrinterDevice, SpoolerSlowToExitAfterReadingAllHasTheJob) {
    struct Case {
        const char* name;
        double exitDelaySeconds;
        int longWaitMillis;
        bool firstClose;
    } cases[] = {{"WithinTheLongWait", 1.0, 10000, true}, {"PastTheLongWait", 1.0, 200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSpooler spooler;
        spooler.InstallLp();
        spooler.SetMode(FakeSpooler::Mode::SlowExit);
        spooler.SetExitDelay(c.exitDelaySeconds);
        PrinterDevice printer;
        printer.SetEnvironment(spooler.Environment());
        printer.SetTimeoutMillis(100);
        printer.SetLongWaitMillis(c.longWaitMillis);
        int busy = 0;
        printer.SetWhileBusy([&] { ++busy; });
        EXPECT_EQ(PrintJob(printer, "a whole job\r\n"), c.firstClose);
        EXPECT_GT(busy, 5) << "the host was not served during the wait";
        if (!c.firstClose) {
            EXPECT_TRUE(printer.JobOpen());
            EXPECT_TRUE(printer.JobHandedOver());
            EXPECT_FALSE(printer.Write(std::vector<uint8_t>{'x'})) << "its job cannot change";
            printer.SetLongWaitMillis(10000);
            EXPECT_TRUE(printer.Close());
        }
        EXPECT_FALSE(printer.JobOpen());
        EXPECT_EQ(spooler.JobsStarted(), 1);
        EXPECT_EQ(spooler.JobData(1), "a whole job\r\n");
        EXPECT_FALSE(spooler.JobStopped(1));
    }
}

// Given up on after the long wait and cancelled, such a spooler is left to
// finish its job, and the next job goes to a spooler of its own.
TEST(PrinterDevice, CancelledJobHandedOverIsLeftToTheSpooler) {
    FakeSpooler spooler;
    spooler.InstallLp();
    spooler.SetMode(FakeSpooler::Mode::SlowExit);
    spooler.SetExitDelay(0.5);
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment());
    printer.SetLongWaitMillis(50);
    EXPECT_FALSE(PrintJob(printer, "first"));
    ASSERT_TRUE(printer.JobHandedOver());
    printer.Cancel();
    EXPECT_FALSE(printer.JobOpen());
    spooler.SetMode(FakeSpooler::Mode::Print);
    ASSERT_TRUE(PrintJob(printer, "second"));
    EXPECT_EQ(spooler.JobData(1), "first");
    EXPECT_EQ(spooler.JobData(2), "second");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_FALSE(spooler.JobStopped(1));
}

struct ReadyCase {
    const char* name;
    bool scheduler;
    const char* defaultQueue;  // "" for none
    std::vector<std::pair<std::string, bool>> queues;
    std::vector<std::string> environment;
    bool ready;
};

class PrinterReadiness : public ::testing::TestWithParam<ReadyCase> {};

TEST_P(PrinterReadiness, AsTheSpoolerAnswers) {
    const auto& c = GetParam();
    FakeSpooler spooler;
    spooler.InstallLp();
    spooler.InstallLpstat();
    spooler.SetSchedulerRunning(c.scheduler);
    // The lpstat script looks just for the file's existence, so writing an empty name would
    // announce a default destination with no name.
    if (*c.defaultQueue) spooler.SetDefault(c.defaultQueue);
    for (const auto& [queue, accepting] : c.queues)
        spooler.SetQueue(queue, accepting);
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment(c.environment));
    EXPECT_EQ(printer.Ready(), c.ready);
}

// The script's "not accepting requests" contains "accepting requests" and also exits 0, so neither
// a plain search for those words nor the exit status is enough for DefaultNotAccepting. For
// q/duplex the queue to ask about is q, the part before the slash.
INSTANTIATE_TEST_SUITE_P(
    Spoolers, PrinterReadiness,
    ::testing::Values(
        ReadyCase{"DefaultAccepting", true, "q", {{"q", true}}, {}, true},
        ReadyCase{"SchedulerDown", false, "q", {{"q", true}}, {}, false},
        ReadyCase{"NoDestination", true, "", {{"q", true}}, {}, false},
        ReadyCase{"DefaultNotAccepting", true, "q", {{"q", false}}, {}, false},
        ReadyCase{"LpdestWithoutDefault", true, "", {{"office", true}}, {"LPDEST=office"}, true},
        ReadyCase{"PrinterOverDefault",
                  true,
                  "q",
                  {{"q", true}, {"hall", false}},
                  {"PRINTER=hall"},
                  false},
        ReadyCase{"UnknownLpdest", true, "q", {{"q", true}}, {"LPDEST=nowhere"}, false},
        ReadyCase{"InstanceOfAcceptingQueue", true, "", {{"q", true}}, {"LPDEST=q/duplex"}, true},
        // The answers are read in the C locale whatever the user's is.
        ReadyCase{"UserLocale", true, "q", {{"q", true}}, {"LC_ALL=fr_FR.UTF-8"}, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PrinterDevice, ReadinessAsksTheChosenQueue) {
    FakeSpooler spooler;
    spooler.InstallLp();
    spooler.InstallLpstat();
    spooler.SetSchedulerRunning(true);
    spooler.SetQueue("office", true);
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment({"LPDEST=office"}));
    ASSERT_TRUE(printer.Ready());
    // The log joins the arguments of all calls: -r first, then -a for the queue. There is no -d,
    // since LPDEST already settles the destination.
    EXPECT_EQ(spooler.LpstatCalls(), (std::vector<std::string>{"-r", "-a", "office"}));
}

TEST(PrinterDevice, ReadinessNeedsAClientBesideLpstat) {
    FakeSpooler spooler;
    spooler.InstallLpstat();
    spooler.SetSchedulerRunning(true);
    spooler.SetDefault("q");
    spooler.SetQueue("q", true);
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment());
    // lpstat would answer well on every count, but without lp or lpr nothing could take a job.
    EXPECT_FALSE(printer.Ready());
}

// The status is asked of the spooler the jobs go to: with lp installed, lpq
// does not answer for it.
TEST(PrinterDevice, ReadinessIsTheStatusOfTheSpoolerJobsGoTo) {
    FakeSpooler spooler;
    spooler.InstallLp();
    spooler.InstallLpr();
    spooler.InstallLpq();
    spooler.SetLpqAnswers(true);
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment());
    EXPECT_FALSE(printer.Ready());
    EXPECT_TRUE(spooler.LpqCalls().empty());
}

TEST(PrinterDevice, LprSpoolerIsReadyWhenItsQueueAnswers) {
    FakeSpooler spooler;
    spooler.InstallLpr();
    spooler.InstallLpq();
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment({"PRINTER=hall"}));
    spooler.SetLpqAnswers(false);
    EXPECT_FALSE(printer.Ready());
    spooler.SetLpqAnswers(true);
    EXPECT_TRUE(printer.Ready());
    // The queue is asked again on each call, so a changed answer is noticed; a remembered one
    // would leave a single pair here.
    EXPECT_EQ(spooler.LpqCalls(), (std::vector<std::string>{"-P", "hall", "-P", "hall"}));
}

TEST(SpoolerEnvironment, FindsOnlyExecutableFilesAlongPath) {
    testing::TempFolder a, b;
    testing::WriteFile(a.Root() / "lp", "not executable");
    // A directory usually carries execute permission as well, so testing that permission alone
    // would wrongly find this one.
    std::filesystem::create_directory(a.Root() / "lpr");
    testing::WriteFile(b.Root() / "lp", "#!/bin/sh\n");
    chmod((b.Root() / "lp").c_str(), 0755);
    const std::vector<std::string> env{"PATH=" + a.Root().string() + ":" + b.Root().string()};
    EXPECT_EQ(spooler::FindProgram(env, "lp"), (b.Root() / "lp").string());
    EXPECT_EQ(spooler::FindProgram(env, "lpr"), std::nullopt);
}

}  // namespace
}  // namespace orvante
