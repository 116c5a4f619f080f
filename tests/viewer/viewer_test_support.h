#pragma once
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
#include "headless/host_temp_folder.h"

#include "headless/headless_host.h"
#include "headless/screen_picture.h"
#include "platform/dos_file_system.h"
#include "platform/keyboard_bios.h"
#include "platform/scan_codes.h"

namespace orvante::testing {

// A temporary host folder for fixture files, removed again afterwards.
using TempFolder = HostTempFolder;

// The keys as BIOS keyboard function 00h gives them.
namespace keys {
constexpr Keystroke Escape{27, scan::kEscape};
constexpr Keystroke Enter{13, scan::kEnter};
constexpr Keystroke Home{0, scan::kHome};
constexpr Keystroke Up{0, scan::kUp};
constexpr Keystroke PgUp{0, scan::kPgUp};
constexpr Keystroke Left{0, scan::kLeft};
constexpr Keystroke Right{0, scan::kRight};
constexpr Keystroke End{0, scan::kEnd};
constexpr Keystroke Down{0, scan::kDown};
constexpr Keystroke PgDn{0, scan::kPgDn};
constexpr Keystroke CtrlLeft{0, scan::kCtrlLeft};
constexpr Keystroke F3{0, scan::kF3};
constexpr Keystroke F1{0, scan::kF1};
constexpr Keystroke LetterA{'a', scan::kLetterA};
}  // namespace keys

// "Line 1" ... "Line n", each followed by the line end.
inline std::string NumberedLines(int n, std::string_view lineEnd = "\r\n") {
    std::string s;
    for (int k = 1; k <= n; ++k) {
        s += "Line " + std::to_string(k);
        s += lineEnd;
    }
    return s;
}

inline std::string Padded(std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
}

// Stores a cell straight into page 0 of colour text memory, as another
// program's screen would have left it.
inline void PokeCell(Machine& m, int row, int column, uint16_t cell) {
    m.Memory().WriteCell(
        FarPointer{0xB800, static_cast<uint16_t>(((row - 1) * 80 + column - 1) * 2)}, cell);
}

// A whole screen of cells, character low and attribute high, rows and
// columns from 1, for comparing with what the machine shows.
class Cells {
public:
    explicit Cells(uint16_t fill = 0x0720) { cells_.fill(fill); }
    static Cells Of(Machine& m) {
        Cells c;
        for (int r = 1; r <= 25; ++r) {
            for (int col = 1; col <= 80; ++col)
                c.At(r, col) = CellAt(m, r, col);
        }
        return c;
    }
    uint16_t& At(int row, int column) {
        return cells_[static_cast<size_t>((row - 1) * 80 + column - 1)];
    }
    uint16_t At(int row, int column) const {
        return cells_[static_cast<size_t>((row - 1) * 80 + column - 1)];
    }
    void Put(int row, int column, uint8_t character, uint8_t attr) {
        At(row, column) = static_cast<uint16_t>(attr << 8 | character);
    }
    void Text(int row, int column, std::string_view text, uint8_t attr) {
        for (size_t i = 0; i < text.size(); ++i) {
            Put(row, column + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
        }
    }
    void Fill(int top, int left, int bottom, int right, uint8_t character, uint8_t attr) {
        for (int r = top; r <= bottom; ++r) {
            for (int c = left; c <= right; ++c)
                Put(r, c, character, attr);
        }
    }
    void Attr(int top, int left, int bottom, int right, uint8_t attr) {
        for (int r = top; r <= bottom; ++r) {
            for (int c = left; c <= right; ++c) {
                At(r, c) = static_cast<uint16_t>(attr << 8 | (At(r, c) & 0xFF));
            }
        }
    }

private:
    std::array<uint16_t, 2000> cells_{};
};

// The characters of one row of a screen of cells.
inline std::string RowFrom(const Cells& cells, int row) {
    std::string s;
    for (int c = 1; c <= 80; ++c)
        s += static_cast<char>(cells.At(row, c) & 0xFF);
    return s;
}

// The first cell where two screens differ, as "row r column c: 0xAAAA, want
// 0xBBBB"; empty when they are the same.
inline std::string FirstDifference(const Cells& got, const Cells& want) {
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            if (got.At(r, c) != want.At(r, c)) {
                char text[96];
                std::snprintf(text, sizeof text, "row %d column %d: %04X, want %04X", r, c,
                              got.At(r, c), want.At(r, c));
                return text;
            }
        }
    }
    return {};
}

// What the viewer's window should look like: frame, title, label, both
// scroll bars with their thumbs, and the text rows from leftColumn on.
struct WindowPicture {
    int frameRow = 3, frameColumn = 2, width = 76, height = 18;
    uint8_t attr = 0x1E;
    std::string topBorder;
    std::vector<std::string> lines;  // rows 1 on; missing rows blank
    int leftColumn = 1;
    int vThumb = 0, hThumb = 0;

    void DrawOn(Cells& cells) const {
        // The window's colours exchanged, the old foreground cut to a background.
        const uint8_t bar = static_cast<uint8_t>((attr & 0x07) << 4 | (attr >> 4 & 0x07));
        const int bottom = frameRow + height + 1, right = frameColumn + width + 1;
        cells.Text(frameRow, frameColumn, topBorder, attr);
        for (int r = 1; r <= height; ++r) {
            cells.Put(frameRow + r, frameColumn, 186, attr);
            uint8_t ch = r == 1 ? 24 : r == height ? 25 : (r - 2 == vThumb ? 4 : 177);
            if (height <= 2) {
                cells.Put(frameRow + r, right, 186, attr);
            } else {
                cells.Put(frameRow + r, right, ch, bar);
            }
            std::string shown;
            if (r <= static_cast<int>(lines.size())) {
                const std::string& line = lines[static_cast<size_t>(r - 1)];
                if (static_cast<size_t>(leftColumn - 1) < line.size()) {
                    shown = line.substr(static_cast<size_t>(leftColumn - 1));
                }
            }
            cells.Text(frameRow + r, frameColumn + 1, Padded(shown, static_cast<size_t>(width)),
                       attr);
        }
        cells.Put(bottom, frameColumn, 200, attr);
        cells.Put(bottom, frameColumn + 1, 27, bar);
        for (int c = 0; c < width - 2; ++c) {
            cells.Put(bottom, frameColumn + 2 + c, c == hThumb ? 4 : 177, bar);
        }
        cells.Put(bottom, frameColumn + width, 26, bar);
        cells.Put(bottom, right, 188, attr);
    }
};

// A headless host that keeps the screen as it was each time the program,
// waiting, was handed a key: what the user saw when pressing it. Its clock
// can also run on by itself at every look, as it does during real work.
class SnapshotHost : public HeadlessHost {
public:
    void Idle(Machine& machine, uint64_t untilMicros) override {
        const bool emptyBefore = machine.Keyboard().Empty();
        Cells seen = Cells::Of(machine);
        HeadlessHost::Idle(machine, untilMicros);
        if (emptyBefore && !machine.Keyboard().Empty()) shots.push_back(seen);
    }
    void Poll(Machine& machine) override {
        if (watch) watch(machine);
        HeadlessHost::Poll(machine);
    }
    uint64_t NowMicros() override {
        if (microsPerLook != 0) Advance(microsPerLook);
        return HeadlessHost::NowMicros();
    }

    std::vector<Cells> shots;
    uint64_t microsPerLook = 0;
    std::function<void(Machine&)> watch;  // called at every poll
};

struct SnapshotPc {
    SnapshotHost host;
    Machine machine{MachineConfig{}, host};
};

}  // namespace orvante::testing
