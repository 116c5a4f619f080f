#pragma once
// The two buffers every decoder works between: the compressed bytes read
// from the source, and the decoded ones on their way to the sink.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/byte_stream.h"
#include "platform/stream_text.h"

namespace orvante {

class DecoderInput {
public:
    static constexpr size_t kSize = 256 * 1024;

    DecoderInput(std::span<const uint8_t> start, ByteSource& rest)
        : rest_(rest), bytes_(std::max(kSize, start.size())) {
        std::copy(start.begin(), start.end(), bytes_.begin());
        end_ = start.size();
    }
    // The bytes not yet taken.
    std::span<const uint8_t> Left() const { return {bytes_.data() + at_, end_ - at_}; }
    void Take(size_t count) { at_ += count; }
    // Reads more once everything is taken: false at the end of the stream,
    // when it fails, or when it is told to stop (Ended() says which).
    bool Refill() {
        if (at_ < end_) return true;
        at_ = end_ = 0;
        const StreamRead read = rest_.Read(bytes_);
        if (read.status != StreamRead::Status::Data) {
            last_ = read;
            return false;
        }
        end_ = read.count;
        return true;
    }
    // How the source ended, once Refill gave false: Complete for its end.
    TextEnd Ended(TextEnd::Status atEnd) const {
        switch (last_.status) {
            case StreamRead::Status::Failed:
                return {TextEnd::Status::SourceFailed, last_.error};
            case StreamRead::Status::Stopped:
                return {TextEnd::Status::Stopped, 0};
            default:
                return {atEnd, 0};
        }
    }

private:
    ByteSource& rest_;
    std::vector<uint8_t> bytes_;
    size_t at_ = 0;
    size_t end_ = 0;
    StreamRead last_;
};

class DecoderOutput {
public:
    static constexpr size_t kSize = 1024 * 1024;

    explicit DecoderOutput(ByteSink& sink) : sink_(sink), bytes_(kSize) {}
    // The room the decoder writes into next.
    std::span<uint8_t> Room() { return {bytes_.data() + used_, bytes_.size() - used_}; }
    // Bytes written into the room; passed on once the buffer is full.
    bool Wrote(size_t count) {
        used_ += count;
        return used_ < bytes_.size() || Flush();
    }
    // Passes on what is held: before the decoder waits, and at the end.
    bool Flush() {
        if (used_ == 0) return true;
        const bool taken = sink_.Write({bytes_.data(), used_});
        used_ = 0;
        return taken;
    }

private:
    ByteSink& sink_;
    std::vector<uint8_t> bytes_;
    size_t used_ = 0;
};

// The format decoders, each in a file of its own.
TextEnd DecodeGzip(DecoderInput& in, DecoderOutput& out);
TextEnd DecodeBzip2(DecoderInput& in, DecoderOutput& out);
TextEnd DecodeXz(DecoderInput& in, DecoderOutput& out);
TextEnd DecodeZstd(DecoderInput& in, DecoderOutput& out);

}  // namespace orvante
