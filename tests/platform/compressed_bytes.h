/*
 * Turns a text held in memory into a complete compressed file image, or builds a repeatable text
 * to compress. Each compressor sizes a string for the worst case, has its library fill it in one
 * go, then cuts it to the length the library reports. A failed compression throws
 * std::runtime_error instead of returning partial bytes. Compress picks the compressor by format,
 * and the functions share no state.
 */
#pragma once
// Compressed forms of a text, made with the formats' own libraries, for the
// tests of decoding (and the files the end-to-end tests open).
#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/compression_format.h"

namespace orvante::testing_support {

inline std::string Gzip(std::string_view text) {
    z_stream z{};
    // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer instead of its
    // own.
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH in a single call ends the stream only if the output has room for all of it, hence
    // the bound above.
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::string Bzip2(std::string_view text) {
    std::string out(text.size() + text.size() / 100 + 700, '\0');
    // Holds the capacity going in and the compressed size coming out.
    auto length = static_cast<unsigned>(out.size());
    if (BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char*>(text.data()),
                                 static_cast<unsigned>(text.size()), 9, 0, 0) != BZ_OK)
        throw std::runtime_error("BZ2_bzBuffToBuffCompress");
    out.resize(length);
    return out;
}

inline std::string Xz(std::string_view text) {
    std::string out(lzma_stream_buffer_bound(text.size()), '\0');
    size_t length = 0;
    if (lzma_easy_buffer_encode(
            6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(text.data()),
            text.size(), reinterpret_cast<uint8_t*>(out.data()), &length, out.size()) != LZMA_OK)
        throw std::runtime_error("lzma_easy_buffer_encode");
    out.resize(length);
    return out;
}

// With the frame's checksum, as the zstd tool writes it.
inline std::string Zstd(std::string_view text) {
    std::string out(ZSTD_compressBound(text.size()), '\0');
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    const size_t length = ZSTD_compress2(context, out.data(), out.size(), text.data(), text.size());
    ZSTD_freeCCtx(context);
    // The result is either a size or an error code, so it must be tested before it is used as a
    // length.
    if (ZSTD_isError(length)) throw std::runtime_error("ZSTD_compress2");
    out.resize(length);
    return out;
}

inline std::string Compress(CompressionFormat format, std::string_view text) {
    switch (format) {
        case CompressionFormat::Gzip:
            return Gzip(text);
        case CompressionFormat::Bzip2:
            return Bzip2(text);
        case CompressionFormat::Xz:
            return Xz(text);
        case CompressionFormat::Zstd:
            return Zstd(text);
        case CompressionFormat::None:
            break;
    }
    // None gives back the text unchanged.
    return std::string(text);
}

// Numbered lines, different enough that a compressor cannot make them
// nothing, for inputs of any size.
inline std::string NumberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text +=
            "line " + std::to_string(i) + " of the text, " + std::to_string(i * 7919 % 1000) + "\n";
    return text;
}

}  // namespace orvante::testing_support
