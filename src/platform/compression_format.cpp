#include "platform/compression_format.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace orvante {

namespace {

// A signature: the bytes each position may hold (a range, so that a
// digit or a frame number can be matched as one).
struct ByteRange {
    uint8_t low, high;
};
struct Signature {
    CompressionFormat format;
    ByteRange bytes[kLongestCompressionSignature];
    size_t length;
};

constexpr ByteRange Is(uint8_t b) {
    return {b, b};
}

// gzip: ID1 ID2 and the deflate method. bzip2: "BZh", the block size digit,
// and the magic of the first block or of the end of an empty stream
// (either way "1AY&SY" or 17 72 45 38 50 90; the first byte tells which).
// xz: its six-byte header magic. zstd: a frame's magic, or a skippable
// frame's (50h to 5Fh, 2Ah, 4Dh, 18h), which zstd's decoder steps over.
constexpr Signature kSignatures[] = {
    {CompressionFormat::Gzip, {Is(0x1F), Is(0x8B), Is(0x08)}, 3},
    {CompressionFormat::Bzip2,
     {Is('B'),
      Is('Z'),
      Is('h'),
      {'1', '9'},
      {0x17, 0x31},
      {0x41, 0x72},
      {0x45, 0x59},
      {0x26, 0x38},
      {0x50, 0x53},
      {0x59, 0x90}},
     10},
    {CompressionFormat::Xz, {Is(0xFD), Is('7'), Is('z'), Is('X'), Is('Z'), Is(0x00)}, 6},
    {CompressionFormat::Zstd, {Is(0x28), Is(0xB5), Is(0x2F), Is(0xFD)}, 4},
    {CompressionFormat::Zstd, {{0x50, 0x5F}, Is(0x2A), Is(0x4D), Is(0x18)}, 4},
};

// The two forms bzip2's second magic may take, byte for byte.
constexpr std::array<uint8_t, 6> kBlockMagic = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
constexpr std::array<uint8_t, 6> kEndMagic = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};

bool BzipMagicFits(std::span<const uint8_t> after) {
    const auto fits = [&](const std::array<uint8_t, 6>& magic) {
        return std::equal(after.begin(), after.end(), magic.begin());
    };
    return fits(kBlockMagic) || fits(kEndMagic);
}

}  // namespace

CompressionSniff SniffCompression(std::span<const uint8_t> first) {
    CompressionSniff sniff;
    for (const Signature& s : kSignatures) {
        const size_t seen = std::min(first.size(), s.length);
        bool fits = true;
        for (size_t i = 0; i < seen && fits; ++i)
            fits = first[i] >= s.bytes[i].low && first[i] <= s.bytes[i].high;
        if (fits && s.format == CompressionFormat::Bzip2 && seen > 4)
            fits = BzipMagicFits(first.subspan(4, seen - 4));
        if (!fits) continue;
        if (seen == s.length) return {s.format, false};
        sniff.needMore = true;
    }
    return sniff;
}

const char* CompressionName(CompressionFormat format) {
    switch (format) {
        case CompressionFormat::Gzip:
            return "gzip";
        case CompressionFormat::Bzip2:
            return "bzip2";
        case CompressionFormat::Xz:
            return "xz";
        case CompressionFormat::Zstd:
            return "zstd";
        case CompressionFormat::None:
            break;
    }
    return "none";
}

}  // namespace orvante
