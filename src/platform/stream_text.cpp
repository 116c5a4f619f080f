/*
 * Passes a byte stream from a source to a sink, unpacking it on the way when its first bytes mark
 * a compressed format. PassText reads those first bytes and hands them, with the rest of the
 * source, to CopyStream or Decode, which must use them first because the source will not give them
 * again. CopyStream lets the sink splice from a pipe where it can and otherwise goes through a
 * buffer. How it ended comes back as a TextEnd.
 */
#include "platform/stream_text.h"

#include <optional>
#include <vector>

#include "platform/decoder_buffers.h"

namespace orvante {

namespace {

constexpr size_t kCopyBytes = 256 * 1024;
constexpr size_t kSpliceBytes = 1024 * 1024;

// The bytes of a pipe taken by the sink straight from the kernel, one copy
// fewer than reading and writing them; nothing when the sink cannot.
std::optional<TextEnd> SplicePipe(ByteSource& rest, ByteSink& out) {
    const int pipe = rest.Pipe();
    if (pipe < 0) return std::nullopt;
    for (;;) {
        // Splice has no result that means stopped, so the wait comes first and a stop or a read
        // error is told from here.
        const StreamRead ready = rest.WaitForData();
        if (ready.status == StreamRead::Status::Failed)
            return TextEnd{TextEnd::Status::SourceFailed, ready.error};
        if (ready.status == StreamRead::Status::Stopped)
            return TextEnd{TextEnd::Status::Stopped, 0};
        const int64_t taken = out.Splice(pipe, kSpliceBytes);
        // What was spliced before this has left the pipe, so the caller can read on from there
        // without losing or repeating a byte.
        if (taken == ByteSink::kCannotSplice) return std::nullopt;
        // The wait said there was something to take, so zero bytes is the end of the pipe, not a
        // pause.
        if (taken == 0) return TextEnd{TextEnd::Status::Complete, 0};
    }
}

}  // namespace

TextEnd CopyStream(std::span<const uint8_t> start, ByteSource& rest, ByteSink& out) {
    // These bytes go out before any splice, or they would land behind later ones.
    if (!start.empty() && !out.Write(start)) return {TextEnd::Status::Stopped, 0};
    if (const auto spliced = SplicePipe(rest, out)) return *spliced;
    std::vector<uint8_t> bytes(kCopyBytes);
    for (;;) {
        const StreamRead read = rest.Read(bytes);
        switch (read.status) {
            case StreamRead::Status::Data:
                if (!out.Write({bytes.data(), read.count})) return {TextEnd::Status::Stopped, 0};
                break;
            case StreamRead::Status::End:
                return {TextEnd::Status::Complete, 0};
            case StreamRead::Status::Failed:
                return {TextEnd::Status::SourceFailed, read.error};
            case StreamRead::Status::Stopped:
                return {TextEnd::Status::Stopped, 0};
        }
    }
}

TextEnd Decode(CompressionFormat format, std::span<const uint8_t> start, ByteSource& rest,
               ByteSink& sink) {
    DecoderInput in(start, rest);
    DecoderOutput out(sink);
    TextEnd end;
    switch (format) {
        case CompressionFormat::Gzip:
            end = DecodeGzip(in, out);
            break;
        case CompressionFormat::Bzip2:
            end = DecodeBzip2(in, out);
            break;
        case CompressionFormat::Xz:
            end = DecodeXz(in, out);
            break;
        case CompressionFormat::Zstd:
            end = DecodeZstd(in, out);
            break;
        case CompressionFormat::None:
            // Leaves before the flush below: nothing went through the decoder's output, and the
            // format stays None.
            return CopyStream(start, rest, sink);
    }
    // What was decoded before the end, damage included, is passed on.
    if (!out.Flush() && end.status != TextEnd::Status::Stopped) end = {TextEnd::Status::Stopped, 0};
    // Set for damaged and stopped streams too, so the caller still learns what the stream was.
    end.format = format;
    return end;
}

TextEnd PassText(ByteSource& in, ByteSink& out, bool decode) {
    std::vector<uint8_t> first(kCopyBytes);
    size_t got = 0;
    // Most streams say what they are in their first read; one that stops
    // half way through a signature is read on until it is sure.
    for (;;) {
        const StreamRead read = in.Read(std::span(first).subspan(got));
        if (read.status != StreamRead::Status::Data) {
            first.resize(got);
            if (read.status == StreamRead::Status::End) break;
            // A source that fails or stops this early still has its bytes passed on, as they came
            // and not decoded.
            if (!out.Write(first)) return {TextEnd::Status::Stopped, 0};
            return {read.status == StreamRead::Status::Failed ? TextEnd::Status::SourceFailed
                                                              : TextEnd::Status::Stopped,
                    read.error};
        }
        got += read.count;
        if (!decode || !SniffCompression({first.data(), got}).needMore) {
            first.resize(got);
            break;
        }
    }
    const CompressionFormat format =
        decode ? SniffCompression(first).format : CompressionFormat::None;
    if (format == CompressionFormat::None) return CopyStream(first, in, out);
    return Decode(format, first, in, out);
}

}  // namespace orvante
