#pragma once
#include <cstdint>
#include <span>

namespace orvante {

enum class CompressionFormat { None, Gzip, Bzip2, Xz, Zstd };

// What the first bytes of a file or stream say it is, by the signatures the
// formats begin with (never by a name).
struct CompressionSniff {
    CompressionFormat format = CompressionFormat::None;
    // The bytes so far begin a signature that needs more of them to be sure:
    // read on (a stream whose first read was short) before deciding.
    bool needMore = false;
};
CompressionSniff SniffCompression(std::span<const uint8_t> first);

// The most bytes SniffCompression looks at.
constexpr size_t kLongestCompressionSignature = 10;

const char* CompressionName(CompressionFormat format);

}  // namespace orvante
