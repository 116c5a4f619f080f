#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/owned_fd.h"

namespace orvante {

// The printer device PRN. It stands for the host's print spooler
// (PrintSpooler): the bytes of a job are collected in an unnamed temporary
// file, and only when the job is closed is the spooler started, with the
// complete file as its standard input. A job is whole or absent: one that
// does not reach its close, whatever ends it (a cancel, a failure, the
// program killed), never reaches a spooler; and a spooler that was given a
// whole job is left to finish it, the program's end included. Only one that
// reads none of it for the timeout is stopped.
class PrinterDevice {
public:
    PrinterDevice();
    ~PrinterDevice();  // an open job is cancelled
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;

    // The environment the spooler's programs are looked for on (PATH) and run
    // with ("NAME=value" entries). Without one, the process's own at each use.
    void SetEnvironment(std::vector<std::string> variables);
    void UseProcessEnvironment();

    // Work done again and again while the device is busy (collecting a job,
    // waiting for the spooler to take it or to answer), so that the
    // machine's host can take in keys and show the screen meanwhile. It may
    // throw: the job then stays open until it is cancelled.
    void SetWhileBusy(std::function<void()> work) { whileBusy_ = std::move(work); }

    // The printer's status at this moment: a spooler client is installed, its
    // scheduler runs, there is a destination, and it accepts jobs.
    bool Ready();

    // One print job: the bytes written between Open and Close, named title
    // in the spooler's queue (its default name when empty). Each call answers
    // false when the device failed (not ready). A job of no bytes reaches no
    // spooler and succeeds, as an empty file copied to a PC's printer does.
    bool Open(std::string title = {});
    bool Write(std::span<const uint8_t> bytes);
    // Starts the spooler on the whole job and waits for it: true once it has
    // taken the job. A spooler that reads none of the job for the timeout is
    // stopped and the job is gone. One that has read all of it but has not
    // finished within the long wait leaves the job handed over.
    bool Close();
    // Drops an open job: unprinted when it never reached a spooler, left to
    // the spooler to finish when it did.
    void Cancel();
    bool JobOpen() const { return job_.open; }
    // The spooler has read the whole job and not yet finished with it: the
    // job stays open, Close waits for the same spooler again, and the job is
    // never given to a spooler a second time.
    bool JobHandedOver() const { return job_.handedOver; }

    // What the host said about the last job that failed: the first line the
    // spooler wrote on its error output, or why the job could not be kept
    // (host text); empty when nothing was said.
    const std::string& SpoolerMessage() const { return message_; }

    // How long the spooler may go without reading any of its job before the
    // device counts as not ready.
    void SetTimeoutMillis(int millis) { timeoutMillis_ = millis; }
    // How long a spooler that has read the whole job may take to finish with
    // it before the device counts as not ready.
    void SetLongWaitMillis(int millis) { longWaitMillis_ = millis; }
    // The folder the jobs are kept in; without one, TMPDIR else /tmp.
    void SetJobFolder(std::string folder) { jobFolder_ = std::move(folder); }

private:
    struct Job {
        bool open = false;
        std::string title;
        OwnedFd data;       // the job so far, in a file of no name
        uint64_t size = 0;  // its bytes
        ChildProcess spooler;
        OwnedFd errors;  // our end of the spooler's error output
        std::string said;
        bool handedOver = false;
    };
    std::vector<std::string> Environment() const;
    bool Keep(std::span<const uint8_t> bytes);
    bool StartSpooler();
    bool AwaitSpooler();
    void Busy();
    void TakeErrors();
    // The job ends: whatever the device was doing with it, it is forgotten.
    void EndJob();
    // Spoolers that were left to finish a job and have since ended are
    // waited for.
    void WaitForFinished();

    std::optional<std::vector<std::string>> environment_;
    std::function<void()> whileBusy_;
    Job job_;
    std::vector<ChildProcess> finishing_;  // left to finish a whole job
    std::string message_;
    int timeoutMillis_ = 30000;
    int longWaitMillis_ = 60000;
    std::optional<std::string> jobFolder_;
};

}  // namespace orvante
