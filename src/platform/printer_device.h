#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvante {

// The printer device PRN. It stands for the host's print spooler: the bytes
// of one job go to CUPS `lp -s` (or `lpr` where there is no lp) on its
// standard input. The spooler's programs are started with an argument vector,
// never through a shell, so nothing in the printed data or the environment is
// ever read as a command. LPDEST, then PRINTER, choose the destination as they
// do for lp; without either the spooler's default destination is used.
//
// A job is never printed in part: a spooler that has not been given the end
// of its job is stopped before its input can end, whether the job is
// cancelled, the spooler stops reading, the device goes or the program is
// ended by a signal (StopUnfinishedPrintJobs).
class PrinterDevice {
public:
    PrinterDevice();
    ~PrinterDevice();  // an unfinished job is cancelled, never half printed
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;

    // The environment the spooler's programs are looked for on (PATH) and run
    // with ("NAME=value" entries). Without one, the process's own at each use.
    void SetEnvironment(std::vector<std::string> variables);
    void UseProcessEnvironment();

    // Work done again and again while the device is busy with the spooler
    // (handing it a job, waiting for it to take more or to answer), so that
    // the machine's host can take in keys and show the screen meanwhile. It
    // may throw: the job then stays open until it is cancelled.
    void SetWhileBusy(std::function<void()> work) { whileBusy_ = std::move(work); }

    // The printer's status at this moment: a spooler client is installed, its
    // scheduler runs, there is a destination, and it accepts jobs.
    bool Ready();

    // One print job: the bytes written between Open and Close. Each call
    // answers false when the device failed (not ready); the job is then gone
    // and nothing of it is printed. The spooler is started with the job's
    // first byte, so a job of no bytes reaches no spooler and succeeds, as an
    // empty file copied to a PC's printer does.
    bool Open();
    bool Write(std::span<const uint8_t> bytes);
    bool Close();   // true when the spooler has taken the whole job
    void Cancel();  // drops an open job unprinted
    bool JobOpen() const { return job_.open; }

    // The first line the spooler wrote on its error output for the last job
    // that failed (its own words, host text); empty when it said nothing.
    const std::string& SpoolerMessage() const { return message_; }

    // How long the spooler may take to accept more bytes, or to finish with
    // the job once it has them all, before the device counts as not ready.
    void SetTimeoutMillis(int millis) { timeoutMillis_ = millis; }

private:
    struct Job {
        bool open = false;
        int pid = -1;      // the spooler, once the first byte has come
        int input = -1;    // our end of its standard input
        int errors = -1;   // our end of its error output
        int slot = -1;     // where the signal handlers find it
        std::string said;  // what it wrote on its error output
    };
    std::vector<std::string> Environment() const;
    bool StartSpooler();
    void Busy();
    void TakeErrors();
    // Ends the job; a spooler still running after the grace time is stopped.
    void EndJob(std::chrono::milliseconds grace = {});
    void Forget();

    std::optional<std::vector<std::string>> environment_;
    std::function<void()> whileBusy_;
    Job job_;
    std::string message_;
    int timeoutMillis_ = 30000;
};

// Stops every spooler of this process that is reading a job it has not been
// given the end of, before its input can end, so that the job is not
// printed. For the handlers of the signals that end the program: only
// async-signal-safe calls.
void StopUnfinishedPrintJobs();

// The host-side pieces the device is made of, also used by its tests.
namespace spooler {

// The value of NAME in a list of "NAME=value" entries, if it is there.
std::optional<std::string> Variable(const std::vector<std::string>& environment,
                                    std::string_view name);
// The destination LPDEST or PRINTER names (the first that is set and not
// empty), as lp takes it.
std::optional<std::string> ChosenDestination(const std::vector<std::string>& environment);
// The full name of an executable program on the PATH of the environment.
std::optional<std::string> FindProgram(const std::vector<std::string>& environment,
                                       std::string_view name);
// The first line of a program's error output that says something, without
// its line end and surrounding blanks.
std::string FirstMessageLine(std::string_view said);

}  // namespace spooler

}  // namespace orvante
