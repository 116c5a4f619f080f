#include "viewer/line_shape.h"

#include "viewer/line_masks.h"

namespace orvante {

void LineShape::AddBytes(std::span<const uint8_t> bytes) {
    raw += static_cast<int64_t>(bytes.size());
    for (const uint8_t c : bytes)
        tabs += c == '\t' ? 1 : 0;
    const OddBytes odd = FindOddBytes(bytes.data(), bytes.size(), {hasZero, hasCtrlZ});
    hasZero = odd.zero;
    hasCtrlZ = odd.ctrlZ;
}

bool LineShape::MeasureUnread(FileText text, int32_t& longest) const {
    if (Bound() <= longest) return true;
    LineShape kept = *this;
    // The reader drops at most one Ctrl-Z for each piece it reads.
    if (hasCtrlZ)
        kept.raw -= (raw + static_cast<int64_t>(kReadBufferLength) - 1) /
                    static_cast<int64_t>(kReadBufferLength);
    // A tab anywhere cuts the line at its first 0.
    if (!kept.FillsTheCut(text) || (tabs != 0 && hasZero)) return false;
    longest = kMaxPreparedLength;
    return true;
}

}  // namespace orvante
