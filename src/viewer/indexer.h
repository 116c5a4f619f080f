#pragma once
#include <cstdint>
#include <span>

namespace orvante {

class Machine;
struct ViewerState;

// The background indexer: reads ahead from line IndexedCount, recording where
// each line starts, until it finds the end of the file; then IndexComplete
// is set and the read position goes back to the start of line NextLine.

// Forgets where the last unit stopped: a file just opened is indexed from
// its first line not yet known, with nothing carried over.
void ForgetIndexerPlace(Machine& pc);
// One line, prepared into IndexLine (the search reads lines this way).
void IndexNextLine(Machine& pc, ViewerState& v);
// A small unit of indexing between two looks at the keyboard: one DOS read
// of the file, scanned for line ends, so that a key is answered at once. The
// next unit reads on after it, also in the middle of a long line.
void IndexWhileIdle(Machine& pc, ViewerState& v);
// A unit of one block, for the search, which then looks at the block's
// bytes (LastIndexedBytes) rather than reading them again.
void IndexBlockForSearch(Machine& pc, ViewerState& v);
// The rest of the file, block after block, without looking at the keyboard;
// a progress box shows when this takes long.
void IndexToEnd(Machine& pc, ViewerState& v);
// The file changed under the viewer: the lines from line on are forgotten
// and measured again (line's own start stands), in the background as after
// opening; the bytes read before are no longer taken for the file's.
void IndexAgainFrom(Machine& pc, ViewerState& v, int64_t line);
// The same as far as the end of line (the start of the line after it), for
// a key that needs that line.
void IndexThrough(Machine& pc, ViewerState& v, int64_t line);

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
