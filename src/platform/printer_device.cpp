#include "platform/printer_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/print_spooler.h"
#include "platform/unnamed_temp_file.h"

extern char** environ;

namespace orvante {

namespace {

using Clock = std::chrono::steady_clock;

// The wait for the spooler is cut into slices this long, with the device's
// busy work between them.
constexpr std::chrono::milliseconds kWaitSlice{10};

// What a spooler may write on its error output that is kept: its message is
// one line, and a program that writes more is not read further.
constexpr size_t kMostErrorBytes = 4096;

}  // namespace

PrinterDevice::PrinterDevice() = default;

PrinterDevice::~PrinterDevice() {
    Cancel();
    // Each has a whole job: it goes on without the program.
    for (auto& spooler : finishing_)
        spooler.Leave();
}

void PrinterDevice::SetEnvironment(std::vector<std::string> variables) {
    // Replaces the process environment for everything here: the PATH search, the destination and
    // what the child programs receive.
    environment_ = std::move(variables);
}

void PrinterDevice::UseProcessEnvironment() {
    environment_.reset();
}

std::vector<std::string> PrinterDevice::Environment() const {
    if (environment_) return *environment_;
    std::vector<std::string> variables;
    // Copied anew at each call, so later changes to the process environment are seen.
    for (char** entry = environ; entry && *entry; ++entry)
        variables.emplace_back(*entry);
    return variables;
}

void PrinterDevice::Busy() {
    TakeErrors();
    if (whileBusy_) whileBusy_();
}

void PrinterDevice::WaitForFinished() {
    std::erase_if(finishing_,
                  [](ChildProcess& spooler) { return spooler.WaitFor({}).has_value(); });
}

bool PrinterDevice::Ready() {
    WaitForFinished();
    const auto env = Environment();
    const auto spooler = PrintSpooler::Find(env);
    return spooler && spooler->Ready(env, [this] { Busy(); });
}

bool PrinterDevice::Open(std::string title) {
    Cancel();
    WaitForFinished();
    message_.clear();
    job_.open = true;
    job_.title = std::move(title);
    return true;
}

bool PrinterDevice::Write(std::span<const uint8_t> bytes) {
    // Once a spooler reads the job, the job is what it reads.
    if (!JobOpen() || job_.spooler.Running()) return false;
    if (bytes.empty()) return true;
    if (!Keep(bytes)) {
        EndJob();
        return false;
    }
    Busy();
    return true;
}

bool PrinterDevice::Keep(std::span<const uint8_t> bytes) {
    if (!job_.data) {
        job_.data = jobFolder_ ? OpenUnnamedTempFileIn(*jobFolder_) : OpenUnnamedTempFile();
        if (!job_.data) {
            message_ = std::string("Cannot keep the print job: ") + std::strerror(errno);
            return false;
        }
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(job_.data.Get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            message_ =
                std::string("Cannot keep the print job: ") + std::strerror(n < 0 ? errno : ENOSPC);
            return false;
        }
        bytes = bytes.subspan(static_cast<size_t>(n));
        job_.size += static_cast<uint64_t>(n);
    }
    return true;
}

bool PrinterDevice::Close() {
    if (!JobOpen()) return false;
    if (!job_.spooler.Running()) {
        if (job_.size == 0) {
            job_ = Job{};  // no bytes, no job
            return true;
        }
        if (!StartSpooler()) {
            EndJob();
            return false;
        }
    }
    return AwaitSpooler();
}

bool PrinterDevice::StartSpooler() {
    const auto env = Environment();
    const auto spooler = PrintSpooler::Find(env);
    if (!spooler) return false;
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0) return false;
    job_.errors.Reset(errors[0]);
    const OwnedFd theirs(errors[1]);
    ::fcntl(errors[0], F_SETFL, ::fcntl(errors[0], F_GETFL) | O_NONBLOCK);
    // Its input is the job's own file from the first byte; how far it has
    // read shows in the file's position, which it shares with us.
    if (::lseek(job_.data.Get(), 0, SEEK_SET) != 0) return false;
    job_.spooler = ChildProcess::Start(spooler->client, spooler->JobArguments(job_.title), env,
                                       {.input = job_.data.Get(), .errors = theirs.Get()},
                                       ChildProcess::AtProgramEnd::LeftRunning);
    return job_.spooler.Running();
}

bool PrinterDevice::AwaitSpooler() {
    const auto now = Clock::now();
    auto readingDeadline = now + std::chrono::milliseconds(timeoutMillis_);
    auto finishDeadline = now + std::chrono::milliseconds(longWaitMillis_);
    off_t read = -1;
    for (;;) {
        TakeErrors();
        if (const auto status = job_.spooler.WaitFor(kWaitSlice)) {
            TakeErrors();
            const bool printed = ExitedWell(*status);
            // A spooler that failed did not take the job: a retry gives it
            // again.
            message_ = printed ? "" : spooler::FirstMessageLine(job_.said);
            job_ = Job{};
            return printed;
        }
        const auto at = Clock::now();
        if (const off_t position = ::lseek(job_.data.Get(), 0, SEEK_CUR); position != read) {
            read = position;
            readingDeadline = at + std::chrono::milliseconds(timeoutMillis_);
            if (!job_.handedOver && read >= 0 && static_cast<uint64_t>(read) >= job_.size) {
                job_.handedOver = true;
                finishDeadline = at + std::chrono::milliseconds(longWaitMillis_);
            }
        }
        if (job_.handedOver) {
            if (at >= finishDeadline) {
                message_.clear();
                return false;  // the job stays with the spooler
            }
        } else if (at >= readingDeadline) {
            // It has not read all of the job: it has not taken it.
            job_.spooler.Stop();
            message_.clear();
            EndJob();
            return false;
        }
        Busy();
    }
}

void PrinterDevice::Cancel() {
    if (!JobOpen()) return;
    EndJob();
}

void PrinterDevice::TakeErrors() {
    if (!job_.errors) return;
    char chunk[512];
    for (;;) {
        const ssize_t got = ::read(job_.errors.Get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        const size_t room = kMostErrorBytes - std::min(kMostErrorBytes, job_.said.size());
        job_.said.append(chunk, std::min(room, static_cast<size_t>(got)));
    }
}

void PrinterDevice::EndJob() {
    // A spooler still running has the whole job in its input: it is left to
    // finish it, never stopped halfway through.
    if (job_.spooler.Running()) finishing_.push_back(std::move(job_.spooler));
    job_ = Job{};
}

}  // namespace orvante
