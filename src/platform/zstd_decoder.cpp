// zstd through libzstd: frame after frame (skippable ones stepped over), as
// zstd -dc reads them.
#include <zstd.h>

#include "platform/decoder_buffers.h"

namespace orvante {

TextEnd DecodeZstd(DecoderInput& in, DecoderOutput& out) {
    ZSTD_DStream* d = ZSTD_createDStream();
    if (d == nullptr) return {TextEnd::Status::Damaged, 0};
    TextEnd end{TextEnd::Status::Damaged, 0};
    // 0 once a frame has ended: more input is then a new frame or the end.
    size_t hint = 1;
    bool full = false;
    for (;;) {
        // A decoder that filled the room may hold more: it gives that
        // before more input is read.
        if (in.Left().empty() && !full) {
            if (!out.Flush()) {
                end = {TextEnd::Status::Stopped, 0};
                break;
            }
            if (!in.Refill()) {
                end = in.Ended(hint == 0 ? TextEnd::Status::Complete : TextEnd::Status::Damaged);
                break;
            }
        }
        const auto left = in.Left();
        const auto room = out.Room();
        ZSTD_inBuffer input{left.data(), left.size(), 0};
        ZSTD_outBuffer output{room.data(), room.size(), 0};
        hint = ZSTD_decompressStream(d, &output, &input);
        in.Take(input.pos);
        full = output.pos == output.size;
        if (!out.Wrote(output.pos)) {
            end = {TextEnd::Status::Stopped, 0};
            break;
        }
        if (ZSTD_isError(hint)) break;  // damaged
    }
    ZSTD_freeDStream(d);
    return end;
}

}  // namespace orvante
