#pragma once
#include <cstdint>
#include <span>

namespace orvante {

class Machine;
struct ViewerState;

// The background indexer: reads ahead from line IndexedCount, recording where
// each line starts, until it finds the end of the file; then IndexComplete
// is set and the read position goes back to the start of line NextLine.

// One line, prepared into IndexLine (the search reads lines this way).
void IndexNextLine(Machine& pc, ViewerState& v);
// A small unit of indexing between two looks at the keyboard: the lines in
// some 60 KiB of the file, read as one block and scanned for line ends, so
// that a key is answered at once.
void IndexWhileIdle(Machine& pc, ViewerState& v);
// The rest of the file, block after block, without looking at the keyboard;
// a progress box shows when this takes long.
void IndexToEnd(Machine& pc, ViewerState& v);
// The file changed under the viewer: the lines from line on are forgotten
// and measured again (line's own start stands), in the background as after
// opening; the bytes read before are no longer taken for the file's.
void IndexAgainFrom(Machine& pc, ViewerState& v, int64_t line);

// The bytes the block indexer read last, as they lay in the file from offset
// base (none when it holds none). The next indexing changes them and counts
// up generation, so that a reader of them can tell. The search looks here
// before it reads the same bytes a second time.
struct IndexedBytes {
    std::span<const uint8_t> bytes;
    int64_t base = 0;
    uint64_t generation = 0;
};
IndexedBytes LastIndexedBytes(Machine& pc);

}  // namespace orvante
