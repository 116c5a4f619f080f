#include "input/keyboard_mouse.h"

#include "platform/machine.h"
#include "screen/direct_video.h"

namespace orvante {

void FlushKeyboard(Machine& pc) {
    // Keys still on their way to the buffer go too; what the host stores
    // into it meanwhile, the two stores below empty.
    pc.GetHost().FlushTypeahead(pc);
    // The keyboard interrupt must not store a key between the two stores, or
    // head and tail would disagree about an empty buffer.
    auto& ports = pc.Ports();
    ports.DisableInterrupts();
    pc.Bda().Write16(BiosDataArea::kKeyboardHead, BiosDataArea::kKeyboardBufferStart);
    pc.Bda().Write16(BiosDataArea::kKeyboardTail, BiosDataArea::kKeyboardBufferStart);
    ports.EnableInterrupts();
}

void InitMouse(Machine& pc, int16_t& present) {
    // An empty vector has no driver behind it: calling through it would crash.
    int16_t result = 0;
    if (pc.Vectors().Get(InterruptVectors::kMouse).segment != 0)
        result = static_cast<int16_t>(pc.Mouse().Reset());
    present = result;
    VideoState(pc).MousePresent = static_cast<uint8_t>(result);
}

}  // namespace orvante
