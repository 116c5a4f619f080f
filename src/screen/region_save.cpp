#include "screen/region_save.h"

#include <cstddef>

#include "platform/machine.h"
#include "screen/direct_video.h"
#include "screen/mouse_cursor.h"

namespace orvante {

namespace {

// Walks the rectangle of the active page row by row, handing each cell's
// address and its buffer index to the copy. The copy never goes past the end
// of the buffer the caller passed, so a short buffer loses cells, not memory.
template <class CopyCell>
void ForEachCell(Machine& pc, int16_t top, int16_t left, int16_t bottom, int16_t right,
                 std::size_t bufferSize, CopyCell copy) {
    if (VideoState(pc).VideoSegment == 0) DetectAdapter(pc);
    HideMouse(pc);
    const uint16_t bytesPerRow = BytesPerRow(pc);
    FarPointer rowStart = CellAddress(pc, top, left, VideoPage::Active);
    const auto rows = static_cast<uint8_t>(bottom - top + 1);
    const auto columns = static_cast<uint8_t>(right - left + 1);
    std::size_t index = 0;
    for (uint8_t r = 0; r < rows && index < bufferSize; ++r) {
        FarPointer at = rowStart;
        for (uint8_t c = 0; c < columns && index < bufferSize; ++c)
            copy(at, index++);
        rowStart.offset = static_cast<uint16_t>(rowStart.offset + bytesPerRow);
    }
    ShowMouse(pc);
}

}  // namespace

void SaveRegion(Machine& pc, int16_t top, int16_t left, int16_t bottom, int16_t right,
                std::span<int16_t> buffer) {
    ForEachCell(pc, top, left, bottom, right, buffer.size(), [&](FarPointer& at, std::size_t i) {
        buffer[i] = static_cast<int16_t>(VideoReadCell(pc, at));
    });
}

void RestoreRegion(Machine& pc, int16_t top, int16_t left, int16_t bottom, int16_t right,
                   std::span<const int16_t> buffer) {
    ForEachCell(pc, top, left, bottom, right, buffer.size(), [&](FarPointer& at, std::size_t i) {
        VideoWriteCell(pc, at, static_cast<uint16_t>(buffer[i]));
    });
}

}  // namespace orvante
