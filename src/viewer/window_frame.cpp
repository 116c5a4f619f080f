/*
 * Sets up, draws and takes down the viewer's framed window, with the state carried in one
 * ViewerState. Set-up fixes the geometry, saves the screen cells under the frame before clearing
 * them and composes the top border, which drawing then prints. Each redraw writes the text rows
 * and lays the lines' own colours over them. DrawFrame must run before the first RedrawText, which
 * falls back on the attribute it stored. Closing restores the saved cells by the same geometry and
 * empties the state, so closing again does nothing to screen or file.
 */
#include "viewer/window_frame.h"

#include <algorithm>
#include <span>

#include "dosfile/line_reader.h"
#include "platform/dos_upper_case.h"
#include "screen/console.h"
#include "screen/output_primitives.h"
#include "screen/region_save.h"
#include "viewer/cell_style.h"
#include "viewer/follow_mode.h"
#include "viewer/line_preparation.h"
#include "viewer/scroll_bars.h"
#include "viewer/search_state.h"
#include "viewer/viewer_state.h"

namespace orvante {

namespace {

constexpr char kTopLeft = static_cast<char>(201), kTopRight = static_cast<char>(187);
constexpr char kHorizontal = static_cast<char>(205), kSide = static_cast<char>(186);
const std::string kSearchLabel = "[F3-Search]";

// Trims blanks only, not tabs. A name of nothing but blanks leaves early, since substr throws on a
// start of npos.
std::string TrimmedUpper(const std::string& name) {
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return DosUpper(std::string_view(name).substr(first, name.find_last_not_of(' ') - first + 1));
}

// The saved cells begin at element 1. WindowSave must not be empty here: subspan(1) of an empty
// span is undefined.
std::span<int16_t> SavedCells(ViewerState& v) {
    return std::span<int16_t>(v.WindowSave).subspan(1);
}

// The colours of the rows whose lines set them, over attr, a run of
// cells of one attribute at a time, as far as the window shows them.
void PaintRowStyles(Machine& pc, const ViewerState& v, int16_t attr) {
    const auto windowAttr = static_cast<uint8_t>(attr);
    for (int16_t row = 1; row <= v.Height && static_cast<size_t>(row) < v.WindowStyles.size();
         ++row) {
        const std::vector<CellStyle>& styles = v.WindowStyles[static_cast<size_t>(row)];
        // With LeftColumn 11 and Width 78, indexes 10 to 87 are in view; a row with styles for 10
        // cells or fewer paints nothing.
        const auto first = static_cast<size_t>(v.LeftColumn - 1);
        const size_t end = std::min(styles.size(), first + static_cast<size_t>(v.Width));
        const auto screenRow = static_cast<int16_t>(v.FrameRow + row);
        for (size_t c = first; c < end;) {
            const uint8_t cellAttr = CellAttribute(styles[c], windowAttr);
            size_t runEnd = c + 1;
            while (runEnd < end && CellAttribute(styles[runEnd], windowAttr) == cellAttr)
                ++runEnd;
            // Cells in the window's own attribute already have it from PrintLineArray.
            if (cellAttr != windowAttr) {
                const auto column = static_cast<int16_t>(v.FrameColumn + 1 + (c - first));
                PaintRegionRaw(pc, screenRow, column, screenRow,
                               static_cast<int16_t>(column + (runEnd - c) - 1), cellAttr);
            }
            c = runEnd;
        }
    }
}

}  // namespace

std::string ComposeTopBorder(const std::string& fullName, int16_t width, LongName longName) {
    std::string border;
    border += kTopLeft;
    border.append(static_cast<size_t>(width), kHorizontal);
    border += kTopRight;
    const size_t length = border.size();
    std::string fileName = fullName;
    // Beside the label the title's brackets and the corners take this much.
    constexpr size_t kBesideLabel = 32;
    constexpr std::string_view kCut = "...";
    // Unless length exceeds 35, the unsigned subtraction below would wrap. At width 78, length is
    // 80: a name of 74 or more characters keeps its last 45, 48 with the dots, which puts the
    // title at index 13, just past the label at 2 to 12.
    if (longName == LongName::Shortened && fileName.size() + 6 >= length &&
        length > kBesideLabel + kCut.size()) {
        std::string kept = fileName.substr(fileName.size() - (length - kBesideLabel - kCut.size()));
        // From a folder's start when the part kept holds one.
        if (const size_t folder = kept.find('\\');
            folder != std::string::npos && folder > 0 && folder + 1 < kept.size())
            kept.erase(0, folder);
        fileName = std::string(kCut) + kept;
    }
    const size_t name = fileName.size();
    if (name + 6 < length) {
        // At width 78 a 12-character name gives (80 - 12 - 4) / 2 - 1 = 31, so the title covers
        // indexes 31 to 46.
        const size_t at = (length - name - 4) / 2 - 1;
        border.replace(at, name + 4, "[ " + fileName + " ]");
    }
    if (length > name + 17) border.replace(2, kSearchLabel.size(), kSearchLabel);
    return border;
}

void SetUpWindow(Machine& pc, ViewerState& v, std::string& fileName, int16_t width, int16_t height,
                 int16_t attr, int16_t filter) {
    if (v.Handle != -1) {
        CloseFile(pc, v.Handle);
        v.Handle = -1;
    }
    v.LeftColumn = 1;
    v.BorderNote.clear();
    CancelSearchContinuation(pc);  // its last text stays
    ForgetFollowing(pc);
    // What a pager start's keys had begun belongs to the window before.
    v.Pager.Number.clear();
    v.Pager.FirstKey.clear();
    v.Width = width;
    v.Height = height;
    v.Filter = filter;
    v.ReadBuffer.assign(kReadBufferLength, ' ');
    v.EmptyRows(height);
    v.Index.Clear();
    v.FrameRow = CursorRow(pc);
    v.FrameColumn = CursorColumn(pc);
    Locate(pc, std::nullopt, std::nullopt, 0);
    int16_t fg = 0, bg = 0;
    SplitAttribute(attr, fg, bg);
    v.BarAttr = MakeAttribute(bg, fg);
    // FrameBottom and FrameRight derive from the corner, Width and Height, so those must be set by
    // now.
    const int16_t cells =
        RegionCellCount(v.FrameRow, v.FrameColumn, v.FrameBottom(), v.FrameRight());
    v.WindowSave.assign(static_cast<size_t>(cells) + 2, 0);
    SaveRegion(pc, v.FrameRow, v.FrameColumn, v.FrameBottom(), v.FrameRight(), SavedCells(v));
    ClearRegion(pc, v.FrameRow, v.FrameColumn, v.FrameBottom(), v.FrameRight(), attr);
    // Done before the border is composed, so the title shows the same name that ViewFile then
    // opens.
    fileName = TrimmedUpper(fileName);
    v.TopBorder =
        ComposeTopBorder(fileName, width, v.Pager.Keys ? LongName::Shortened : LongName::LeftOut);
}

void DrawFrame(Machine& pc, ViewerState& v, int16_t attr) {
    PrintAtCursor(pc, v.TopBorder, attr);
    const std::string side(1, kSide);
    for (int16_t r = 1; r <= v.Height; ++r) {
        Locate(pc, static_cast<int16_t>(v.FrameRow + r), v.FrameColumn);
        PrintAtCursor(pc, side, attr);
    }
    DrawScrollBars(pc, v, attr);
    v.TextAttr = attr;
}

void RedrawText(Machine& pc, ViewerState& v, int16_t& attr) {
    Locate(pc, static_cast<int16_t>(v.FrameRow + 1), static_cast<int16_t>(v.FrameColumn + 1));
    // Comes before PaintRowStyles, whose colours this would otherwise overwrite.
    PrintLineArray(pc, std::span<const std::string>(v.WindowLines).subspan(1), v.Height,
                   static_cast<int16_t>(v.LeftColumn), v.Width, attr);
    // Characters only (after a search's highlight) keep the colours too.
    if (static_cast<uint8_t>(attr) != kKeepAttribute) PaintRowStyles(pc, v, attr);
    // An attr of -1 thus lasts for one redraw.
    attr = v.TextAttr;
}

void CloseWindow(Machine& pc, ViewerState& v) {
    // Empty when nothing was saved or the screen has already been put back.
    if (!v.WindowSave.empty()) {
        RestoreRegion(pc, v.FrameRow, v.FrameColumn, v.FrameBottom(), v.FrameRight(),
                      SavedCells(v));
    }
    v.Index.Clear();
    v.Tail.Clear();
    // ViewFile and ResizeWindow take an empty WindowLines to mean that there is no window.
    v.WindowLines = {};
    v.WindowStyles = {};
    v.WorkStyles = {};
    v.WindowSave = {};
    v.TopBorder = {};
    v.BorderNote = {};
    v.FileName = {};
    v.WorkLine = {};
    v.ReadBuffer = {};
    if (v.Handle != -1) {
        CloseFile(pc, v.Handle);
        v.Handle = -1;
    }
}

}  // namespace orvante
