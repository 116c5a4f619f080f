/*
 * Resolves both colours first, then applies bold, underline and reverse in that order, each to the
 * result of the one before.
 */
#include "viewer/cell_style.h"

namespace orvante {

namespace {
constexpr uint8_t kBrightWhite = 15, kLightCyan = 11;
}  // namespace

uint8_t CellAttribute(CellStyle style, uint8_t windowAttr) {
    const bool ownForeground = style.foreground == CellStyle::kWindow;
    uint8_t fg = ownForeground ? windowAttr & 0x0F : style.foreground & 0x0F;
    uint8_t bg =
        style.background == CellStyle::kWindow ? (windowAttr >> 4) & 0x07 : style.background & 0x07;
    if ((style.emphasis & CellStyle::kBold) != 0) {
        if (ownForeground) {
            fg = kBrightWhite;
        } else if (fg < 8) {
            fg = static_cast<uint8_t>(fg + 8);
        }
    }
    // Coming after bold, light cyan wins over bright white when both are set.
    if ((style.emphasis & CellStyle::kUnderline) != 0 && ownForeground) fg = kLightCyan;
    if ((style.emphasis & CellStyle::kReverse) != 0) {
        const uint8_t was = fg;
        fg = bg;
        // Window attribute 0x1F reversed gives 0x71: foreground 15 loses its bright bit and
        // becomes background 7.
        bg = was & 0x07;
    }
    return static_cast<uint8_t>((windowAttr & 0x80) | bg << 4 | fg);
}

}  // namespace orvante
