#pragma once
#include <cstdint>

namespace orvante {

// A real-mode address: segment and offset, as interrupt vectors and video
// addresses are held on the PC.
struct FarPointer {
    uint16_t segment = 0;
    uint16_t offset = 0;

    constexpr uint32_t Linear() const { return uint32_t{segment} * 16u + offset; }
    friend constexpr bool operator==(FarPointer, FarPointer) = default;
};

}  // namespace orvante
