#include "platform/io_ports.h"

namespace orvante {

uint8_t IoPorts::In(uint16_t port) {
    const uint64_t n = reads_[port]++;
    switch (port) {
        case kColorStatus:
            // Bit 0 (display enable off: retrace) and bit 3 (vertical retrace)
            // alternate from read to read, so each wait ends after one read.
            return static_cast<uint8_t>((n & 1) ? 0x09 : 0x00);
        case kMonoStatus:
            // Bit 7 toggles every few reads on a Hercules card, never on others.
            if (answers_.statusBit7Toggles)
                return static_cast<uint8_t>(((n >> 3) & 1) ? 0x80 : 0x00);
            return static_cast<uint8_t>((n & 1) ? 0x01 : 0x00);
        default:
            return 0xFF;
    }
}

uint64_t IoPorts::ReadCount(uint16_t port) const {
    auto it = reads_.find(port);
    return it == reads_.end() ? 0 : it->second;
}

}  // namespace orvante
