#include "platform/printer_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fake_spooler.h"

namespace orvante {
namespace {

using testing::FakeSpooler;

std::string EveryByte(size_t repeat) {
    std::string bytes;
    for (size_t r = 0; r < repeat; ++r) {
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>(b);
    }
    return bytes;
}

bool PrintJob(PrinterDevice& printer, const std::string& bytes) {
    if (!printer.Open()) return false;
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

TEST(PrinterDevice, JobReachesLpUnchangedOnItsStandardInput) {
    FakeSpooler spooler;
    spooler.InstallLp();
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment());
    // Every byte value, CR LF, Ctrl-Z and NUL included, and more than any
    // socket buffer holds, so the writes must wait for the spooler.
    const std::string bytes = EveryByte(8 * 1024);
    ASSERT_TRUE(PrintJob(printer, bytes));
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
    ASSERT_TRUE(PrintJob(printer, "x"));
    EXPECT_EQ(spooler.JobArguments(1), c.arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, PrinterDestination,
    ::testing::Values(
        DestinationCase{"Default", {}, false, {"-s"}},
        DestinationCase{"Lpdest", {"LPDEST=office"}, false, {"-s", "-d", "office"}},
        DestinationCase{"Printer", {"PRINTER=hall"}, false, {"-s", "-d", "hall"}},
        DestinationCase{"LpdestBeforePrinter",
                        {"PRINTER=hall", "LPDEST=office"},
                        false,
                        {"-s", "-d", "office"}},
        DestinationCase{
            "EmptyLpdestIgnored", {"LPDEST=", "PRINTER=hall"}, false, {"-s", "-d", "hall"}},
        // Shell syntax in a destination is one argument, never a command.
        DestinationCase{
            "HostileName", {"LPDEST=a b;touch x|$(id)"}, false, {"-s", "-d", "a b;touch x|$(id)"}},
        DestinationCase{"LprDefault", {}, true, {}},
        DestinationCase{"LprWithPrinter", {"PRINTER=hall"}, true, {"-P", "hall"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PrinterDevice, WithoutAnySpoolerClientTheFirstByteFails) {
    FakeSpooler spooler;  // an empty folder on PATH
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment());
    EXPECT_TRUE(printer.Open());
    EXPECT_FALSE(printer.Write(std::vector<uint8_t>{'x'}));
    EXPECT_FALSE(printer.JobOpen());
    EXPECT_FALSE(printer.Close());
    EXPECT_FALSE(printer.Ready());
}

struct FailureCase {
    const char* name;
    FakeSpooler::Mode mode;
    size_t bytes;
    bool stoppedBeforeTheEnd;  // the device had to stop it while it read
};

class PrinterFailure : public ::testing::TestWithParam<FailureCase> {};

// A spooler that refuses, fails, stops reading or never finishes makes the
// device fail, without printing the job and without harming the program (a
// write to a spooler that is gone must not raise SIGPIPE).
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
                      FailureCase{"StopsReading", FakeSpooler::Mode::Stall, 8 << 20, true},
                      FailureCase{"NeverFinishes", FakeSpooler::Mode::SlowExit, 100, false}),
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
    int busy = 0;
    size_t readWhileBusy = 0;
    printer.SetWhileBusy([&] {
        ++busy;
        readWhileBusy = std::max(readWhileBusy, spooler.JobBytesRead(1));
    });
    const std::string bytes = EveryByte(2 * 1024);  // 512 KiB, more than a socket holds
    ASSERT_TRUE(PrintJob(printer, bytes));
    EXPECT_EQ(spooler.JobData(1), bytes);
    EXPECT_GT(busy, 10);
    // The work was done while the spooler was reading, not only before it.
    EXPECT_GT(readWhileBusy, 64u * 1024);
}

// Work that throws while the device waits (the program ending) leaves the
// job open; it is stopped with the device, before the spooler sees the end.
TEST(PrinterDevice, BusyWorkThatThrowsLeavesAJobThatIsNeverPrinted) {
    FakeSpooler spooler;
    spooler.InstallLp();
    spooler.SetMode(FakeSpooler::Mode::Slow);
    struct Ended {};
    {
        PrinterDevice printer;
        printer.SetEnvironment(spooler.Environment());
        printer.SetWhileBusy([&] {
            if (spooler.JobBytesRead(1) > 0) throw Ended{};
        });
        ASSERT_TRUE(printer.Open());
        EXPECT_THROW(printer.Write(std::vector<uint8_t>(1 << 20, 'h')), Ended);
        EXPECT_TRUE(printer.JobOpen());
    }
    EXPECT_TRUE(spooler.JobStopped(1));
    EXPECT_FALSE(spooler.JobSawEndOfInput(1));
    EXPECT_EQ(spooler.JobData(1), std::nullopt);
}

// What the handlers of the ending signals call: every spooler still reading
// is stopped before its input ends; the device then fails as not ready.
TEST(PrinterDevice, UnfinishedJobsAreStoppedForTheProgramsEnd) {
    FakeSpooler spooler;
    spooler.InstallLp();
    spooler.SetMode(FakeSpooler::Mode::Slow);
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment());
    bool stopped = false;
    printer.SetWhileBusy([&] {
        if (!stopped && spooler.JobBytesRead(1) > 0) {
            StopUnfinishedPrintJobs();
            stopped = true;
        }
    });
    EXPECT_FALSE(PrintJob(printer, std::string(1 << 20, 'h')));
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(spooler.JobStopped(1));
    EXPECT_FALSE(spooler.JobSawEndOfInput(1));
    EXPECT_EQ(spooler.JobData(1), std::nullopt);

    // A job that has been given its end is not one to stop.
    spooler.SetMode(FakeSpooler::Mode::Print);
    printer.SetWhileBusy({});
    ASSERT_TRUE(PrintJob(printer, "whole"));
    StopUnfinishedPrintJobs();
    EXPECT_EQ(spooler.JobData(2), "whole");
}

TEST(PrinterDevice, CancelledJobIsNeverPrinted) {
    FakeSpooler spooler;
    spooler.InstallLp();
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment());
    ASSERT_TRUE(printer.Open());
    ASSERT_TRUE(printer.Write(std::vector<uint8_t>(1000, 'h')));
    // Let the spooler get as far as reading the job before it is dropped.
    for (int i = 0; i < 500 && spooler.JobsStarted() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(spooler.JobsStarted(), 1);
    printer.Cancel();
    EXPECT_FALSE(printer.JobOpen());
    EXPECT_EQ(spooler.JobData(1), std::nullopt);
}

TEST(PrinterDevice, JobLeftOpenIsCancelledWithTheDevice) {
    FakeSpooler spooler;
    spooler.InstallLp();
    {
        PrinterDevice printer;
        printer.SetEnvironment(spooler.Environment());
        ASSERT_TRUE(printer.Open());
        ASSERT_TRUE(printer.Write(std::vector<uint8_t>(10, 'h')));
    }
    EXPECT_EQ(spooler.JobData(1), std::nullopt);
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
    if (*c.defaultQueue) spooler.SetDefault(c.defaultQueue);
    for (const auto& [queue, accepting] : c.queues)
        spooler.SetQueue(queue, accepting);
    PrinterDevice printer;
    printer.SetEnvironment(spooler.Environment(c.environment));
    EXPECT_EQ(printer.Ready(), c.ready);
}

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
    EXPECT_FALSE(printer.Ready());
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
    EXPECT_EQ(spooler.LpqCalls(), (std::vector<std::string>{"-P", "hall", "-P", "hall"}));
}

TEST(SpoolerEnvironment, FindsOnlyExecutableFilesAlongPath) {
    testing::TempFolder a, b;
    testing::WriteFile(a.Root() / "lp", "not executable");
    std::filesystem::create_directory(a.Root() / "lpr");
    testing::WriteFile(b.Root() / "lp", "#!/bin/sh\n");
    chmod((b.Root() / "lp").c_str(), 0755);
    const std::vector<std::string> env{"PATH=" + a.Root().string() + ":" + b.Root().string()};
    EXPECT_EQ(spooler::FindProgram(env, "lp"), (b.Root() / "lp").string());
    EXPECT_EQ(spooler::FindProgram(env, "lpr"), std::nullopt);
}

}  // namespace
}  // namespace orvante
