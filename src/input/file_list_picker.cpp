/*
 * Shows names in a box, drawn straight into video memory, and moves a highlight with the arrow
 * keys until another key ends the call. PickFile draws the frame once and then loops: an arrow
 * goes through Move, which changes only current and top, and DrawPage builds the whole page again
 * from those two. Names are numbered from 1 and run down one column before the next.
 */
#include "input/file_list_picker.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/machine.h"
#include "platform/scan_codes.h"
#include "screen/direct_video.h"
#include "screen/string_access.h"

namespace orvante {

namespace {

constexpr int kNameWidth = 12;
constexpr int kPageRows = 7;
constexpr int kPageColumns = 5;
constexpr int kPageSlots = kPageRows * kPageColumns;

// The layout, rows and columns from 1.
constexpr int kCountRow = 7, kCountColumn = 7;
// Inside the border are 7 rows (10 to 16) and 70 columns (7 to 76), room for five slots of 14; the
// names start at columns 8, 22, 36, 50 and 64.
constexpr int kBoxTop = 9, kBoxBottom = 17, kBoxLeft = 6, kBoxRight = 77;
constexpr int kFirstSlotRow = 10, kFirstSlotColumn = 8, kSlotStride = 14;
constexpr int kNameRow = 19, kNameLabelColumn = 7, kNameColumn = 18;
constexpr int kHelpRow = 24, kHelpColumn = 5;

constexpr std::string_view kFound = " file(s) found";
constexpr std::string_view kNameLabel = "Filename : ";
constexpr std::string_view kHelp = "Use cursor keys to select file then press <ENTER>";

// PickFile fills these by position, so its initializer must keep their order. top is the number in
// the first slot, 1 plus a multiple of 7; unless the list is empty, current stays within the 35
// numbers from top.
struct Picker {
    Machine& pc;
    std::span<const std::string> names;
    int count;
    int found;
    uint8_t text, list, bar, box;
    int current;
    int top;

    void Write(int row, int column, const uint8_t* bytes, size_t n, uint8_t attr) {
        FarPointer at = CellAddress(pc, static_cast<int16_t>(row), static_cast<int16_t>(column),
                                    VideoPage::Active);
        VideoWriteText(pc, at, bytes, static_cast<uint16_t>(n), attr);
    }
    void Write(int row, int column, std::string_view s, uint8_t attr) {
        Write(row, column, reinterpret_cast<const uint8_t*>(s.data()), s.size(), attr);
    }
    void Fill(int row, int column, uint8_t ch, int n, uint8_t attr) {
        FarPointer at = CellAddress(pc, static_cast<int16_t>(row), static_cast<int16_t>(column),
                                    VideoPage::Active);
        VideoFillCells(pc, at, static_cast<uint16_t>(attr << 8 | ch), static_cast<uint16_t>(n));
    }
    void Put(int row, int column, uint8_t ch, uint8_t attr) {
        FarPointer at = CellAddress(pc, static_cast<int16_t>(row), static_cast<int16_t>(column),
                                    VideoPage::Active);
        VideoWriteCell(pc, at, static_cast<uint16_t>(attr << 8 | ch));
    }

    // Exactly 12 characters of a name: a shorter one is padded with blanks,
    // a missing one is all blanks.
    std::array<uint8_t, kNameWidth> Name(int number) const {
        std::array<uint8_t, kNameWidth> cells;
        cells.fill(' ');
        if (number >= 1 && static_cast<size_t>(number) <= names.size()) {
            const StringBytes s = GetStringBytes(names[number - 1]);
            std::copy_n(s.data, std::min<int>(s.length, kNameWidth), cells.begin());
        }
        return cells;
    }

    void DrawFrame() {
        // The count takes as many cells as it has digits.
        std::string line = std::to_string(std::max(found, count)).append(kFound);
        // With found 500 and count 300 the line reads "500 file(s) found, first 300 shown". A
        // found of 0, the default, leaves just the count.
        if (found > count) line.append(", first ").append(std::to_string(count)).append(" shown");
        Write(kCountRow, kCountColumn, line, text);
        Write(kNameRow, kNameLabelColumn, kNameLabel, text);
        Write(kHelpRow, kHelpColumn, kHelp, text);

        const int inside = kBoxRight - kBoxLeft - 1;
        Put(kBoxTop, kBoxLeft, 0xDA, box);
        Fill(kBoxTop, kBoxLeft + 1, 0xC4, inside, box);
        Put(kBoxTop, kBoxRight, 0xBF, box);
        Put(kBoxBottom, kBoxLeft, 0xC0, box);
        Fill(kBoxBottom, kBoxLeft + 1, 0xC4, inside, box);
        Put(kBoxBottom, kBoxRight, 0xD9, box);
        for (int row = kBoxTop + 1; row < kBoxBottom; ++row) {
            Put(row, kBoxLeft, 0xB3, box);
            Put(row, kBoxRight, 0xB3, box);
        }
        // The corners count from 0 here, unlike the rest of the layout: rows 9 to 15 and columns 6
        // to 75 are the inside of the box, rows 10 to 16 and columns 7 to 76 from 1.
        pc.Video().ScrollUp(0, list, kBoxTop, kBoxLeft, kBoxBottom - 2, kBoxRight - 2);
    }

    void DrawPage() {
        // With no names no slot is current, so nothing below would write the name field.
        if (count == 0) Fill(kNameRow, kNameColumn, ' ', kNameWidth, text);
        for (int slot = 0; slot < kPageSlots; ++slot) {
            const int number = top + slot;
            const int row = kFirstSlotRow + slot % kPageRows;
            // Number 10 on a page with top 1 is slot 9: row 10 + 2 = 12, column 8 + 14 = 22.
            const int column = kFirstSlotColumn + kSlotStride * (slot / kPageRows);
            // Slots past the last name are blanked, since the page before may have left names
            // there.
            if (number > count) {
                Fill(row, column, ' ', kNameWidth, list);
                continue;
            }
            const auto name = Name(number);
            if (number == current) {
                Write(kNameRow, kNameColumn, name.data(), name.size(), text);
                Write(row, column, name.data(), name.size(), bar);
            } else {
                Write(row, column, name.data(), name.size(), list);
            }
        }
    }

    // Moves the highlight; false when the key changes nothing and the page
    // is not drawn again.
    bool Move(uint8_t scan) {
        switch (scan) {
            case scan::kDown:
                if (current == count) return false;
                ++current;
                // Going from 35 to 36 with top 1 gives 36 - 1 = 35, so top becomes 8 and 36 lands
                // at the head of the last column.
                if (current - top >= kPageSlots) top += kPageRows;
                return true;
            case scan::kUp:
                if (current == 1) return false;
                --current;
                if (current < top) top -= kPageRows;
                return true;
            case scan::kLeft:
                if (current <= kPageRows) {
                    current = 1;
                    top = 1;
                } else {
                    current -= kPageRows;
                    if (current < top) top -= kPageRows;
                }
                return true;
            case scan::kRight:
                // Near the end this lands on the last name, perhaps in another row: of 40 names,
                // 35 goes to 40. The step is at most 7, so one scroll is enough to bring current
                // back onto the page.
                current = std::min(current + kPageRows, count);
                if (current - top >= kPageSlots) top += kPageRows;
                return true;
        }
        return false;
    }
};

bool IsArrow(uint8_t scan) {
    return scan == scan::kUp || scan == scan::kDown || scan == scan::kLeft || scan == scan::kRight;
}

}  // namespace

void PickFile(Machine& pc, std::span<const std::string> names, int32_t& countAndChoice,
              int16_t& key, int16_t textAttribute, int16_t listAttribute, int16_t barAttribute,
              int16_t boxAttribute, int32_t foundCount) {
    if (VideoState(pc).VideoSegment == 0) DetectAdapter(pc);
    // An empty list has no current name: the arrows do nothing and the
    // choice is 0.
    const int count = std::max<int>(countAndChoice, 0);
    Picker p{pc,
             names,
             count,
             foundCount,
             static_cast<uint8_t>(textAttribute),
             static_cast<uint8_t>(listAttribute),
             static_cast<uint8_t>(barAttribute),
             static_cast<uint8_t>(boxAttribute),
             count == 0 ? 0 : 1,
             1};
    p.DrawFrame();
    p.DrawPage();
    for (;;) {
        const Keystroke k = pc.Keyboard().Read();
        if (k.character != 0) {
            key = k.character;
            break;
        }
        if (!IsArrow(k.scan)) {
            key = static_cast<int16_t>(-k.scan);
            break;
        }
        // The count is checked first because Move expects a name: Up on an empty list would take
        // current from 0 to -1.
        if (count != 0 && p.Move(k.scan)) p.DrawPage();
    }
    // This replaces the count the caller passed in, whichever key ended the loop, so only key
    // tells a choice from a cancel.
    countAndChoice = p.current;
}

}  // namespace orvante
