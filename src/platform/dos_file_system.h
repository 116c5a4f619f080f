#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace orvante {

// The answer of a DOS service: DOS's error number (0 when the request
// succeeded) and the value it gives back on success.
template <class T>
struct DosResult {
    uint16_t error = 0;
    T value{};
    bool Ok() const { return error == 0; }
};

// DOS error numbers as the services give them.
namespace dos_error {
constexpr uint16_t kInvalidFunction = 1;
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kTooManyOpenFiles = 4;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;
constexpr uint16_t kInvalidAccessCode = 12;
constexpr uint16_t kInvalidDrive = 15;
constexpr uint16_t kNoMoreFiles = 18;
constexpr uint16_t kFailOnCriticalError = 83;  // the critical-error handler answered fail
constexpr uint16_t kNegativeSeek = 131;
}  // namespace dos_error

// Critical-error numbers a device failure raises through vector 24h.
namespace critical_error {
constexpr uint8_t kDriveNotReady = 2;
constexpr uint8_t kReadFault = 11;
constexpr uint8_t kGeneralFailure = 12;
}  // namespace critical_error

// File attributes, as DOS gives them in the find result and takes them as the
// search attributes of find first.
namespace file_attribute {
constexpr uint8_t kReadOnly = 0x01;
constexpr uint8_t kHidden = 0x02;
constexpr uint8_t kSystem = 0x04;
constexpr uint8_t kVolumeLabel = 0x08;
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kArchive = 0x20;
}  // namespace file_attribute

// The 43-byte find result in the disk transfer area, laid out as DOS lays it.
// Bytes 0 to 20 are the search's own state, which find next reads back.
namespace find_result {
constexpr size_t kSize = 43;
constexpr size_t kAttribute = 21;  // 1 byte
constexpr size_t kTime = 22;       // 16 bits: hours, minutes, seconds / 2
constexpr size_t kDate = 24;       // 16 bits: years since 1980, month, day
constexpr size_t kFileSize = 26;   // 32 bits; larger files read 0FFFFFFFFh
constexpr size_t kName = 30;       // up to 12 characters and a zero byte
}  // namespace find_result

// DOS's file services on the host file system, named after the INT 21h
// functions they stand for.
//
// Drive C: is the host's root, and the current drive; its DOS current
// directory starts as the process's working directory and is kept here (the
// process never changes directory). A: and B: are removable drives with no
// disk: any access raises critical error 2 through vector 24h. Other letters
// are invalid drives. Paths are DOS paths (backslash or slash, "." and "..",
// names matched without regard to case, an exact host name first). Host names
// are UTF-8 and the PC's are code page 437: a host name the code page can show
// is seen in it, and one that is not a valid 8.3 name then (or that the code
// page cannot show) is reached through a BASE~N.EXT alias, which find first and
// next deliver and every lookup accepts, and which names the same host file
// until the program ends. Every service takes a name by the same rule. Only
// regular files and links to them are files: they are all that is found and
// all that opens.
//
// When a device fails during a request the service raises the critical error
// and follows the handler's answer: ignore completes the request as if it had
// succeeded (a read then gives no bytes and leaves the position), retry tries
// again, fail gives error 83, abort ends the program.
class DosFileSystem {
public:
    explicit DosFileSystem(Machine& machine);
    ~DosFileSystem();
    DosFileSystem(const DosFileSystem&) = delete;
    DosFileSystem& operator=(const DosFileSystem&) = delete;

    // 3Dh: opens a file; access code 0 reads. The program never writes, so
    // codes 1 and 2 are refused with access denied, others as invalid.
    DosResult<uint16_t> Open(std::string_view path, uint8_t accessCode);
    // 3Eh.
    uint16_t Close(uint16_t handle);
    // 3Fh: reads up to into.size() bytes (at most 65,535) at the position;
    // the count read, 0 at the end of the file.
    DosResult<uint16_t> Read(uint16_t handle, std::span<uint8_t> into) {
        pc_.NoteWork();
        // Inline for the common case, a read the handle's buffer serves
        // whole: the reader asks for one short line at a time.
        const size_t want = into.size();
        if (OpenHandle* h = BufferServing(handle); h != nullptr && want - 1 < 0xFFFF) [[likely]] {
            const auto offset = static_cast<size_t>(h->position - h->bufferStart);
            if (offset + want <= h->bufferLength) [[likely]] {
                std::memcpy(into.data(), h->buffer.data() + offset, want);
                h->position += static_cast<int64_t>(want);
                return {0, static_cast<uint16_t>(want)};
            }
        }
        return ReadThroughHost(handle, into);
    }
    // Not a DOS function: the bytes from the position on that the handle's
    // read buffer holds and that a read would now take without asking the
    // host; empty when a read needs the host (or will fail). The position
    // stays. The line reader looks for a line's end in place, then moves on.
    std::span<const uint8_t> BufferedBytes(uint16_t handle) {
        pc_.NoteWork();
        if (const OpenHandle* h = BufferServing(handle)) [[likely]] {
            const auto offset = static_cast<size_t>(h->position - h->bufferStart);
            return {h->buffer.data() + offset, h->bufferLength - offset};
        }
        return {};
    }
    // Not a DOS function: reads a handle's file for a side processor. It
    // reads at the offsets asked, without the handle's position or read
    // buffer, so it may run beside the PC's own reads of the file; the PC
    // keeps the handle open while it is used.
    class SideReader {
    public:
        // Up to into.size() bytes at offset: the count read, fewer only at
        // the end of the file; -1 when the host fails.
        int64_t ReadAt(int64_t offset, std::span<uint8_t> into) const;

    private:
        friend class DosFileSystem;
        SideReader(int fd, std::atomic<uint64_t>& calls) : fd_(fd), calls_(&calls) {}
        int fd_;
        std::atomic<uint64_t>* calls_;
    };
    // The reader for an open file's handle; none for another handle.
    std::optional<SideReader> SideReaderFor(uint16_t handle);
    // Not a DOS function: the file's size as the handle last saw it on the
    // host. It is looked at again once after each poll, with the check the
    // read buffer needs then anyway, so asking between polls costs no call
    // to the host. Reads that find more bytes, or the end sooner, correct it.
    DosResult<int64_t> KnownFileSize(uint16_t handle);
    // 42h: method 0 from the start, 1 from the position, 2 from the end; the
    // new position. Positions are 64-bit; past the end is allowed, before the
    // start is not.
    DosResult<int64_t> MoveFilePointer(uint16_t handle, uint8_t method, int64_t offset) {
        pc_.NoteWork();
        // Methods 0 and 1 only set the position: inline, so that the reader's
        // step back after each line costs no call.
        if (method <= 1 && handle < kHandleCount && handles_[handle]) [[likely]] {
            OpenHandle& h = *handles_[handle];
            const int64_t from = method == 0 ? 0 : h.position;
            int64_t to = 0;
            if (!__builtin_add_overflow(from, offset, &to) && to >= 0) [[likely]] {
                h.position = to;
                return {0, to};
            }
        }
        return MoveThroughHost(handle, method, offset);
    }

    // 19h: 0 for A.
    uint8_t GetCurrentDrive();
    // 1Ah: where find first and next put their result (at least 43 bytes; the
    // area must outlive the searches made with it).
    void SetDiskTransferArea(std::span<uint8_t> area);
    // 47h: drive 0 is the current drive, 1 is A. The path of the drive's
    // current directory without drive and leading backslash, with 8.3 names
    // (aliases where the host name needs one); "" for the root.
    DosResult<std::string> GetCurrentDirectory(uint8_t drive);
    // 3Bh: changes the current directory of the path's drive.
    uint16_t ChangeDirectory(std::string_view path);
    // 4Eh and 4Fh: the files that match the file specification's last component
    // with DOS's wildcard rule, in the byte order of their 8.3 names. Hidden
    // and system files only when the attributes ask for them; directories and
    // volume labels never. Error 2 when nothing matches, 3 for a path that is
    // not there, 18 when find next has no more.
    uint16_t FindFirst(std::string_view specification, uint8_t attributes);
    uint16_t FindNext();
    // 59h: the extended error number of the last request that failed.
    uint16_t GetExtendedError();

    // For the host and the tests: make a host directory (absolute) the DOS
    // current directory of C:. False, and nothing changed, when it is not a
    // directory.
    bool SetCurrentHostDirectory(const std::string& hostPath);
    // The host directory that is the current directory of C:.
    std::string CurrentHostDirectory() const;
    // The host path a DOS path names, when it names a file that exists.
    DosResult<std::string> HostPathOf(std::string_view path);
    // The C: path of an absolute host path, as every service takes it back:
    // its components in code page 437, or by their aliases; "" for a path
    // that is not absolute. The way to hand the PC a host file by name.
    std::string DosPathOf(const std::string& hostPath);

    // For the tests: the next read from the host fails as the device would,
    // so that the read-fault path (critical error 11) can be taken.
    void InjectReadFault() { readFaultPending_ = true; }
    // For the tests and benchmarks: how many calls went to the host.
    uint64_t HostCalls() const { return hostCalls_ + sideCalls_.load(std::memory_order_relaxed); }

private:
    static constexpr uint16_t kHandleCount = 20;  // DOS's default FILES per program

    // An open file: its host descriptor, position and read buffer.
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
        // The file's size as the host last gave it or a read showed it.
        int64_t knownSize = 0;
    };

    // The open handle whose buffer holds the byte at its position and is
    // known to be current; nullptr when a read must go to the host first.
    OpenHandle* BufferServing(uint16_t handle) {
        if (handle >= kHandleCount || !handles_[handle] || readFaultPending_) return nullptr;
        OpenHandle& h = *handles_[handle];
        const int64_t offset = h.position - h.bufferStart;
        if (h.checkedAtPoll != pc_.PollCount() || offset < 0 ||
            static_cast<uint64_t>(offset) >= h.bufferLength)
            return nullptr;
        return &h;
    }
    DosResult<uint16_t> ReadThroughHost(uint16_t handle, std::span<uint8_t> into);
    DosResult<int64_t> MoveThroughHost(uint16_t handle, uint8_t method, int64_t offset);

    struct Impl;
    Machine& pc_;
    std::array<std::optional<OpenHandle>, kHandleCount> handles_;
    std::unique_ptr<Impl> impl_;
    bool readFaultPending_ = false;
    uint64_t hostCalls_ = 0;
    std::atomic<uint64_t> sideCalls_{0};  // the side readers'
    friend struct Impl;
};

}  // namespace orvante
