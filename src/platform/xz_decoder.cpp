// xz through liblzma: concatenated streams and their padding, as xzcat
// reads them.
#include <lzma.h>

#include <algorithm>

#include "platform/decoder_buffers.h"

namespace orvante {

TextEnd DecodeXz(DecoderInput& in, DecoderOutput& out) {
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_stream_decoder(&s, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK)
        return {TextEnd::Status::Damaged, 0};
    TextEnd end{TextEnd::Status::Damaged, 0};
    lzma_action action = LZMA_RUN;
    bool full = false;
    for (;;) {
        // A decoder that filled the room may hold more: it gives that
        // before more input is read.
        if (in.Left().empty() && action == LZMA_RUN && !full) {
            if (!out.Flush()) {
                end = {TextEnd::Status::Stopped, 0};
                break;
            }
            if (!in.Refill()) {
                end = in.Ended(TextEnd::Status::Complete);
                if (end.status != TextEnd::Status::Complete) break;
                // The end of the input: the decoder says whether the last
                // stream was whole.
                action = LZMA_FINISH;
                end = {TextEnd::Status::Damaged, 0};
            }
        }
        const auto left = in.Left();
        const auto room = out.Room();
        s.next_in = left.data();
        s.avail_in = left.size();
        s.next_out = room.data();
        s.avail_out = room.size();
        const lzma_ret result = lzma_code(&s, action);
        in.Take(left.size() - s.avail_in);
        full = s.avail_out == 0;
        if (!out.Wrote(room.size() - s.avail_out)) {
            end = {TextEnd::Status::Stopped, 0};
            break;
        }
        if (result == LZMA_STREAM_END) {
            end = {TextEnd::Status::Complete, 0};
            break;
        }
        // Damaged, or (at the finish with nothing left to give) cut short.
        if (result != LZMA_OK) break;
    }
    lzma_end(&s);
    return end;
}

}  // namespace orvante
