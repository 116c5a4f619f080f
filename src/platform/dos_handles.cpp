#include "platform/dos_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/disk_reads.h"
#include "platform/dos_failures.h"
#include "platform/spool.h"

namespace orvante {

namespace {

constexpr size_t kReadBufferSize = 64 * 1024;
// A read at least this large that the buffer does not serve goes past it.
constexpr size_t kDirectReadBytes = 32 * 1024;

// A read gave what it gave: the file is at least as long as it reached, and
// where it met the end, exactly as long as the host then said.
void NoteReadReach(int64_t& knownSize, int64_t at, const DosHostRead& read) {
    const int64_t reach = at + static_cast<int64_t>(read.count);
    if (read.atEnd) {
        knownSize = read.sizeAtEnd >= 0 ? read.sizeAtEnd : reach;
    } else if (reach > knownSize) {
        knownSize = reach;
    }
}

DosError OpenErrorOf(int error) {
    switch (error) {
        case ENOENT:
            return DosError::FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return DosError::PathNotFound;
        case EMFILE:
        case ENFILE:
            return DosError::TooManyOpenFiles;
        default:
            return DosError::AccessDenied;
    }
}

}  // namespace

int64_t DosSideReader::ReadAt(int64_t offset, std::span<uint8_t> into) const {
    uint64_t calls = 0;
    const DosHostRead read = ReadFromHost(fd_, offset, into, into.size(), calls, *seam_);
    calls_->fetch_add(calls, std::memory_order_relaxed);
    return read.error != 0 ? -1 : static_cast<int64_t>(read.count);
}

FileData DosSideReader::DataFrom(int64_t offset) const {
    if (!mayHaveHoles_) return {offset, std::numeric_limits<int64_t>::max()};
    uint64_t calls = 0;
    const FileData data = orvante::DataFrom(fd_, offset, calls);
    calls_->fetch_add(calls, std::memory_order_relaxed);
    return data;
}

DosHandles::DosHandles(Machine& pc, DosFailures& failures, uint64_t& hostCalls)
    : pc_(pc), failures_(failures), hostCalls_(hostCalls) {}

DosHandles::~DosHandles() {
    for (auto& h : handles_) {
        if (h) ::close(h->fd);
    }
}

DosResult<uint16_t> DosHandles::Open(const std::string& hostPath) {
    // Without blocking, so that a FIFO or a device cannot hang the open; only
    // a regular file is kept.
    ++hostCalls_;
    OwnedFd fd(::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) return {failures_.Fail(OpenErrorOf(errno)), 0};
    ++hostCalls_;
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    return Adopt(std::move(fd), nullptr);
}

DosResult<uint16_t> DosHandles::OpenDescriptor(OwnedFd fd, std::shared_ptr<Spool> spool) {
    if (!fd) return {failures_.Fail(OpenErrorOf(errno)), 0};
    return Adopt(std::move(fd), std::move(spool));
}

DosResult<uint16_t> DosHandles::Adopt(OwnedFd fd, std::shared_ptr<Spool> spool) {
    uint16_t slot = kStandard;
    while (slot < kCount && handles_[slot])
        ++slot;
    if (slot == kCount) return {failures_.Fail(DosError::TooManyOpenFiles), 0};
    struct stat st {};
    ++hostCalls_;
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {failures_.Fail(DosError::AccessDenied), 0};
    auto& h = handles_[slot].emplace();
    h.fd = fd.Release();
    h.mtimeSeconds = h.seenSeconds = st.st_mtim.tv_sec;
    h.mtimeNanos = h.seenNanos = st.st_mtim.tv_nsec;
    h.knownSize = st.st_size;
    h.mayHaveHoles = MayHaveHoles(st);
    h.spool = std::move(spool);
    h.device = st.st_dev;
    h.inode = st.st_ino;
    return {DosError::None, slot};
}

void DosHandles::ServeFromSpool(uint16_t handle, std::shared_ptr<Spool> spool) {
    OpenHandle* h = HandleOf(handle);
    if (h == nullptr) return;
    const int fd = ::fcntl(spool->Descriptor(), F_DUPFD_CLOEXEC, 0);
    struct stat st {};
    ++hostCalls_;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        return;
    }
    ::close(h->fd);
    h->fd = fd;
    h->position = 0;
    h->bufferLength = 0;
    h->mtimeSeconds = st.st_mtim.tv_sec;
    h->mtimeNanos = st.st_mtim.tv_nsec;
    h->knownSize = st.st_size;
    h->mayHaveHoles = MayHaveHoles(st);
    h->spool = std::move(spool);
}

DosError DosHandles::Close(uint16_t handle) {
    if (IsStandard(handle)) {
        standardOpen_[handle] = false;
        return DosError::None;
    }
    auto* h = HandleOf(handle);
    if (h == nullptr) return failures_.Fail(DosError::InvalidHandle);
    ++hostCalls_;
    ::close(h->fd);
    handles_[handle].reset();
    return DosError::None;
}

std::optional<DosSideReader> DosHandles::SideReaderFor(uint16_t handle) {
    auto* h = IsStandard(handle) ? nullptr : HandleOf(handle);
    if (h == nullptr) return std::nullopt;
    return DosSideReader(h->fd, h->mayHaveHoles, sideCalls_, seam_);
}

// Takes in what the host says of the file: its size, and whether the
// buffer still holds its bytes. The buffer is dropped when the file was
// written since it was filled, and when the file shrank, which may have
// been cut and written again within one tick of the clock that stamps it.
void DosHandles::NoteHostState(OpenHandle& h, const struct stat& st) {
    NoteWrite(h, st);
    const bool written = st.st_mtim.tv_sec != h.mtimeSeconds || st.st_mtim.tv_nsec != h.mtimeNanos;
    if (written || st.st_size < h.knownSize) h.bufferLength = 0;
    h.knownSize = st.st_size;
    h.mayHaveHoles = MayHaveHoles(st);
}

// Counts the times the file's modification time was seen to move.
void DosHandles::NoteWrite(OpenHandle& h, const struct stat& st) {
    if (st.st_mtim.tv_sec == h.seenSeconds && st.st_mtim.tv_nsec == h.seenNanos) return;
    h.seenSeconds = st.st_mtim.tv_sec;
    h.seenNanos = st.st_mtim.tv_nsec;
    ++h.writes;
}

bool DosHandles::CheckBuffer(OpenHandle& h) {
    struct stat st {};
    ++hostCalls_;
    if (::fstat(h.fd, &st) != 0) return false;
    h.checkedAtPoll = pc_.PollCount();
    NoteHostState(h, st);
    return true;
}

// Reads the file from the position straight into the caller's bytes, past
// the buffer, which is dropped: a large read would only replace it, and
// copying it there first costs a pass over the bytes. The count read, fewer
// than asked only at the end of the file.
DosHostRead DosHandles::ReadDirect(OpenHandle& h, std::span<uint8_t> into) {
    h.bufferLength = 0;
    const DosHostRead read = ReadFromHost(h.fd, h.position, into, into.size(), hostCalls_, seam_);
    if (read.error == 0) NoteReadReach(h.knownSize, h.position, read);
    return read;
}

// Reads the file from the position into the buffer.
DosHostRead DosHandles::Fill(OpenHandle& h, size_t atLeast) {
    h.bufferLength = 0;
    if (h.buffer.size() < std::max(kReadBufferSize, atLeast))
        h.buffer.resize(std::max(kReadBufferSize, atLeast));
    struct stat st {};
    ++hostCalls_;
    if (::fstat(h.fd, &st) == 0) {
        NoteWrite(h, st);
        h.mtimeSeconds = st.st_mtim.tv_sec;
        h.mtimeNanos = st.st_mtim.tv_nsec;
        h.knownSize = st.st_size;
        h.mayHaveHoles = MayHaveHoles(st);
    }
    const DosHostRead read = ReadFromHost(h.fd, h.position, h.buffer, atLeast, hostCalls_, seam_);
    if (read.error != 0) return read;
    NoteReadReach(h.knownSize, h.position, read);
    h.bufferStart = h.position;
    h.bufferLength = read.count;
    h.checkedAtPoll = pc_.PollCount();
    return read;
}

DosResult<uint16_t> DosHandles::ReadThroughHost(uint16_t handle, std::span<uint8_t> into) {
    if (IsStandard(handle)) return {DosError::None, 0};  // the devices have no input for us
    OpenHandle* h = HandleOf(handle);
    if (h == nullptr) return {failures_.Fail(DosError::InvalidHandle), 0};
    const size_t want = std::min<size_t>(into.size(), 0xFFFF);
    if (want == 0) return {DosError::None, 0};

    for (int attempt = 0;; ++attempt) {
        if (readFaultPending_) {
            readFaultPending_ = false;
            const DosFailures::Answer a = failures_.Critical(CriticalError::ReadFault);
            // Ignoring a read fault completes the read with nothing read:
            // bytes the device never delivered are not made up.
            if (a == DosFailures::Answer::Ignore) return {DosError::None, 0};
            if (a == DosFailures::Answer::Fail || attempt >= DosFailures::kRetryLimit)
                return {failures_.Fail(DosError::FailOnCriticalError), 0};
            continue;
        }
        // Measured from the buffer's start, so that a position near the
        // largest one cannot overflow.
        const auto holds = [&] {
            return h->position >= h->bufferStart &&
                   static_cast<uint64_t>(h->position - h->bufferStart) + want <= h->bufferLength;
        };
        bool served = holds();
        if (served && h->checkedAtPoll != pc_.PollCount()) {
            if (!CheckBuffer(*h)) return {failures_.Fail(DosError::InvalidHandle), 0};
            served = holds();
        }
        if (!served) {
            // A large read goes straight to the caller's bytes; a small one
            // fills the buffer and is served from it below.
            const bool direct = want >= kDirectReadBytes;
            const DosHostRead read = direct ? ReadDirect(*h, into.first(want)) : Fill(*h, want);
            if (read.error != 0) {
                if (read.error == EIO) {
                    readFaultPending_ = true;  // raised at the top of the loop
                    continue;
                }
                return {failures_.Fail(read.error == EBADF ? DosError::InvalidHandle
                                                           : DosError::AccessDenied),
                        0};
            }
            if (direct) {
                h->position += static_cast<int64_t>(read.count);
                return {DosError::None, static_cast<uint16_t>(read.count)};
            }
        }
        const auto offset = static_cast<size_t>(h->position - h->bufferStart);
        const size_t count = std::min(want, h->bufferLength - std::min(offset, h->bufferLength));
        if (count > 0) std::memcpy(into.data(), h->buffer.data() + offset, count);
        h->position += static_cast<int64_t>(count);
        return {DosError::None, static_cast<uint16_t>(count)};
    }
}

DosResult<bool> DosHandles::Opened(uint16_t handle, const struct stat& st) {
    const OpenHandle* h = IsStandard(handle) ? nullptr : HandleOf(handle);
    if (h == nullptr) return {failures_.Fail(DosError::InvalidHandle), false};
    return {DosError::None, h->device == st.st_dev && h->inode == st.st_ino};
}

DosResult<uint64_t> DosHandles::KnownWrites(uint16_t handle) {
    if (IsStandard(handle)) return {DosError::None, 0};
    OpenHandle* h = HandleOf(handle);
    if (h == nullptr) return {failures_.Fail(DosError::InvalidHandle), 0};
    if (h->checkedAtPoll != pc_.PollCount() && !CheckBuffer(*h))
        return {failures_.Fail(DosError::InvalidHandle), 0};
    return {DosError::None, h->writes};
}

DosResult<int64_t> DosHandles::KnownSize(uint16_t handle) {
    if (IsStandard(handle)) return {DosError::None, 0};
    OpenHandle* h = HandleOf(handle);
    if (h == nullptr) return {failures_.Fail(DosError::InvalidHandle), 0};
    if (h->checkedAtPoll != pc_.PollCount() && !CheckBuffer(*h))
        return {failures_.Fail(DosError::InvalidHandle), 0};
    return {DosError::None, h->knownSize};
}

DosResult<FileData> DosHandles::DataFrom(uint16_t handle, int64_t offset) {
    OpenHandle* h = IsStandard(handle) ? nullptr : HandleOf(handle);
    if (h == nullptr) return {failures_.Fail(DosError::InvalidHandle), {}};
    if (h->checkedAtPoll != pc_.PollCount() && !CheckBuffer(*h))
        return {failures_.Fail(DosError::InvalidHandle), {}};
    if (!h->mayHaveHoles) return {DosError::None, {offset, std::numeric_limits<int64_t>::max()}};
    return {DosError::None, orvante::DataFrom(h->fd, offset, hostCalls_)};
}

DosResult<int64_t> DosHandles::MoveThroughHost(uint16_t handle, uint8_t method, int64_t offset) {
    if (IsStandard(handle)) return {DosError::None, 0};
    OpenHandle* h = HandleOf(handle);
    if (h == nullptr) return {failures_.Fail(DosError::InvalidHandle), 0};
    int64_t from = 0;
    switch (method) {
        case 0:
            break;
        case 1:
            from = h->position;
            break;
        case 2: {
            struct stat st {};
            ++hostCalls_;
            if (::fstat(h->fd, &st) != 0) return {failures_.Fail(DosError::InvalidHandle), 0};
            from = st.st_size;
            // The size is fresh: the buffer may as well be checked with it.
            NoteHostState(*h, st);
            break;
        }
        default:
            return {failures_.Fail(DosError::InvalidFunction), 0};
    }
    if ((offset > 0 && from > std::numeric_limits<int64_t>::max() - offset) || from + offset < 0) {
        return {failures_.Fail(DosError::NegativeSeek), 0};
    }
    h->position = from + offset;
    return {DosError::None, h->position};
}

}  // namespace orvante
