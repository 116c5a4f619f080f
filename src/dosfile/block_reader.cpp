#include "dosfile/block_reader.h"

#include <algorithm>

#include "dosfile/dos_call_layer.h"
#include "dosfile/error_mapping.h"
#include "platform/dos_file_system.h"

namespace orvante {

namespace {
// One DOS read moves at most 65,535 bytes; whole 32 KiB pieces keep the
// reads aligned on the file.
constexpr size_t kPieceBytes = 32 * 1024;
}  // namespace

int64_t ReadBlock(Machine& pc, int16_t handle, std::span<uint8_t> into) {
    DosLayerFrame frame(pc);
    const auto h = static_cast<uint16_t>(handle);
    size_t done = 0;
    while (done < into.size()) {
        const size_t want = std::min(kPieceBytes, into.size() - done);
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

}  // namespace orvante
