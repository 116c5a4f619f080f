// gzip through zlib: one member after the other, as zcat reads them.
#include <zlib.h>

#include <algorithm>

#include "platform/decoder_buffers.h"

namespace orvante {

namespace {

constexpr int kGzipWindow = 15 + 16;  // the largest window, gzip's wrapper only

// After a member: zero bytes (padding some tools write) are stepped over;
// false when what follows is not another member. Reads as it needs to.
bool NextMemberFollows(DecoderInput& in, bool& ended) {
    for (;;) {
        if (!in.Refill()) {
            ended = true;
            return false;
        }
        const auto left = in.Left();
        const auto nonZero = std::find_if(left.begin(), left.end(), [](uint8_t b) { return b; });
        in.Take(static_cast<size_t>(nonZero - left.begin()));
        if (nonZero != left.end()) return *nonZero == 0x1F;
    }
}

}  // namespace

TextEnd DecodeGzip(DecoderInput& in, DecoderOutput& out) {
    z_stream z{};
    if (inflateInit2(&z, kGzipWindow) != Z_OK) return {TextEnd::Status::Damaged, 0};
    TextEnd end{TextEnd::Status::Damaged, 0};
    bool inMember = true;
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
                // Input that ends inside a member was cut short.
                end = in.Ended(inMember ? TextEnd::Status::Damaged : TextEnd::Status::Complete);
                break;
            }
        }
        const auto left = in.Left();
        const auto room = out.Room();
        z.next_in = const_cast<Bytef*>(left.data());
        z.avail_in = static_cast<uInt>(std::min<size_t>(left.size(), 1u << 30));
        z.next_out = room.data();
        z.avail_out = static_cast<uInt>(room.size());
        const int result = inflate(&z, Z_NO_FLUSH);
        in.Take(left.size() - z.avail_in);
        full = z.avail_out == 0;
        if (!out.Wrote(room.size() - z.avail_out)) {
            end = {TextEnd::Status::Stopped, 0};
            break;
        }
        if (result == Z_STREAM_END) {
            inMember = false;
            full = false;  // the member's every byte is out
            bool ended = false;
            if (!NextMemberFollows(in, ended)) {
                end = ended ? in.Ended(TextEnd::Status::Complete)
                            : TextEnd{TextEnd::Status::Damaged, 0};
                break;
            }
            inflateReset(&z);
            inMember = true;
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            break;  // damaged: a bad header, bad data, a wrong check value
        }
    }
    inflateEnd(&z);
    return end;
}

}  // namespace orvante
