#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/disk_reads.h"
#include "platform/dos_results.h"
#include "platform/machine.h"
#include "platform/owned_fd.h"

struct stat;

namespace orvante {

class DosFailures;
class Spool;

// Reads an open file for a side processor. It reads at the offsets asked,
// without the handle's position or read buffer, so it may run beside the
// PC's own reads of the file; the PC keeps the handle open while it is used.
class DosSideReader {
public:
    // Up to into.size() bytes at offset: the count read, fewer only at the
    // end of the file; -1 when the host fails.
    int64_t ReadAt(int64_t offset, std::span<uint8_t> into) const;
    // Where the file holds data from offset on (see DosHandles::DataFrom).
    FileData DataFrom(int64_t offset) const;

private:
    friend class DosHandles;
    DosSideReader(int fd, bool mayHaveHoles, std::atomic<uint64_t>& calls, HostReadSeam& seam)
        : fd_(fd), mayHaveHoles_(mayHaveHoles), calls_(&calls), seam_(&seam) {}
    int fd_;
    bool mayHaveHoles_;
    std::atomic<uint64_t>* calls_;
    HostReadSeam* seam_;
};

// The program's file handles: the five standard devices, which give no
// input, and the open files, each with its host descriptor, its position
// and a read buffer of its own, so that a line read followed by a step back
// costs no call to the host in the common case. A file that shrinks or
// changes while it is open gives end of file or an error, never bytes that
// are no longer in it.
class DosHandles {
public:
    static constexpr uint16_t kCount = 20;    // DOS's default FILES per program
    static constexpr uint16_t kStandard = 5;  // stdin, stdout, stderr, aux, prn

    DosHandles(Machine& pc, DosFailures& failures, uint64_t& hostCalls);
    ~DosHandles();
    DosHandles(const DosHandles&) = delete;
    DosHandles& operator=(const DosHandles&) = delete;

    // Opens a host file for reading: the lowest free handle. Only a regular
    // file opens (a FIFO or device is refused without blocking on it).
    DosResult<uint16_t> Open(const std::string& hostPath);
    // A regular file's descriptor, taken over, as a new handle; with the
    // spool whose temporary file it reads, kept while the handle is open.
    DosResult<uint16_t> OpenDescriptor(OwnedFd fd, std::shared_ptr<Spool> spool);
    DosError Close(uint16_t handle);

    // The host descriptor an open handle reads (-1 for none).
    int HostDescriptorOf(uint16_t handle) {
        const OpenHandle* h = HandleOf(handle);
        return h != nullptr ? h->fd : -1;
    }
    // From now on the handle reads the spool's file instead (a compressed
    // file's decoded text), from its start.
    void ServeFromSpool(uint16_t handle, std::shared_ptr<Spool> spool);
    // The spool an open handle reads; nullptr for a host file.
    const Spool* SpoolOf(uint16_t handle) {
        const OpenHandle* h = HandleOf(handle);
        return h != nullptr ? h->spool.get() : nullptr;
    }

    // Up to into.size() bytes (at most 65,535) at the position. Inline for
    // the common case, a read the buffer serves whole: the reader asks for
    // one short line at a time.
    DosResult<uint16_t> Read(uint16_t handle, std::span<uint8_t> into) {
        const size_t want = into.size();
        if (OpenHandle* h = BufferServing(handle); h != nullptr && want - 1 < 0xFFFF) [[likely]] {
            const auto offset = static_cast<size_t>(h->position - h->bufferStart);
            if (offset + want <= h->bufferLength) [[likely]] {
                std::memcpy(into.data(), h->buffer.data() + offset, want);
                h->position += static_cast<int64_t>(want);
                return {DosError::None, static_cast<uint16_t>(want)};
            }
        }
        return ReadThroughHost(handle, into);
    }
    // The bytes from the position on that the buffer holds and a read would
    // now take without asking the host; empty when a read needs the host.
    std::span<const uint8_t> BufferedBytes(uint16_t handle) {
        if (const OpenHandle* h = BufferServing(handle)) [[likely]] {
            const auto offset = static_cast<size_t>(h->position - h->bufferStart);
            return {h->buffer.data() + offset, h->bufferLength - offset};
        }
        return {};
    }
    // Method 0 from the start, 1 from the position, 2 from the end. Methods
    // 0 and 1 only set the position: inline, so that the reader's step back
    // after each line costs no call.
    DosResult<int64_t> Move(uint16_t handle, uint8_t method, int64_t offset) {
        if (method <= 1 && handle < kCount && handles_[handle]) [[likely]] {
            OpenHandle& h = *handles_[handle];
            const int64_t from = method == 0 ? 0 : h.position;
            int64_t to = 0;
            if (!__builtin_add_overflow(from, offset, &to) && to >= 0) [[likely]] {
                h.position = to;
                return {DosError::None, to};
            }
        }
        return MoveThroughHost(handle, method, offset);
    }
    // The size as the handle last saw it, looked at again once after each
    // poll with the check the read buffer needs then anyway.
    DosResult<int64_t> KnownSize(uint16_t handle);
    // How many times the file's modification time has been seen to move
    // since it was opened, looked at as KnownSize looks.
    DosResult<uint64_t> KnownWrites(uint16_t handle);
    std::optional<DosSideReader> SideReaderFor(uint16_t handle);
    // Whether the host file st describes is the one the handle was opened
    // on (a compressed file's handle stands for the file, not its text).
    DosResult<bool> Opened(uint16_t handle, const struct stat& st);
    // Where the file holds data from offset on: the bytes from offset to
    // from are a hole, which reads as zeros, and the data goes on to to.
    // Asked of the host only for a file that keeps fewer blocks than its
    // size needs; any other is all data.
    DosResult<FileData> DataFrom(uint16_t handle, int64_t offset);

    void InjectReadFault() { readFaultPending_ = true; }
    HostReadSeam& ReadSeam() { return seam_; }
    uint64_t SideCalls() const { return sideCalls_.load(std::memory_order_relaxed); }

private:
    struct OpenHandle {
        // Declared, so that the handle is known to be default-constructible
        // before this class is complete.
        OpenHandle() noexcept {}
        int fd = -1;
        int64_t position = 0;
        // The read buffer: bytes of the file from bufferStart, as they were
        // when they were read or last checked. A check is due when the
        // program has polled the host since (it may have waited while
        // someone changed the file).
        std::vector<uint8_t> buffer;
        int64_t bufferStart = 0;
        size_t bufferLength = 0;
        uint64_t checkedAtPoll = 0;
        int64_t mtimeSeconds = 0;
        int64_t mtimeNanos = 0;
        // The modification time last seen, and how often it moved.
        int64_t seenSeconds = 0;
        int64_t seenNanos = 0;
        uint64_t writes = 0;
        // The file's size as the host last gave it or a read showed it.
        int64_t knownSize = 0;
        // The host keeps fewer blocks than the size needs: it may have holes.
        bool mayHaveHoles = false;
        // For a stream or a decoded file, the spool that writes the file.
        std::shared_ptr<Spool> spool;
        // The host file opened, as the host knows it whatever its name.
        uint64_t device = 0;
        uint64_t inode = 0;
    };
    // Takes an open regular file's descriptor as a new handle.
    DosResult<uint16_t> Adopt(OwnedFd fd, std::shared_ptr<Spool> spool);

    // The open handle whose buffer holds the byte at its position and is
    // known to be current; nullptr when a read must go to the host first.
    OpenHandle* BufferServing(uint16_t handle) {
        if (handle >= kCount || !handles_[handle] || readFaultPending_) return nullptr;
        OpenHandle& h = *handles_[handle];
        const int64_t offset = h.position - h.bufferStart;
        if (h.checkedAtPoll != pc_.PollCount() || offset < 0 ||
            static_cast<uint64_t>(offset) >= h.bufferLength)
            return nullptr;
        return &h;
    }
    DosResult<uint16_t> ReadThroughHost(uint16_t handle, std::span<uint8_t> into);
    DosResult<int64_t> MoveThroughHost(uint16_t handle, uint8_t method, int64_t offset);

    OpenHandle* HandleOf(uint16_t handle) {
        return handle < kCount && handles_[handle] ? &*handles_[handle] : nullptr;
    }
    bool IsStandard(uint16_t handle) const { return handle < kStandard && standardOpen_[handle]; }
    static void NoteHostState(OpenHandle& h, const struct stat& st);
    static void NoteWrite(OpenHandle& h, const struct stat& st);
    bool CheckBuffer(OpenHandle& h);
    DosHostRead ReadDirect(OpenHandle& h, std::span<uint8_t> into);
    DosHostRead Fill(OpenHandle& h, size_t atLeast);

    Machine& pc_;
    DosFailures& failures_;
    uint64_t& hostCalls_;
    std::array<std::optional<OpenHandle>, kCount> handles_;
    std::array<bool, kStandard> standardOpen_{true, true, true, true, true};
    bool readFaultPending_ = false;
    std::atomic<uint64_t> sideCalls_{0};  // the side readers'
    HostReadSeam seam_;
};

}  // namespace orvante
