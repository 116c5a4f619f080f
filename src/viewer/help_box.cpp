#include "viewer/help_box.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "screen/console.h"
#include "screen/output_primitives.h"
#include "screen/region_save.h"

namespace orvante {

namespace {

constexpr int16_t kBoxAttr = 112;   // black on white
constexpr int16_t kShadowAttr = 8;  // dark grey on black
constexpr int16_t kDoubleLine = 2;
constexpr std::string_view kTitle = " Keys ";
constexpr std::string_view kClosing = "Press any key";
// Between the columns, and between the frame and the text.
constexpr int16_t kGutter = 2, kMargin = 1;
// The frame's two rows, a blank row and the closing line.
constexpr int16_t kRowsBesideLines = 4;

}  // namespace

void ShowHelpBox(Machine& pc, const std::vector<std::string>& lines) {
    const int16_t screenRows = ScreenHeight(pc), screenColumns = ScreenWidth(pc);
    size_t widest = kClosing.size();
    for (const std::string& line : lines)
        widest = std::max(widest, line.size());
    // One column when the lines fit the screen's height with the shadow's row.
    const auto count = static_cast<int16_t>(lines.size());
    const int16_t columns = count + kRowsBesideLines + 1 <= screenRows ? 1 : 2;
    const auto rows = static_cast<int16_t>((count + columns - 1) / columns);
    // The frame's two columns and the shadow's two beside the text.
    const int room = screenColumns - 4 - 2 * kMargin - (columns - 1) * kGutter;
    const auto columnWidth = static_cast<int16_t>(std::min<size_t>(widest, room / columns));
    const auto width =
        static_cast<int16_t>(columns * columnWidth + (columns - 1) * kGutter + 2 * kMargin);
    const auto height = static_cast<int16_t>(rows + kRowsBesideLines);
    const auto top = static_cast<int16_t>(std::max((screenRows - height - 1) / 2 + 1, 1));
    const auto left = static_cast<int16_t>(std::max((screenColumns - width - 2) / 2 + 1, 1));
    const auto bottom = static_cast<int16_t>(top + height - 1);
    const auto right = static_cast<int16_t>(left + width - 1);
    // The shadow's row and columns, where the screen has them.
    const auto saveBottom = static_cast<int16_t>(std::min<int>(bottom + 1, screenRows));
    const auto saveRight = static_cast<int16_t>(std::min<int>(right + 2, screenColumns));

    std::vector<int16_t> saved(
        static_cast<size_t>(RegionCellCount(top, left, saveBottom, saveRight)), 0);
    SaveRegion(pc, top, left, saveBottom, saveRight, saved);
    ClearRegion(pc, top, left, bottom, right, kBoxAttr);
    DrawBox(pc, top, left, bottom, right, kDoubleLine, kBoxAttr);
    if (saveRight > right) {
        PaintRegion(pc, static_cast<int16_t>(top + 1), static_cast<int16_t>(right + 1), bottom,
                    saveRight, kShadowAttr);
    }
    if (saveBottom > bottom) {
        PaintRegion(pc, saveBottom, static_cast<int16_t>(left + 2), saveBottom, saveRight,
                    kShadowAttr);
    }
    Locate(pc, top, static_cast<int16_t>(left + (width - kTitle.size()) / 2));
    PrintAtCursor(pc, std::string(kTitle), kBoxAttr);
    for (int16_t i = 0; i < count; ++i) {
        const int16_t column = i / rows, row = i % rows;
        Locate(pc, static_cast<int16_t>(top + 1 + row),
               static_cast<int16_t>(left + kMargin + column * (columnWidth + kGutter)));
        const std::string& line = lines[static_cast<size_t>(i)];
        PrintAtCursor(pc, line.substr(0, static_cast<size_t>(columnWidth)), kBoxAttr);
    }
    Locate(pc, static_cast<int16_t>(bottom - 1),
           static_cast<int16_t>(left + (width - kClosing.size()) / 2));
    PrintAtCursor(pc, std::string(kClosing), kBoxAttr);
    Locate(pc, std::nullopt, std::nullopt, 0);  // the cursor stays off
    WaitKey(pc);
    RestoreRegion(pc, top, left, saveBottom, saveRight, saved);
}

}  // namespace orvante
