// bzip2 through libbz2: one stream after the other, as bzcat reads them.
#include <bzlib.h>

#include <algorithm>

#include "platform/decoder_buffers.h"

namespace orvante {

TextEnd DecodeBzip2(DecoderInput& in, DecoderOutput& out) {
    bz_stream b{};
    if (BZ2_bzDecompressInit(&b, 0, 0) != BZ_OK) return {TextEnd::Status::Damaged, 0};
    TextEnd end{TextEnd::Status::Damaged, 0};
    bool inStream = true;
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
                end = in.Ended(inStream ? TextEnd::Status::Damaged : TextEnd::Status::Complete);
                break;
            }
        }
        if (!inStream) {
            // Another stream follows only where its signature does.
            if (in.Left()[0] != 'B') break;
            BZ2_bzDecompressEnd(&b);
            b = bz_stream{};
            if (BZ2_bzDecompressInit(&b, 0, 0) != BZ_OK) break;
            inStream = true;
        }
        const auto left = in.Left();
        const auto room = out.Room();
        b.next_in = const_cast<char*>(reinterpret_cast<const char*>(left.data()));
        b.avail_in = static_cast<unsigned>(std::min<size_t>(left.size(), 1u << 30));
        b.next_out = reinterpret_cast<char*>(room.data());
        b.avail_out = static_cast<unsigned>(room.size());
        const int result = BZ2_bzDecompress(&b);
        in.Take(left.size() - b.avail_in);
        full = b.avail_out == 0;
        if (!out.Wrote(room.size() - b.avail_out)) {
            end = {TextEnd::Status::Stopped, 0};
            break;
        }
        if (result == BZ_STREAM_END) {
            inStream = false;
            full = false;  // the stream's every byte is out
        } else if (result != BZ_OK) {
            break;  // damaged
        }
    }
    BZ2_bzDecompressEnd(&b);
    return end;
}

}  // namespace orvante
