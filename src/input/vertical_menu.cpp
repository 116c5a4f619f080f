#include "input/vertical_menu.h"

#include <optional>

#include "platform/machine.h"
#include "platform/scan_codes.h"
#include "screen/direct_video.h"
#include "screen/mouse_cursor.h"
#include "screen/string_access.h"

namespace orvante {

namespace {

constexpr uint16_t kLeftButton = 1;
constexpr uint16_t kRightButton = 2;
constexpr uint16_t kMiddleButton = 4;

// Two counted clicks closer than this many ticks make a double click.
constexpr uint16_t kDoubleClickTicks = 8;

uint16_t Ticks(Machine& pc) {
    return static_cast<uint16_t>(pc.TickCount());
}

// Everything one call works on. Item numbers count from 1 and are compared
// unsigned, as the window arithmetic expects.
struct Menu {
    std::span<const std::string> items;
    uint16_t first;
    uint16_t last;
    uint16_t current;
    uint16_t count;
    uint8_t normal;
    uint8_t bar;
    uint8_t row;     // screen row of the top item, from 1
    uint8_t column;  // screen column of every item, from 1
    FarPointer origin;
    uint16_t bytesPerRow;
    uint16_t previousClick;
    uint16_t lastClick;
    bool doubleClick;
};

// An item the caller did not supply shows as nothing.
StringBytes ItemBytes(const Menu& m, uint16_t item) {
    if (item == 0 || item > m.items.size()) return {nullptr, 0};
    return GetStringBytes(m.items[item - 1]);
}

void Redraw(Machine& pc, const Menu& m) {
    HideMouse(pc);
    FarPointer rowStart = m.origin;
    for (uint32_t item = m.first; item <= m.last; ++item) {
        const StringBytes text = ItemBytes(m, static_cast<uint16_t>(item));
        const uint8_t* source = text.data;
        FarPointer at = rowStart;
        VideoWriteText(pc, at, source, text.length, item == m.current ? m.bar : m.normal);
        rowStart.offset = static_cast<uint16_t>(rowStart.offset + m.bytesPerRow);
    }
    ShowMouse(pc);
}

enum class KeyOutcome { Moved, Unchanged, Ends };

// A movement key changes the bar and the window; any other key ends the call.
KeyOutcome MoveByKey(Menu& m, Keystroke key, int16_t& result) {
    if (key.character != 0) {
        result = key.character;
        return KeyOutcome::Ends;
    }
    switch (key.scan) {
        case scan::kDown:
            if (m.current == m.count) return KeyOutcome::Unchanged;
            ++m.current;
            if (m.current > m.last) {
                ++m.first;
                ++m.last;
            }
            return KeyOutcome::Moved;
        case scan::kUp:
            if (m.current == 1) return KeyOutcome::Unchanged;
            --m.current;
            if (m.current < m.first) {
                --m.first;
                --m.last;
            }
            return KeyOutcome::Moved;
        case scan::kHome:
            m.current = 1;
            m.last = static_cast<uint16_t>(m.last - (m.first - 1));
            m.first = 1;
            return KeyOutcome::Moved;
        case scan::kEnd:
            m.current = m.count;
            m.first = static_cast<uint16_t>(m.first + (m.count - m.last));
            m.last = m.count;
            return KeyOutcome::Moved;
        case scan::kPgUp: {
            // A full window, or what is left above it.
            auto h = static_cast<uint16_t>(m.last - m.first + 1);
            if (h >= m.first) h = static_cast<uint16_t>(m.first - 1);
            m.current = static_cast<uint16_t>(m.current - h);
            m.first = static_cast<uint16_t>(m.first - h);
            m.last = static_cast<uint16_t>(m.last - h);
            return KeyOutcome::Moved;
        }
        case scan::kPgDn: {
            auto h = static_cast<uint16_t>(m.last - m.first + 1);
            if (m.last + h > m.count) h = static_cast<uint16_t>(m.count - m.last);
            m.current = static_cast<uint16_t>(m.current + h);
            m.first = static_cast<uint16_t>(m.first + h);
            m.last = static_cast<uint16_t>(m.last + h);
            return KeyOutcome::Moved;
        }
        default:
            result = static_cast<int16_t>(-key.scan);
            return KeyOutcome::Ends;
    }
}

// The item under the mouse cell (both from 0), if the cell is on an item's
// text.
std::optional<uint16_t> ItemAt(const Menu& m, uint16_t cellRow, uint16_t cellColumn) {
    const auto top = static_cast<uint8_t>(m.row - 1);
    const auto left = static_cast<uint8_t>(m.column - 1);
    if (cellRow < top || cellRow > top + (m.last - m.first)) return std::nullopt;
    const auto item = static_cast<uint16_t>(m.first + (cellRow - top));
    // The right end is compared on 8 bits, as the columns are bytes.
    const auto end = static_cast<uint8_t>(left + ItemBytes(m, item).length);
    if (cellColumn < left || static_cast<uint8_t>(cellColumn) >= end) return std::nullopt;
    return item;
}

}  // namespace

void VerticalMenu(Machine& pc, std::span<const std::string> items, int16_t& current, int16_t& first,
                  int16_t& count, int16_t normal, int16_t bar, int16_t rows, int16_t& row,
                  int16_t& column) {
    ComputeMouseCellSize(pc);
    auto& video = VideoState(pc);
    auto& state = pc.State<VerticalMenuState>();

    Menu m{};
    m.items = items;
    const uint16_t entry = Ticks(pc);
    m.previousClick = entry;
    m.lastClick = entry;
    m.doubleClick = false;

    m.row = static_cast<uint8_t>(row);
    m.column = static_cast<uint8_t>(column);
    m.bytesPerRow = BytesPerRow(pc);
    m.origin = CellAddress(pc, m.row, m.column, VideoPage::Active);
    m.normal = static_cast<uint8_t>(normal);
    m.bar = static_cast<uint8_t>(bar);

    m.count = static_cast<uint16_t>(count);
    m.first = static_cast<uint16_t>(first);
    m.last = static_cast<uint16_t>(m.first + static_cast<uint16_t>(rows) - 1);
    if (m.last > m.count) m.last = m.count;
    m.current = static_cast<uint16_t>(current);
    if (m.current < m.first) m.current = m.first;
    if (m.current > m.last) m.current = m.last;

    int16_t result = 0;
    std::optional<MouseState> mouseEnd;  // the reading that ended the call, for 1000 to 1002
    bool redraw = true;
    while (true) {
        if (redraw) {
            Redraw(pc, m);
            if (m.doubleClick) {
                result = kMenuDoubleClick;
                break;
            }
            redraw = false;
        }

        // Keyboard first: a waiting keystroke wins over the mouse.
        if (pc.Keyboard().Peek()) {
            const KeyOutcome outcome = MoveByKey(m, pc.Keyboard().Read(), result);
            if (outcome == KeyOutcome::Ends) break;
            redraw = outcome == KeyOutcome::Moved;
            continue;
        }
        if (video.MousePresent == 0) continue;

        const MouseState mouse = pc.Mouse().GetStatus();
        int16_t event = kMenuLeftClickOff;
        if (mouse.buttons != kLeftButton) {
            state.ReleaseTime = Ticks(pc);
            if (mouse.buttons == kRightButton) {
                event = kMenuRightButton;
            } else if (mouse.buttons == kMiddleButton) {
                event = kMenuMiddleButton;
            } else {
                continue;  // no button, or several at once
            }
        }
        const auto cellRow = static_cast<uint16_t>(mouse.y / video.MouseCellHeight);
        const auto cellColumn = static_cast<uint16_t>(mouse.x / video.MouseCellWidth);
        const std::optional<uint16_t> item =
            event == kMenuLeftClickOff ? ItemAt(m, cellRow, cellColumn) : std::nullopt;
        if (!item) {
            result = event;
            mouseEnd = MouseState{0, cellColumn, cellRow};
            break;
        }
        // A click counts only when the button has been let go since the last
        // one; holding it and moving drags the bar without counting.
        if (m.lastClick < state.ReleaseTime) {
            const uint16_t now = Ticks(pc);
            m.previousClick = m.lastClick;
            m.lastClick = now;
            if (static_cast<uint16_t>(now - kDoubleClickTicks) < m.previousClick) {
                m.doubleClick = true;
            }
        }
        m.current = *item;
        redraw = true;
    }

    count = result;
    current = static_cast<int16_t>(m.current);
    first = static_cast<int16_t>(m.first);
    if (mouseEnd) {
        row = static_cast<int16_t>(mouseEnd->y + 1);
        column = static_cast<int16_t>(mouseEnd->x + 1);
    }
}

}  // namespace orvante
