#pragma once
#include <cstdint>

namespace orvante {

// The shell's named colours, as passed to SetColor.
constexpr int16_t ColorBlack = 0;
constexpr int16_t ColorRed = 4;
constexpr int16_t ColorYellow = 14;
constexpr int16_t ColorWhite = 15;
constexpr int16_t ColorLightCyan = 11;  // cyan as a background
// What a file test or the printer test is compared with: equal means "no".
constexpr int16_t FalseValue = 0;

}  // namespace orvante
