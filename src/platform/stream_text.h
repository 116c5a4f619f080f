#pragma once
#include <span>

#include "platform/byte_stream.h"
#include "platform/compression_format.h"

namespace orvante {

// How passing a stream's text on ended.
struct TextEnd {
    enum class Status {
        Complete,      // every byte passed on
        Damaged,       // compressed data that stops being valid (or stops short)
        SourceFailed,  // the source could not be read on (error: its errno)
        Stopped,       // the sink refused more, or the source was told to stop
    };
    Status status = Status::Complete;
    int error = 0;
    CompressionFormat format = CompressionFormat::None;
};

// Copies a stream's bytes as they are, start (bytes already read from it)
// first.
TextEnd CopyStream(std::span<const uint8_t> start, ByteSource& rest, ByteSink& out);

// Decodes a compressed stream, several concatenated members of it whole,
// as its format's own tool does. Decoded bytes reach the sink in pieces, and
// always before the decoder waits for more input, so that what has been
// decoded can be shown while a slow stream is still coming.
TextEnd Decode(CompressionFormat format, std::span<const uint8_t> start, ByteSource& rest,
               ByteSink& out);

// The text of a stream: read until its first bytes say whether it is
// compressed, then decoded (when decode is set and they say so) or copied.
TextEnd PassText(ByteSource& in, ByteSink& out, bool decode);

}  // namespace orvante
