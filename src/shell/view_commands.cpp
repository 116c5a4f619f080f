// The two menu commands that show a file in the viewer: the current file and
// the program's own manual.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "dosfile/directory_queries.h"
#include "dosfile/toolkit_error.h"
#include "screen/console.h"
#include "screen/output_primitives.h"
#include "shell/colors.h"
#include "shell/commands.h"
#include "shell/dialog_box.h"
#include "shell/file_not_found.h"
#include "shell/message_box.h"
#include "shell/shell_state.h"
#include "viewer/view_file.h"

namespace orvante {

namespace {

constexpr int16_t kViewWidth = 76, kViewHeight = 18;
constexpr int16_t kFilterOn = 1;

// The viewing screen: the shade backdrop, a title bar in the given colours
// on row 1, and the viewer's window from row 3, column 2. When the viewer
// could not show the file (it cannot be opened, or string space ran low) the
// window is closed and a message box names the reason.
void ShowInViewer(Machine& pc, std::string& fileName, int16_t barBackground,
                  std::string_view title) {
    ClearScreen(pc);
    DrawShadeBackdrop(pc, 7, 0);
    Locate(pc, 1, 1);
    SetColor(pc, ColorYellow, barBackground);
    PrintText(pc, std::string(80, ' '), LineEnd::Yes);
    Locate(pc, 1, 4);
    PrintText(pc, title, LineEnd::Yes);
    Locate(pc, 3, 2);
    int16_t attr = MakeAttribute(ColorYellow, 1);
    int16_t mode = 0;
    ViewFile(pc, fileName, kViewWidth, kViewHeight, attr, kFilterOn, mode);
    const ToolkitError code = DosErrorCode(pc);
    if (code != ToolkitError::None) {
        mode = 5;
        ViewFile(pc, fileName, kViewWidth, kViewHeight, attr, kFilterOn, mode);
        std::string reason(1, ' ');
        reason += DosErrorReason(code);
        reason += '.';
        std::string boxTitle = "       Viewing File Error #";
        boxTitle += std::to_string(static_cast<int16_t>(code));
        boxTitle += ' ';
        const std::array<std::string_view, 3> lines = {" The File Could Not Be Shown:", "", reason};
        ShowMessageBox(pc, boxTitle, lines);
    }
    SetColor(pc, ColorLightCyan, ColorBlack);
}

}  // namespace

void ShowManual(Machine& pc) {
    std::string manualFileName = "ORVA4.DOC";
    if (FileExists(pc, manualFileName) == FalseValue) {
        // Not in the current directory: the copy installed with the program.
        const auto& elsewhere = Shell(pc).ManualElsewhere;
        const auto found = std::find_if(elsewhere.begin(), elsewhere.end(), [&](const auto& name) {
            return FileExists(pc, name) != FalseValue;
        });
        if (found == elsewhere.end()) {
            ShowFileNotFound(pc);
            return;
        }
        manualFileName = *found;
    }
    ShowInViewer(pc, manualFileName, 1, "{Esc = Exit}             ORVANTE(c) USERS MANUAL");
}

void ViewSelectedFile(Machine& pc) {
    const ShellState& shell = Shell(pc);
    std::string fullFileName = shell.CurrentPath + shell.CurrentFileName;
    if (FileExists(pc, fullFileName) == FalseValue) {
        ShowFileNotFound(pc);
        return;
    }
    ShowInViewer(pc, fullFileName, ColorRed, "{Esc = Exit}            ORVANTE(c) VIEWING SCREEN");
}

}  // namespace orvante
