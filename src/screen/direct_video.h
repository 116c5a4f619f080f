#pragma once
#include <cstdint>

#include "platform/far_pointer.h"

namespace orvante {

class Machine;

// The toolkit video state, zero at start. Detection fills the first three
// once per run; the mouse cell sizes follow the mode at each menu entry.
struct ToolkitVideoState {
    uint16_t VideoSegment = 0;    // B000h or B800h; 0 before detection
    uint16_t RetracePort = 0;     // 3DAh on the colour graphics adapter, else 0
    int16_t AdapterType = 0;      // 1 to 11 once detected
    uint8_t MouseCellWidth = 0;   // mouse units per text column
    uint8_t MouseCellHeight = 0;  // mouse units per text row
    uint8_t MousePresent = 0;     // FFh once InitMouse found a driver
};

ToolkitVideoState& VideoState(Machine& pc);

void DetectAdapter(Machine& pc);
void ComputeMouseCellSize(Machine& pc);

// The cell address rule: bytes per row is twice the BIOS column count, read
// afresh at every call; the offset of (row, column), both from 1, is the low
// byte of row - 1 times bytes per row, plus twice the column. Bytes per row
// is a 16-bit value, so the large text modes of more than 127 columns are
// addressed as the narrow ones. The active page adds page x (page size / 16)
// paragraphs to the segment; page 0 uses VideoSegment as it is.
enum class VideoPage : uint8_t { Zero, Active };
uint16_t BytesPerRow(Machine& pc);
FarPointer CellAddress(Machine& pc, int16_t row, int16_t column, VideoPage page);

// The counted operations step towards higher addresses unless told to go down.
enum class Direction : uint8_t { Ascending, Descending };

// The seven cell operations. Each leaves the address past what it touched and
// obeys the retrace rule for every single access.
uint8_t VideoReadByte(Machine& pc, FarPointer& at);
uint16_t VideoReadCell(Machine& pc, FarPointer& at);
void VideoWriteByte(Machine& pc, FarPointer& at, uint8_t value);
void VideoWriteCell(Machine& pc, FarPointer& at, uint16_t cell);
void VideoWriteText(Machine& pc, FarPointer& at, const uint8_t*& source, uint16_t n, uint8_t attr,
                    Direction direction = Direction::Ascending);
void VideoCopyCells(Machine& pc, FarPointer& from, FarPointer& to, uint16_t n,
                    Direction direction = Direction::Ascending);
void VideoFillCells(Machine& pc, FarPointer& at, uint16_t cell, uint16_t n,
                    Direction direction = Direction::Ascending);

}  // namespace orvante
