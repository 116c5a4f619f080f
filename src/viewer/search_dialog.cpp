#include "viewer/search_dialog.h"

#include <algorithm>
#include <span>

#include "input/line_editor.h"
#include "screen/console.h"
#include "screen/output_primitives.h"
#include "screen/region_save.h"
#include "viewer/search_state.h"

namespace orvante {

namespace {

constexpr int16_t kBoxAttr = 112;   // black on white
constexpr int16_t kShadowAttr = 8;  // dark grey on black
constexpr int16_t kSingleLine = 1, kDoubleLine = 2;
constexpr int16_t kEnter = 13, kEscape = 27;

// The dialog: rows 4 to 9 saved, the box on rows 4 to 8, columns 10 to 70.
constexpr int16_t kDialogTop = 4, kDialogLeft = 10, kDialogBottom = 8, kDialogRight = 70;
constexpr int16_t kDialogSaveBottom = 9;
constexpr size_t kDialogSaveElements = 561;
constexpr int16_t kFieldRow = 6, kFieldColumn = 32, kFieldWidth = 37;
constexpr int16_t kPromptColumn = 11;
// The single line round the field.
constexpr int16_t kFieldBoxTop = 5, kFieldBoxLeft = 31, kFieldBoxBottom = 7, kFieldBoxRight = 69;

// The not-found box: rows 4 to 7 saved, the box on rows 4 to 6, columns 30 to 49.
constexpr int16_t kNotFoundTop = 4, kNotFoundLeft = 30, kNotFoundBottom = 6, kNotFoundRight = 49;
constexpr int16_t kNotFoundSaveBottom = 7;
constexpr int16_t kNotFoundTextRow = 5, kNotFoundTextColumn = 32;
constexpr size_t kNotFoundSaveElements = 401;

constexpr int16_t kScreenLeft = 1;

std::span<int16_t> SavedCells(SearchState& s) {
    return std::span<int16_t>(s.DialogSave).subspan(1);
}

// Whole rows are saved under a box: as many elements as the spaces above
// on 80 columns, the rows' cells and one more on a wider screen.
void SaveRows(Machine& pc, SearchState& s, size_t elements, int16_t top, int16_t bottom) {
    const int16_t right = ScreenWidth(pc);
    const auto cells = static_cast<size_t>(RegionCellCount(top, kScreenLeft, bottom, right)) + 1;
    s.DialogSave.assign(elements > cells ? elements : cells, 0);
    SaveRegion(pc, top, kScreenLeft, bottom, right, SavedCells(s));
}

void RestoreRows(Machine& pc, SearchState& s, int16_t top, int16_t bottom) {
    RestoreRegion(pc, top, kScreenLeft, bottom, ScreenWidth(pc), SavedCells(s));
    s.DialogSave = {};
}

}  // namespace

// A box in black on white with its shadow two columns wide on the right and
// one row deep below, shifted two columns right.
void DrawShadowedBox(Machine& pc, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    ClearRegion(pc, top, left, bottom, right, kBoxAttr);
    DrawBox(pc, top, left, bottom, right, kDoubleLine, kBoxAttr);
    PaintRegion(pc, static_cast<int16_t>(top + 1), static_cast<int16_t>(right + 1), bottom,
                static_cast<int16_t>(right + 2), kShadowAttr);
    PaintRegion(pc, static_cast<int16_t>(bottom + 1), static_cast<int16_t>(left + 2),
                static_cast<int16_t>(bottom + 1), static_cast<int16_t>(right + 2), kShadowAttr);
}

// A column of the boxes, which are placed for 80 columns: on a wider
// screen they move right by half the extra columns, centred as on 80.
int16_t CentredColumn(Machine& pc, int16_t column) {
    return static_cast<int16_t>(column + (ScreenWidth(pc) - 80) / 2);
}

bool AskSearchText(Machine& pc, SearchState& s, std::string& text) {
    SaveRows(pc, s, kDialogSaveElements, kDialogTop, kDialogSaveBottom);
    DrawShadowedBox(pc, kDialogTop, CentredColumn(pc, kDialogLeft), kDialogBottom,
                    CentredColumn(pc, kDialogRight));
    DrawBox(pc, kFieldBoxTop, CentredColumn(pc, kFieldBoxLeft), kFieldBoxBottom,
            CentredColumn(pc, kFieldBoxRight), kSingleLine, kBoxAttr);
    Locate(pc, kFieldRow, CentredColumn(pc, kPromptColumn));
    PrintAtCursor(pc, " Enter Search Text: ", kBoxAttr);

    std::string field(kFieldWidth, ' ');
    field.replace(0, std::min(s.SearchText.size(), field.size()), s.SearchText, 0, field.size());
    int16_t length = 0;
    int16_t key = 0;
    // Every other key the editor hands back (Tab, an arrow past the field, a
    // character typed into its last cell...) goes on editing.
    do {
        EditLine(pc, field, length, key, 0, 0, kBoxAttr, kBoxAttr, kFieldRow,
                 CentredColumn(pc, kFieldColumn));
    } while (key != kEnter && key != kEscape);

    RestoreRows(pc, s, kDialogTop, kDialogSaveBottom);
    if (key != kEnter || length == 0) return false;
    text = field.substr(0, static_cast<size_t>(length));
    return true;
}

void ShowMatchNotFound(Machine& pc, SearchState& s) {
    SaveRows(pc, s, kNotFoundSaveElements, kNotFoundTop, kNotFoundSaveBottom);
    DrawShadowedBox(pc, kNotFoundTop, CentredColumn(pc, kNotFoundLeft), kNotFoundBottom,
                    CentredColumn(pc, kNotFoundRight));
    Locate(pc, kNotFoundTextRow, CentredColumn(pc, kNotFoundTextColumn));
    PrintAtCursor(pc, "Match not found!", kBoxAttr);
    WaitKey(pc);
    RestoreRows(pc, s, kNotFoundTop, kNotFoundSaveBottom);
}

}  // namespace orvante
