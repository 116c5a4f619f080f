#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

struct stat;

namespace orvante {

// The host's reads of an open file, as DOS's disk driver makes them for its
// handles, the PC's and the side processors' alike.
//
// A read the host fails (or one that gives nothing where the file still has
// bytes) is tried three times more, as DOS tries a sector again, before the
// failure is reported: one passing fault costs nothing. And a sparse file's
// holes, which read as zeros, are found without reading them.

// What the tests do to the host's reads: make the next ones fail, or run a
// hook before each, with the offset it reads at (to slow the reads, to make
// those of a part of the file fail, or to change the file between them).
// The hook runs on whichever processor reads; set both before the reads.
struct HostReadSeam {
    enum class Failure : uint8_t { Error, NoBytes };
    std::atomic<int> failuresLeft{0};
    std::atomic<Failure> failure{Failure::Error};
    std::function<void(int64_t offset)> beforeRead;
};

// How many times a failed read is tried again.
constexpr int kHostReadRetries = 3;

// What one read of a file from the host gave.
struct DosHostRead {
    size_t count = 0;
    bool atEnd = false;  // the host said end of file
    int error = 0;       // the host's errno when it failed, EIO for a read that gave nothing
    // At the end: the file's size as the host then gave it (-1: not known).
    // A read past the end of a file cut short meets it before the end.
    int64_t sizeAtEnd = -1;
};

// Reads the file at offset into the bytes until they are full, the file
// ends, or at least `enough` have come (a short read need not mean the end).
// The host refuses a read whose end would pass the largest position; nothing
// is there anyway, so that is where reading stops. Every call to the host is
// counted in calls.
DosHostRead ReadFromHost(int fd, int64_t offset, std::span<uint8_t> into, size_t enough,
                         uint64_t& calls, HostReadSeam& seam);

// Where a file holds data from an offset on: its bytes from offset to from
// are a hole (zeros that need not be read), and the data goes on from from
// to to, where the next hole starts. A file without holes is all data:
// {offset, the largest offset}.
struct FileData {
    int64_t from = 0;
    int64_t to = 0;
};
FileData DataFrom(int fd, int64_t offset, uint64_t& calls);

// Whether the host keeps fewer blocks for the file than its size needs: only
// then can it have holes worth asking about.
bool MayHaveHoles(const struct stat& st);

}  // namespace orvante
