#pragma once
#include <cstdint>
#include <vector>

#include "platform/far_pointer.h"

namespace orvante {

// Text video memory from B000:0000: the monochrome adapter's memory at B000h
// and the colour adapters' whole 64 KiB segment at B800h, which holds the
// eight pages of mode 3 in its first half and the large text modes' pages
// (up to 255 x 100 cells, 51,000 bytes) in all of it. An address outside it
// reads as FFh and ignores writes, as open bus does on a PC.
class VideoMemory {
public:
    static constexpr uint32_t kBase = 0xB0000;
    static constexpr uint32_t kSize = 0x18000;        // to B800:FFFF
    static constexpr uint32_t kColorBytes = 0x10000;  // the segment at B800h

    VideoMemory() : bytes_(kSize, 0) {}

    uint8_t Read(FarPointer at) const {
        const uint32_t index = at.Linear() - kBase;
        return index < kSize ? bytes_[index] : 0xFF;
    }
    void Write(FarPointer at, uint8_t value) {
        const uint32_t index = at.Linear() - kBase;
        if (index < kSize) bytes_[index] = value;
    }
    // A cell's two bytes; the second wraps to the segment's start when the
    // first is its last byte, as the processor's word access does.
    uint16_t ReadCell(FarPointer at) const {
        const uint32_t index = at.Linear() - kBase;
        if (index + 1 < kSize && at.offset != 0xFFFF) [[likely]]
            return static_cast<uint16_t>(bytes_[index] | bytes_[index + 1] << 8);
        return static_cast<uint16_t>(Read(at) |
                                     (Read(FarPointer{at.segment, uint16_t(at.offset + 1)}) << 8));
    }
    void WriteCell(FarPointer at, uint16_t cell) {
        const uint32_t index = at.Linear() - kBase;
        if (index + 1 < kSize && at.offset != 0xFFFF) [[likely]] {
            bytes_[index] = static_cast<uint8_t>(cell);
            bytes_[index + 1] = static_cast<uint8_t>(cell >> 8);
            return;
        }
        Write(at, static_cast<uint8_t>(cell));
        Write(FarPointer{at.segment, uint16_t(at.offset + 1)}, static_cast<uint8_t>(cell >> 8));
    }

    // Direct access for hosts and tests, which read whole pages at once.
    const uint8_t* Data() const { return bytes_.data(); }
    uint8_t* Data() { return bytes_.data(); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace orvante
