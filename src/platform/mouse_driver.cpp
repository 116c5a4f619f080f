#include "platform/mouse_driver.h"

#include "platform/machine.h"

namespace orvante {

uint16_t MouseDriver::Reset() {
    if (!installed_) return 0;
    visibility_ = -1;
    current_.buttons = 0;
    pending_.clear();
    return 0xFFFF;
}

void MouseDriver::ShowCursor() {
    if (installed_ && visibility_ < 0) ++visibility_;
}

void MouseDriver::HideCursor() {
    if (installed_) --visibility_;
}

MouseState MouseDriver::GetStatus() {
    pc_.PollHost();
    if (!pending_.empty()) {
        current_ = pending_.front();
        pending_.pop_front();
    }
    return current_;
}

}  // namespace orvante
