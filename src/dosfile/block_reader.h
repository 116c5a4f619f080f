#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/disk_reads.h"

namespace orvante {

class Machine;

// The most the viewer reads of a file at once: enough that the cost of a
// read vanishes beside its bytes', little enough to stay in the cache.
constexpr size_t kBlockBytes = 256 * 1024;

// Reads up to into.size() bytes at the file's position into the caller's
// bytes, in as many DOS reads (of at most 65,535 bytes each) as it takes: the count
// read, fewer than asked only at the end of the file, 0 there; or -1 with the
// toolkit error code set. The position moves on by the count read.
int64_t ReadBlock(Machine& pc, int16_t handle, std::span<uint8_t> into);

// Where the file holds data from offset on: its bytes from offset to from are
// a hole (zeros the host keeps no blocks for, which need not be read), and
// the data goes on to to. All data when the host cannot tell.
FileData DataAhead(Machine& pc, int16_t handle, int64_t offset);

// How many bytes from the file's position on the handle's read buffer holds:
// a read of no more than that takes them without asking the host (the line
// reader's reads fill the buffer). 0 when a read must ask the host.
int64_t BufferedBytesAhead(Machine& pc, int16_t handle);

}  // namespace orvante
