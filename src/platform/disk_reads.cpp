#include "platform/disk_reads.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace orvante {

namespace {

constexpr int64_t kLargestOffset = std::numeric_limits<int64_t>::max();

// One attempt at the host's read, or the failure the tests asked for.
ssize_t ReadOnce(int fd, uint8_t* into, size_t room, int64_t at, HostReadSeam& seam) {
    if (seam.beforeRead) seam.beforeRead(at);
    int left = seam.failuresLeft.load(std::memory_order_relaxed);
    while (left > 0 && !seam.failuresLeft.compare_exchange_weak(left, left - 1)) {
    }
    if (left > 0) {
        if (seam.failure.load(std::memory_order_relaxed) == HostReadSeam::Failure::NoBytes)
            return 0;
        errno = EIO;
        return -1;
    }
    return ::pread(fd, into, room, static_cast<off_t>(at));
}

// A read that gave nothing: the end of the file, unless the host still
// says the file goes on past at (a device that failed to deliver). The size
// the host gave, -1 when it did not.
bool FileGoesOnPast(int fd, int64_t at, uint64_t& calls, int64_t& size) {
    struct stat st {};
    ++calls;
    size = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    return size > at;
}

}  // namespace

DosHostRead ReadFromHost(int fd, int64_t offset, std::span<uint8_t> into, size_t enough,
                         uint64_t& calls, HostReadSeam& seam) {
    DosHostRead out;
    int failures = 0;
    while (out.count < into.size()) {
        const int64_t at = offset + static_cast<int64_t>(out.count);
        const size_t room = static_cast<size_t>(std::min<uint64_t>(
            into.size() - out.count, static_cast<uint64_t>(kLargestOffset - at)));
        if (room == 0) break;
        ++calls;
        const ssize_t n = ReadOnce(fd, into.data() + out.count, room, at, seam);
        if (n < 0 && errno == EINTR) continue;
        const bool failed = n < 0 || (n == 0 && FileGoesOnPast(fd, at, calls, out.sizeAtEnd));
        if (failed) {
            const int error = n < 0 ? errno : EIO;
            if (++failures <= kHostReadRetries) continue;
            out.error = error;
            return out;
        }
        if (n == 0) {
            out.atEnd = true;
            break;
        }
        failures = 0;
        out.count += static_cast<size_t>(n);
        if (out.count >= enough) break;
    }
    return out;
}

FileData DataFrom(int fd, int64_t offset, uint64_t& calls) {
    const FileData allData{offset, kLargestOffset};
    ++calls;
    const off_t data = ::lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0) {
        // No data from offset on: the rest is one hole, to the end.
        if (errno != ENXIO) return allData;  // the host cannot tell
        struct stat st {};
        ++calls;
        if (::fstat(fd, &st) != 0 || st.st_size <= offset) return allData;
        return {st.st_size, st.st_size};
    }
    ++calls;
    const off_t hole = ::lseek(fd, data, SEEK_HOLE);
    return {static_cast<int64_t>(data), hole < data ? kLargestOffset : static_cast<int64_t>(hole)};
}

bool MayHaveHoles(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_blocks * 512 < st.st_size;
}

}  // namespace orvante
