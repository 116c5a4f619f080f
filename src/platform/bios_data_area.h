#pragma once
#include <array>
#include <cstdint>

namespace orvante {

// The 256 bytes at segment 0040h, held as real bytes so that routines which
// store into them behave as they do on a PC.
class BiosDataArea {
public:
    static constexpr uint16_t kVideoMode = 0x49;        // byte
    static constexpr uint16_t kColumns = 0x4A;          // word
    static constexpr uint16_t kPageSize = 0x4C;         // word, bytes per video page
    static constexpr uint16_t kPageStart = 0x4E;        // word
    static constexpr uint16_t kCursorPositions = 0x50;  // 8 words: column low, row high (0-based)
    static constexpr uint16_t kCursorShape = 0x60;      // word: end line low, start line high
    static constexpr uint16_t kActivePage = 0x62;       // byte
    static constexpr uint16_t kCrtPort = 0x63;          // word, 3B4h or 3D4h
    static constexpr uint16_t kTickCount = 0x6C;        // dword
    static constexpr uint16_t kRowsMinusOne = 0x84;     // byte
    static constexpr uint16_t kKeyboardHead = 0x1A;     // word, offset from 0040:0000
    static constexpr uint16_t kKeyboardTail = 0x1C;     // word
    static constexpr uint16_t kKeyboardBufferStart = 0x1E;
    static constexpr uint16_t kKeyboardBufferEnd = 0x3E;  // one past the last slot
    static constexpr uint16_t kKeyboardBufferStartWord = 0x80;
    static constexpr uint16_t kKeyboardBufferEndWord = 0x82;

    uint8_t Read8(uint16_t offset) const { return bytes_[offset & 0xFF]; }
    uint16_t Read16(uint16_t offset) const {
        return static_cast<uint16_t>(Read8(offset) |
                                     (Read8(static_cast<uint16_t>(offset + 1)) << 8));
    }
    uint32_t Read32(uint16_t offset) const {
        return Read16(offset) | (uint32_t{Read16(static_cast<uint16_t>(offset + 2))} << 16);
    }
    void Write8(uint16_t offset, uint8_t value) { bytes_[offset & 0xFF] = value; }
    void Write16(uint16_t offset, uint16_t value) {
        Write8(offset, static_cast<uint8_t>(value));
        Write8(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
    }
    void Write32(uint16_t offset, uint32_t value) {
        Write16(offset, static_cast<uint16_t>(value));
        Write16(static_cast<uint16_t>(offset + 2), static_cast<uint16_t>(value >> 16));
    }

private:
    std::array<uint8_t, 256> bytes_{};
};

}  // namespace orvante
