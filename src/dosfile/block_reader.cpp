#include "dosfile/block_reader.h"

#include <algorithm>
#include <limits>

#include "dosfile/dos_call_layer.h"
#include "dosfile/error_mapping.h"
#include "platform/dos_file_system.h"

namespace orvante {

namespace {
// One DOS read moves at most 65,535 bytes.
constexpr size_t kMostPerRead = 0xFFFF;
constexpr size_t kPage = 4096;

// The next piece of the rest: the fewest DOS reads it takes, of about equal
// size and whole pages where that leaves the last no smaller than half a
// read, so that no read is small (a small read would go through the
// handle's buffer, a large one goes straight to the caller's bytes).
size_t PieceOf(size_t rest) {
    const size_t reads = (rest + kMostPerRead - 1) / kMostPerRead;
    const size_t even = (rest + reads - 1) / reads;
    const size_t paged = (even + kPage - 1) / kPage * kPage;
    const size_t piece =
        rest - std::min(rest, (reads - 1) * paged) >= (kMostPerRead + 1) / 2 ? paged : even;
    return std::min({piece, rest, kMostPerRead});
}
}  // namespace

int64_t ReadBlock(Machine& pc, int16_t handle, std::span<uint8_t> into) {
    DosLayerFrame frame(pc);
    const auto h = static_cast<uint16_t>(handle);
    size_t done = 0;
    while (done < into.size()) {
        const size_t want = PieceOf(into.size() - done);
        const auto read =
            DosCall(frame, [&] { return pc.Files().Read(h, into.subspan(done, want)); });
        if (!read) return -1;
        if (!read->Ok()) {
            MapDosError(pc, read->error);
            return -1;
        }
        done += read->value;
        // DOS gives fewer bytes than asked only at the end of the file.
        if (read->value < want) break;
    }
    return static_cast<int64_t>(done);
}

FileData DataAhead(Machine& pc, int16_t handle, int64_t offset) {
    const auto data = pc.Files().DataFrom(static_cast<uint16_t>(handle), offset);
    if (!data.Ok()) return {offset, std::numeric_limits<int64_t>::max()};
    return data.value;
}

int64_t BufferedBytesAhead(Machine& pc, int16_t handle) {
    return static_cast<int64_t>(pc.Files().BufferedBytes(static_cast<uint16_t>(handle)).size());
}

}  // namespace orvante
