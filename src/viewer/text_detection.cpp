#include "viewer/text_detection.h"

#include <bit>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dosfile/block_reader.h"
#include "dosfile/line_reader.h"
#include "platform/utf8.h"
#include "viewer/sequence_walk.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

constexpr uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The first byte from at on with bit 7 set, or n: ASCII is passed over
// sixteen bytes (else eight) at a time.
size_t NextHighByte(const uint8_t* bytes, size_t at, size_t n) {
#if defined(__SSE2__)
    for (; at + 16 <= n; at += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        if (const auto high = static_cast<unsigned>(_mm_movemask_epi8(x)); high != 0)
            return at + static_cast<size_t>(std::countr_zero(high));
    }
#endif
    for (; at + 8 <= n; at += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        if ((word & kHighBits) != 0) break;
    }
    while (at < n && bytes[at] < 0x80)
        ++at;
    return at;
}

}  // namespace

FileText TextOfSample(std::span<const uint8_t> sample) {
    const size_t n = sample.size();
    size_t at = 0;
    for (;;) {
        at = NextHighByte(sample.data(), at, n);
        if (at == n) break;
        const Utf8Character c = DecodeUtf8(sample.data() + at, n - at);
        if (c.kind == Utf8Character::Kind::Truncated) break;
        if (c.kind == Utf8Character::Kind::Invalid) return FileText::Bytes;
        at += c.length;
    }
    return FileText::Utf8;
}

int64_t DecideFileText(Machine& pc, ViewerState& v) {
    // The bytes the first line is read from anyway; only when they stop
    // short of both the sample and the end of the file is the sample read.
    std::span<const uint8_t> sample = BytesAhead(pc, v.Handle, kTextSampleBytes);
    std::unique_ptr<uint8_t[]> room;
    if (sample.size() < kTextSampleBytes &&
        static_cast<int64_t>(sample.size()) < FileSize(pc, v.Handle)) {
        room.reset(new uint8_t[kTextSampleBytes]);
        const int64_t got =
            ReadBlock(pc, v.Handle, std::span<uint8_t>(room.get(), kTextSampleBytes));
        sample = std::span<const uint8_t>(room.get(), got > 0 ? static_cast<size_t>(got) : 0);
    }
    v.Text = TextOfSample(sample);
    v.SequencesSeen = HoldsSequences(
        std::string_view(reinterpret_cast<const char*>(sample.data()), sample.size()));
    const bool mark = v.Text == FileText::Utf8 && sample.size() >= sizeof kByteOrderMark &&
                      std::memcmp(sample.data(), kByteOrderMark, sizeof kByteOrderMark) == 0;
    const int64_t start = mark ? 1 + static_cast<int64_t>(sizeof kByteOrderMark) : 1;
    SeekFile(pc, v.Handle, start - 1);
    return start;
}

}  // namespace orvante
