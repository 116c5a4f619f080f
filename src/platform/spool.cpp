#include "platform/spool.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>

#include "platform/byte_stream.h"
#include "platform/stream_text.h"
#include "platform/unnamed_temp_file.h"

namespace orvante {

namespace {

// Fewer, larger reads of a pipe whose producer writes fast.
constexpr int kPipeBytes = 1024 * 1024;

// Where the side thread stores the stream: the temporary file, as long as
// it takes the bytes; after that, nothing (the stream is still read).
class SpoolSink : public ByteSink {
public:
    SpoolSink(int fd, int64_t limit, std::atomic<int64_t>& arrived)
        : fd_(fd), limit_(limit), arrived_(arrived), failed_(fd < 0) {}

    bool Write(std::span<const uint8_t> bytes) override {
        if (failed_) return true;
        if (limit_ >= 0 && stored_ + static_cast<int64_t>(bytes.size()) > limit_) {
            bytes = bytes.first(static_cast<size_t>(std::max<int64_t>(limit_ - stored_, 0)));
            failed_ = true;
        }
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                failed_ = true;  // full, a quota, a size limit, an I/O error
                break;
            }
            // Published only once written: a reader never sees bytes that
            // are not in the file.
            stored_ += n;
            arrived_.store(stored_, std::memory_order_release);
            bytes = bytes.subspan(static_cast<size_t>(n));
        }
        return true;
    }
    // Straight from the pipe into the file. A file system that cannot take
    // it so is written the usual way; one that is full takes no more.
    int64_t Splice(int pipe, size_t most) override {
        if (failed_) return kCannotSplice;
        if (limit_ >= 0) {
            most = static_cast<size_t>(
                std::min<int64_t>(static_cast<int64_t>(most), limit_ - stored_));
            if (most == 0) return kCannotSplice;  // Write drops what is over
        }
        for (;;) {
            const ssize_t n = ::splice(pipe, nullptr, fd_, nullptr, most, SPLICE_F_MOVE);
            if (n >= 0) {
                stored_ += n;
                arrived_.store(stored_, std::memory_order_release);
                return n;
            }
            if (errno == EINTR) continue;
            // A pipe that does not block, or a file system that takes no
            // splice: read and written instead. Anything else is the file's.
            if (errno != EAGAIN && errno != EINVAL) failed_ = true;
            return kCannotSplice;
        }
    }
    bool Failed() const { return failed_; }

private:
    int fd_;
    int64_t limit_;
    std::atomic<int64_t>& arrived_;
    int64_t stored_ = 0;
    bool failed_;
};

}  // namespace

Spool::Spool(int sourceFd, Options options)
    : source_(sourceFd),
      file_(options.folder.empty() ? OpenUnnamedTempFile() : OpenUnnamedTempFileIn(options.folder)),
      keeps_(file_.Valid()) {
    // Nowhere to keep the stream: readers still find a file, empty.
    if (!keeps_) file_.Reset(::memfd_create("orvante-nothing-kept", MFD_CLOEXEC));
    int stop[2];
    if (::pipe2(stop, O_CLOEXEC) != 0) {
        const int error = errno;
        throw std::system_error(error, std::generic_category(), "cannot watch the stream");
    }
    stopRead_ = stop[0];
    stopWrite_ = stop[1];
    ::fcntl(source_.Get(), F_SETPIPE_SZ, kPipeBytes);  // a pipe only; anything else refuses
    // The side thread takes no signals but those of a failing program,
    // which end it through the program's own handlers.
    sigset_t all, before;
    sigfillset(&all);
    for (const int own : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV})
        sigdelset(&all, own);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
        thread_ = std::thread([this, options = std::move(options)] { Fill(options); });
    } catch (...) {
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        throw;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

Spool::~Spool() {
    const char stop = 1;
    while (::write(stopWrite_, &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    ::close(stopRead_);
    ::close(stopWrite_);
}

void Spool::Fill(Options options) {
    HostByteSource source(source_.Get(), stopRead_);
    SpoolSink sink(keeps_ ? file_.Get() : -1, options.sizeLimit, arrived_);
    const TextEnd end = PassText(source, sink, options.decode);
    format_.store(end.format, std::memory_order_release);
    Ending ending = Ending::Complete;
    if (sink.Failed()) {
        ending = Ending::NotKept;
    } else if (end.status == TextEnd::Status::Damaged) {
        ending = Ending::NotDecoded;
    } else if (end.status == TextEnd::Status::SourceFailed) {
        ending = Ending::NotRead;
    }
    ending_.store(ending, std::memory_order_release);
    ending_.notify_all();
}

int64_t Spool::ReadAt(int64_t offset, std::span<uint8_t> into) const {
    const int64_t arrived = Arrived();
    if (offset >= arrived || !keeps_) return 0;
    const size_t want =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(into.size()), arrived - offset));
    size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(file_.Get(), into.data() + got, want - got,
                                  static_cast<off_t>(offset + static_cast<int64_t>(got)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(got);
}

void Spool::WaitForFirstBytes(std::chrono::microseconds most) const {
    const auto until = std::chrono::steady_clock::now() + most;
    while (Arrived() == 0 && End() == Ending::Arriving && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void Spool::WaitForEnd() const {
    for (Ending e = End(); e == Ending::Arriving; e = End())
        ending_.wait(e, std::memory_order_acquire);
}

}  // namespace orvante
