#pragma once
// Shared pieces of the console tests: a machine, screen fills and markers,
// and running code that ends the program.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "headless/headless_host.h"
#include "headless/screen_picture.h"
#include "platform/program_exit.h"
#include "screen/console.h"

namespace orvante::console_test {

// Every cell of the active page set to one character and attribute, so that
// cells the console leaves alone show.
inline void FillScreen(Machine& pc, uint8_t character, uint8_t attribute) {
    const FarPointer page = pc.Video().PageAddress(pc.Bda().Read8(BiosDataArea::kActivePage));
    for (int cell = 0; cell < 2000; ++cell) {
        pc.Memory().WriteCell(
            FarPointer{page.segment, static_cast<uint16_t>(page.offset + cell * 2)},
            static_cast<uint16_t>(attribute << 8 | character));
    }
}

// Writes one row of distinct characters straight into video memory.
inline void MarkRow(Machine& pc, int row, char first) {
    const FarPointer page = pc.Video().PageAddress(pc.Bda().Read8(BiosDataArea::kActivePage));
    for (int column = 1; column <= 80; ++column) {
        const auto offset = static_cast<uint16_t>(page.offset + ((row - 1) * 80 + column - 1) * 2);
        pc.Memory().WriteCell(FarPointer{page.segment, offset},
                              static_cast<uint16_t>(0x07 << 8 | (first + column % 10)));
    }
}

inline std::string MarkedRow(char first) {
    std::string row;
    for (int column = 1; column <= 80; ++column)
        row += static_cast<char>(first + column % 10);
    return row;
}

// Runs code that must end the program; gives the exit code (nothing when it
// returned).
inline std::optional<int> ExitCodeOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const ProgramExit& exit) {
        return exit.code;
    }
    return std::nullopt;
}

// The first row whose text contains the given text, or 0.
inline int RowContaining(Machine& pc, const std::string& text) {
    for (int row = 1; row <= 25; ++row) {
        if (RowText(pc, row).find(text) != std::string::npos) return row;
    }
    return 0;
}

// The key that answers "Hit any key to return to system": timed after the
// short pause before the prompt's wait, which throws away keys typed earlier.
inline void AnswerClosingPrompt(HeadlessHost& host) {
    host.KeyAt(host.NowMicros() + 2'000'000, Keystroke{13, 28});
}

inline uint16_t CursorShape(Machine& pc) {
    return pc.Bda().Read16(BiosDataArea::kCursorShape);
}
inline bool CursorHidden(Machine& pc) {
    return (CursorShape(pc) & 0x2000) != 0;
}

}  // namespace orvante::console_test
