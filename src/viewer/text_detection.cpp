#include "viewer/text_detection.h"

#include <cstring>
#include <vector>

#include "dosfile/block_reader.h"
#include "dosfile/line_reader.h"
#include "platform/utf8.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

constexpr uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
constexpr uint64_t kHighBits = 0x8080808080808080ull;

}  // namespace

FileText TextOfSample(std::span<const uint8_t> sample) {
    const size_t n = sample.size();
    bool multiByte = false;
    size_t at = 0;
    while (at < n) {
        // Eight ASCII bytes at a time.
        if (at + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, sample.data() + at, 8);
            if ((word & kHighBits) == 0) {
                at += 8;
                continue;
            }
        }
        if (sample[at] < 0x80) {
            ++at;
            continue;
        }
        const Utf8Character c = DecodeUtf8(sample.data() + at, n - at);
        if (c.kind == Utf8Character::Kind::Truncated) break;
        if (c.kind == Utf8Character::Kind::Invalid) return FileText::Bytes;
        multiByte = true;
        at += c.length;
    }
    return multiByte ? FileText::Utf8 : FileText::Bytes;
}

int64_t DecideFileText(Machine& pc, ViewerState& v) {
    std::vector<uint8_t> sample(kTextSampleBytes);
    const int64_t got = ReadBlock(pc, v.Handle, std::span<uint8_t>(sample));
    sample.resize(got > 0 ? static_cast<size_t>(got) : 0);
    v.Text = TextOfSample(sample);
    const bool mark = v.Text == FileText::Utf8 && sample.size() >= sizeof kByteOrderMark &&
                      std::memcmp(sample.data(), kByteOrderMark, sizeof kByteOrderMark) == 0;
    const int64_t start = mark ? 1 + static_cast<int64_t>(sizeof kByteOrderMark) : 1;
    SeekFile(pc, v.Handle, start - 1);
    return start;
}

}  // namespace orvante
