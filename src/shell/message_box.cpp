/*
 * Draws a full-screen message and supplies the wording for error codes shown in it. ShowMessageBox
 * paints from back to front, so the box covers whatever lies beneath it, then blocks until a key
 * arrives. It does not bring the earlier screen back; the caller must redraw. DosErrorReason
 * touches no screen, and its result is passed in as one of the lines.
 */
#include "shell/message_box.h"

#include <algorithm>
#include <string>

#include "screen/console.h"
#include "shell/colors.h"
#include "shell/dialog_box.h"

namespace orvante {

namespace {

constexpr int16_t kBoxTop = 6, kBoxLeft = 23, kBoxWidth = 40, kBoxHeight = 10;
constexpr int16_t kFirstTextRow = 9, kTextColumn = 24, kMostLines = 5;
// The box width of 40 less its two side borders: text from column 24 ends at column 61, short of
// the border at 62.
constexpr int16_t kSecondLineRow = 15, kSecondLineLength = 38;
constexpr char kDoubleHorizontal = static_cast<char>(205);

}  // namespace

void ShowMessageBox(Machine& pc, std::string_view title, std::span<const std::string_view> lines) {
    ClearScreen(pc);
    DrawKeyButton(pc, KeyButtonShadow::Yes);
    DrawStarPattern(pc);
    DrawDialogBox(pc, title, kBoxTop, kBoxLeft, kBoxWidth, kBoxHeight, ColorRed, ColorLightCyan);
    SetColor(pc, ColorRed, ColorLightCyan);
    Locate(pc, kSecondLineRow, kTextColumn);
    PrintText(pc, std::string(kSecondLineLength, kDoubleHorizontal), LineEnd::Yes);
    SetColor(pc, ColorBlack, ColorLightCyan);
    int16_t row = kFirstTextRow;
    // first() must not be asked for more than the span holds, hence the minimum. Given 7 lines,
    // rows 9 to 13 are filled and the last two dropped.
    for (const std::string_view line : lines.first(std::min<size_t>(lines.size(), kMostLines))) {
        Locate(pc, row++, kTextColumn);
        PrintText(pc, line.substr(0, kSecondLineLength), LineEnd::Yes);
    }
    WaitKey(pc);
}

// An unlisted code keeps its number, so 5 gives "DOS error 5". ShowInViewer adds a space and a
// full stop, so a reason over 36 characters would be cut.
std::string DosErrorReason(int16_t code) {
    switch (code) {
        case 14:
            return "Out of string space";
        case 25:
            return "Device fault";
        case 27:
            return "Out of paper";
        case 52:
            return "Bad file handle";
        case 53:
            return "File not found";
        case 57:
            return "Device input/output error";
        case 62:
            return "Input past end of file";
        case 64:
            return "Bad file name";
        case 68:
            return "Device unavailable";
        case 70:
            return "Permission denied";
        case 71:
            return "Drive not ready";
        case 72:
            return "Disk media error";
        case 75:
            return "Access denied";
        case 76:
            return "Path not found";
        case 77:
            return "Invalid drive";
        case 78:
            return "Too many open files";
        case 85:
            return "Lock violation";
        case 86:
            return "Sharing violation";
        default:
            return "DOS error " + std::to_string(code);
    }
}

}  // namespace orvante
