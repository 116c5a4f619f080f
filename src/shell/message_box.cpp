/*
 * Puts up a full-screen message that holds the program until a key is pressed, and turns toolkit
 * error codes into words. The two functions share no state: a caller builds its lines, with the
 * reason text in one of them if it wants, and passes them in to be shown. The screen is cleared
 * before any colour is set, so the surroundings keep the previous screen's colours.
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
// Text starts below the box's own double line on row 8, and five lines end on row 13, clear of the
// second line on row 15.
constexpr int16_t kFirstTextRow = 9, kTextColumn = 24, kMostLines = 5;
constexpr int16_t kSecondLineRow = 15, kSecondLineLength = 38;
constexpr char kDoubleHorizontal = static_cast<char>(205);

}  // namespace

void ShowMessageBox(Machine& pc, std::string_view title, std::span<const std::string_view> lines) {
    ClearScreen(pc);
    DrawKeyButton(pc, KeyButtonShadow::Yes);
    DrawStarPattern(pc);
    // Drawn after the stars so that it covers the one at row 14, column 59, which falls inside the
    // box.
    DrawDialogBox(pc, title, kBoxTop, kBoxLeft, kBoxWidth, kBoxHeight, ColorRed, ColorLightCyan);
    SetColor(pc, ColorRed, ColorLightCyan);
    Locate(pc, kSecondLineRow, kTextColumn);
    PrintText(pc, std::string(kSecondLineLength, kDoubleHorizontal), LineEnd::Yes);
    SetColor(pc, ColorBlack, ColorLightCyan);
    int16_t row = kFirstTextRow;
    // The minimum keeps first() within the span when fewer than five lines come in; a sixth line
    // or later is dropped.
    for (const std::string_view line : lines.first(std::min<size_t>(lines.size(), kMostLines))) {
        Locate(pc, row++, kTextColumn);
        // Cut at 38 characters, the text ends in column 61, just short of the right border in
        // column 62.
        PrintText(pc, line.substr(0, kSecondLineLength), LineEnd::Yes);
    }
    WaitKey(pc);
}

std::string DosErrorReason(ToolkitError code) {
    switch (code) {
        case ToolkitError::OutOfStringSpace:
            return "Out of string space";
        case ToolkitError::DeviceFault:
            return "Device fault";
        case ToolkitError::OutOfPaper:
            return "Out of paper";
        case ToolkitError::BadFileHandle:
            return "Bad file handle";
        case ToolkitError::FileNotFound:
            return "File not found";
        case ToolkitError::DeviceIoError:
            return "Device input/output error";
        case ToolkitError::InputPastEnd:
            return "Input past end of file";
        case ToolkitError::BadFileName:
            return "Bad file name";
        case ToolkitError::DeviceUnavailable:
            return "Device unavailable";
        case ToolkitError::PermissionDenied:
            return "Permission denied";
        case ToolkitError::DiskNotReady:
            return "Drive not ready";
        case ToolkitError::DiskMediaError:
            return "Disk media error";
        case ToolkitError::AccessDenied:
            return "Access denied";
        case ToolkitError::PathNotFound:
            return "Path not found";
        case ToolkitError::InvalidDrive:
            return "Invalid drive";
        case ToolkitError::TooManyOpenFiles:
            return "Too many open files";
        case ToolkitError::LockViolation:
            return "Lock violation";
        case ToolkitError::SharingViolation:
            return "Sharing violation";
        // Codes without wording of their own, None included, show as a signed number, so callers
        // test for None first.
        default:
            return "DOS error " + std::to_string(static_cast<int16_t>(code));
    }
}

}  // namespace orvante
