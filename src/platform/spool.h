#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <thread>

#include "platform/compression_format.h"
#include "platform/owned_fd.h"

namespace orvante {

// A stream kept as it arrives: a side thread reads it (decoding it when its
// first bytes are those of a compressed format) into an unnamed temporary
// file, whose bytes the PC's program reads as they come. The file only
// grows; a read past what has arrived finds the end of the file for now.
// Memory stays a few buffers whatever the stream's size.
//
// When the temporary file cannot be made or written (the folder is full or
// cannot be written), the spool keeps what was stored and reads the rest
// of the stream to its end, dropping it, so that the producer is not left
// blocked; nothing is stored that did not arrive.
class Spool {
public:
    enum class Ending {
        Arriving,    // the side thread is still reading
        Complete,    // the whole stream is stored
        NotKept,     // the temporary file took no more: the rest was dropped
        NotDecoded,  // the compressed data was damaged or cut short there
        NotRead,     // the stream could not be read on (a host error)
    };
    struct Options {
        bool decode = true;
        // Where the temporary file goes; empty for TMPDIR, else /tmp.
        std::string folder;
        // For the tests: the temporary file takes no more than this, as a
        // full folder would; -1 for no limit of the spool's own.
        int64_t sizeLimit = -1;
    };

    // Takes over sourceFd (read from its position on, closed when the spool
    // goes) and starts reading it.
    Spool(int sourceFd, Options options);
    // Stops the side thread, which may be waiting on a quiet pipe, and lets
    // the temporary file go.
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    // The bytes stored so far: the file's size for now.
    int64_t Arrived() const { return arrived_.load(std::memory_order_acquire); }
    // How the stream ended; Arriving while it has not. Once it is anything
    // else, Arrived() is final.
    Ending End() const { return ending_.load(std::memory_order_acquire); }
    // What the first bytes said, once the stream has ended.
    CompressionFormat Format() const { return format_.load(std::memory_order_acquire); }
    // Up to into.size() stored bytes from offset: the count, fewer past what
    // has arrived (0 there); -1 when the host fails. Any thread.
    int64_t ReadAt(int64_t offset, std::span<uint8_t> into) const;
    // The temporary file, for reading only (an empty one when none could be
    // made): the DOS layer serves reads from it as from any host file.
    int Descriptor() const { return file_.Get(); }
    // Waits up to `most` for the first bytes (or the end): a viewer that
    // opens the text a moment later shows its first page in its first frame.
    void WaitForFirstBytes(std::chrono::microseconds most) const;
    // Waits until the stream has ended (the tests, and a caller that needs
    // it whole).
    void WaitForEnd() const;

private:
    void Fill(Options options);

    OwnedFd source_;
    OwnedFd file_;
    bool keeps_;  // the temporary file could be made
    int stopRead_ = -1;
    int stopWrite_ = -1;
    std::atomic<int64_t> arrived_{0};
    std::atomic<Ending> ending_{Ending::Arriving};
    std::atomic<CompressionFormat> format_{CompressionFormat::None};
    std::thread thread_;
};

}  // namespace orvante
