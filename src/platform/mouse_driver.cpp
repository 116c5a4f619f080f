#include "platform/mouse_driver.h"

#include <algorithm>

#include "platform/machine.h"

namespace orvante {

uint16_t MouseDriver::VirtualWidth() const {
    const unsigned columns = pc_.Bda().Read8(BiosDataArea::kColumns);
    return static_cast<uint16_t>(columns <= 80 ? kVirtualWidth : columns * kUnitsPerCell);
}

uint16_t MouseDriver::VirtualHeight() const {
    const unsigned rows = pc_.Bda().Read8(BiosDataArea::kRowsMinusOne) + 1u;
    return static_cast<uint16_t>(rows * kUnitsPerCell);
}

uint16_t MouseDriver::Reset() {
    if (!installed_) return 0;
    visibility_ = -1;
    // The centre of the screen, as the PC drivers put it.
    current_ = MouseState{0, static_cast<uint16_t>(VirtualWidth() / 2),
                          static_cast<uint16_t>(VirtualHeight() / 2)};
    pending_.clear();
    return 0xFFFF;
}

void MouseDriver::ShowCursor() {
    if (installed_ && visibility_ < 0) ++visibility_;
}

void MouseDriver::HideCursor() {
    if (installed_) --visibility_;
}

bool MouseDriver::ReadingNow() const {
    if (reading_) return true;
    return lastReadMicros_ && pc_.GetHost().NowMicros() - *lastReadMicros_ <= kReadingMicros;
}

void MouseDriver::Fold() {
    if (pending_.empty()) return;
    current_ = pending_.back();
    pending_.clear();
}

void MouseDriver::Report(MouseState state) {
    state.x = std::min<uint16_t>(state.x, static_cast<uint16_t>(VirtualWidth() - 1));
    state.y = std::min<uint16_t>(state.y, static_cast<uint16_t>(VirtualHeight() - 1));
    pointer_ = state;
    if (ReadingNow()) {
        pending_.push_back(state);  // each read takes one: no press goes unseen
    } else {
        pending_.clear();  // nobody looks: the mouse only moves on
        current_ = state;
    }
}

MouseState MouseDriver::GetStatus() {
    ++statusReads_;
    // Coming back to the mouse after a while: what waits was done while the
    // program looked elsewhere.
    if (!ReadingNow()) Fold();
    // Reports still queued are input the program has not seen: reading them
    // is work, so the polls around them do not sleep and a burst of motion
    // is taken in at once instead of one report per timer tick.
    if (!pending_.empty()) pc_.NoteWork();
    reading_ = true;
    struct EndOfRead {
        bool& reading;
        ~EndOfRead() { reading = false; }
    } endOfRead{reading_};
    pc_.PollHost();
    lastReadMicros_ = pc_.GetHost().NowMicros();
    if (!pending_.empty()) {
        current_ = pending_.front();
        pending_.pop_front();
        pc_.NoteWork();
    }
    return current_;
}

}  // namespace orvante
