#pragma once
#include <cstdint>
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

    // The printer's status at this moment: a spooler client is installed, its
    // scheduler runs, there is a destination, and it accepts jobs.
    bool Ready();

    // One print job: the bytes written between Open and Close. Each call
    // answers false when the device failed (not ready); the job is then gone
    // and nothing of it is printed.
    bool Open();
    bool Write(std::span<const uint8_t> bytes);
    bool Close();   // true when the spooler has taken the whole job
    void Cancel();  // drops an open job unprinted
    bool JobOpen() const { return job_.pid > 0; }

    // How long the spooler may take to accept more bytes, or to finish with
    // the job once it has them all, before the device counts as not ready.
    void SetTimeoutMillis(int millis) { timeoutMillis_ = millis; }

private:
    struct Job {
        int pid = -1;
        int input = -1;  // our end of the spooler's standard input
    };
    std::vector<std::string> Environment() const;
    void EndJob();

    std::optional<std::vector<std::string>> environment_;
    Job job_;
    int timeoutMillis_ = 30000;
};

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

}  // namespace spooler

}  // namespace orvante
