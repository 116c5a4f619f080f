#include "viewer/pattern_dialog.h"

#include <algorithm>
#include <span>
#include <vector>

#include "input/line_editor.h"
#include "platform/scan_codes.h"
#include "screen/console.h"
#include "screen/output_primitives.h"
#include "screen/region_save.h"
#include "viewer/pattern.h"
#include "viewer/search_dialog.h"

namespace orvante {

namespace {

constexpr int16_t kBoxAttr = 112;  // black on white
constexpr int16_t kSingleLine = 1;
constexpr int16_t kEnter = 13, kEscape = 27;
constexpr int16_t kScreenLeft = 1;

// F3's dialog: rows 4 to 9 saved, the box on rows 4 to 8, columns 10 to 70,
// the prompt from column 11 and the field in its single line on row 6.
constexpr int16_t kDialogTop = 4, kDialogLeft = 10, kDialogBottom = 8, kDialogRight = 70;
constexpr int16_t kDialogSaveBottom = 9;
constexpr int16_t kFieldRow = 6, kFieldColumn = 32, kFieldWidth = 37;
constexpr int16_t kPromptColumn = 11;
constexpr int16_t kFieldBoxTop = 5, kFieldBoxLeft = 31, kFieldBoxBottom = 7, kFieldBoxRight = 69;

// The error box: rows 4 to 8 saved, the box on rows 4 to 7 centred, as wide
// as its text and two blanks each side, at most the screen's 80 columns less
// its shadow.
constexpr int16_t kErrorTop = 4, kErrorBottom = 7, kErrorSaveBottom = 8;
constexpr size_t kErrorMostText = 72;

// The cells of whole rows, saved while a box covers them.
class SavedRows {
public:
    SavedRows(Machine& pc, int16_t top, int16_t bottom) : pc_(pc), top_(top), bottom_(bottom) {
        right_ = ScreenWidth(pc);
        cells_.assign(static_cast<size_t>(RegionCellCount(top, kScreenLeft, bottom, right_)), 0);
        SaveRegion(pc, top, kScreenLeft, bottom, right_, cells_);
    }
    ~SavedRows() { RestoreRegion(pc_, top_, kScreenLeft, bottom_, right_, cells_); }
    SavedRows(const SavedRows&) = delete;
    SavedRows& operator=(const SavedRows&) = delete;

private:
    Machine& pc_;
    int16_t top_, bottom_, right_ = 80;
    std::vector<int16_t> cells_;
};

void PrintAt(Machine& pc, int16_t row, int16_t column, const std::string& text) {
    Locate(pc, row, column);
    PrintAtCursor(pc, text, kBoxAttr);
}

}  // namespace

bool AskPattern(Machine& pc, SearchDirection direction, const std::string& lastPattern,
                std::string& text) {
    int16_t length = 0;
    int16_t key = 0;
    std::string field(kFieldWidth, ' ');
    {
        const SavedRows saved(pc, kDialogTop, kDialogSaveBottom);
        DrawShadowedBox(pc, kDialogTop, CentredColumn(pc, kDialogLeft), kDialogBottom,
                        CentredColumn(pc, kDialogRight));
        const std::string title =
            direction == SearchDirection::Forward ? " Search Forward " : " Search Backward ";
        const auto titleColumn = static_cast<int16_t>(
            kDialogLeft + (kDialogRight - kDialogLeft + 1 - static_cast<int>(title.size())) / 2);
        PrintAt(pc, kDialogTop, CentredColumn(pc, titleColumn), title);
        DrawBox(pc, kFieldBoxTop, CentredColumn(pc, kFieldBoxLeft), kFieldBoxBottom,
                CentredColumn(pc, kFieldBoxRight), kSingleLine, kBoxAttr);
        PrintAt(pc, kFieldRow, CentredColumn(pc, kPromptColumn), " Regular Expression:");
        // Every other key the editor hands back goes on editing; Up first
        // puts the last pattern into the field.
        do {
            if (key == -static_cast<int16_t>(scan::kUp)) {
                field.assign(kFieldWidth, ' ');
                field.replace(0, std::min(lastPattern.size(), field.size()), lastPattern, 0,
                              field.size());
                key = 0;
            }
            EditLine(pc, field, length, key, 0, 0, kBoxAttr, kBoxAttr, kFieldRow,
                     CentredColumn(pc, kFieldColumn));
        } while (key != kEnter && key != kEscape);
    }
    if (key != kEnter || length == 0) return false;
    text = field.substr(0, static_cast<size_t>(length));
    return true;
}

void ShowPatternError(Machine& pc, const PatternError& error) {
    std::string words = error.message.substr(0, kErrorMostText);
    std::string where = "at character " + std::to_string(error.offset + 1) + " of the pattern";
    const size_t inside = std::max(words.size(), where.size());
    const auto width = static_cast<int16_t>(inside + 4);
    const auto left = static_cast<int16_t>(40 - (width + 2) / 2 + 1);
    const auto right = static_cast<int16_t>(left + width - 1);
    const SavedRows saved(pc, kErrorTop, kErrorSaveBottom);
    DrawShadowedBox(pc, kErrorTop, CentredColumn(pc, left), kErrorBottom, CentredColumn(pc, right));
    PrintAt(pc, kErrorTop + 1, CentredColumn(pc, static_cast<int16_t>(left + 2)), words);
    PrintAt(pc, kErrorTop + 2, CentredColumn(pc, static_cast<int16_t>(left + 2)), where);
    WaitKey(pc);
}

}  // namespace orvante
