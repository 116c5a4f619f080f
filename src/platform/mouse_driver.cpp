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
    // Reports still queued are input the program has not seen: reading them
    // is work, so the polls around them do not sleep and a burst of motion
    // is taken in at once instead of one report per timer tick.
    if (!pending_.empty()) pc_.NoteWork();
    pc_.PollHost();
    if (!pending_.empty()) {
        current_ = pending_.front();
        pending_.pop_front();
        pc_.NoteWork();
    }
    return current_;
}

}  // namespace orvante
