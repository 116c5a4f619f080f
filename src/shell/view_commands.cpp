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
#include "viewer/file_list.h"
#include "viewer/pager_keys.h"
#include "viewer/view_file.h"
#include "viewer/window_resize.h"

namespace orvante {

namespace {

// The window fills the screen but for a frame of backdrop: 76 x 18 text
// cells on 80 x 25, W - 4 by H - 7 on a screen of W x H.
constexpr int16_t kSpareColumns = 4, kSpareRows = 7;
constexpr int16_t kFilterOn = 1;

// The shade backdrop and a title bar in the given colours on row 1, across
// the screen; the cursor left at row 3, column 2, the window's corner.
void DrawViewingScreen(Machine& pc, int16_t barBackground, std::string_view title) {
    ClearScreen(pc);
    DrawShadeBackdrop(pc, 7, 0);
    Locate(pc, 1, 1);
    SetColor(pc, ColorYellow, barBackground);
    PrintText(pc, std::string(static_cast<size_t>(ScreenWidth(pc)), ' '), LineEnd::Yes);
    Locate(pc, 1, 4);
    PrintText(pc, title, LineEnd::Yes);
    Locate(pc, 3, 2);
}

// The text mode of the display's size; false when the adapter has none.
bool FitScreenToDisplay(Machine& pc) {
    int16_t columns = 0, rows = 0;
    DisplayTextSize(pc, columns, rows);
    return SetScreenSize(pc, columns, rows);
}

// The viewing screen, and the viewer's window on it. A window that follows
// the display is laid out again whenever the display's size changes, and
// Escape takes the screen back to 80 x 25 (:n and :p, which go on viewing,
// keep it). When the viewer could not show the file (it cannot be opened,
// or string space ran low) the window is closed and a message box names
// the reason. What the viewer ended with is returned: :n, :p, or Escape.
FileListStep ShowInViewer(Machine& pc, std::string& fileName, int16_t barBackground,
                          std::string_view title) {
    ShellState& shell = Shell(pc);
    const bool follow = shell.FollowDisplay;
    if (follow) FitScreenToDisplay(pc);
    DrawViewingScreen(pc, barBackground, title);
    auto width = [&] { return static_cast<int16_t>(ScreenWidth(pc) - kSpareColumns); };
    auto height = [&] { return static_cast<int16_t>(ScreenHeight(pc) - kSpareRows); };
    int16_t attr = MakeAttribute(ColorYellow, 1);
    int16_t mode = 0;
    SetWindowFollowsDisplay(pc, follow);
    SetPagerKeys(pc, shell.PagerStart);
    ViewFile(pc, fileName, width(), height(), attr, kFilterOn, mode);
    bool resumed = false;
    while (WindowAwaitsNewSize(pc)) {
        // An adapter without the display's mode keeps the screen it has,
        // and the window stops following.
        if (!FitScreenToDisplay(pc)) SetWindowFollowsDisplay(pc, false);
        DrawViewingScreen(pc, barBackground, title);
        ResizeWindow(pc, fileName, width(), height(), attr);
        mode = 3;  // the key loop again, everything kept
        ViewFile(pc, fileName, width(), height(), attr, kFilterOn, mode);
        resumed = true;
    }
    SetWindowFollowsDisplay(pc, false);
    const FileListStep step = TakeFileStep(pc);
    const ToolkitError code = DosErrorCode(pc);
    if (resumed || code != ToolkitError::None) {
        mode = 5;
        ViewFile(pc, fileName, width(), height(), attr, kFilterOn, mode);
    }
    if (step.step != FileStep::None) return step;
    if (follow) {
        // The menu and every other screen are 80 x 25.
        shell.FollowDisplay = false;
        SetScreenSize(pc, 80, 25);
        if (code != ToolkitError::None) DrawViewingScreen(pc, barBackground, title);
    }
    if (code != ToolkitError::None) {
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
    return step;
}

// Which of the command line's files the current file is, from 1; 0 when
// it is none of them (another was chosen in the menu).
int NumberOfCurrentFile(const ShellState& shell) {
    if (shell.FileShown >= shell.Files.size()) return 0;
    const CommandLineFile& shown = shell.Files[shell.FileShown];
    std::string name = shell.CurrentFileName;
    name.erase(name.find_last_not_of(' ') + 1);
    if (shell.CurrentPath != shown.Path || name != shown.Name) return 0;
    return static_cast<int>(shell.FileShown) + 1;
}

// The file list's names are 12 characters, blank padded.
void MakeCurrent(ShellState& shell, const CommandLineFile& file) {
    shell.CurrentPath = file.Path;
    shell.CurrentFileName = file.Name;
    shell.CurrentFileName.resize(std::max<size_t>(file.Name.size(), 12), ' ');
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
    SetFileOfList(pc, 0, 0, 1, 1, false);
    ShowInViewer(pc, manualFileName, 1, "{Esc = Exit}             ORVANTE(c) USERS MANUAL");
}

void ViewSelectedFile(Machine& pc) {
    ShellState& shell = Shell(pc);
    // From the menu the file opens as described; after :n or :p where it
    // was left, saying which of the files it is.
    bool stepped = false;
    for (;;) {
        std::string fullFileName = shell.CurrentPath + shell.CurrentFileName;
        if (FileExists(pc, fullFileName) == FalseValue) {
            ShowFileNotFound(pc);
            return;
        }
        const int number = NumberOfCurrentFile(shell);
        if (number == 0) {
            SetFileOfList(pc, 0, 0, 1, 1, false);
        } else {
            const CommandLineFile& file = shell.Files[shell.FileShown];
            SetFileOfList(pc, number, static_cast<int>(shell.Files.size()),
                          stepped ? file.TopLine : 1, stepped ? file.LeftColumn : 1, stepped);
        }
        const FileListStep step = ShowInViewer(pc, fullFileName, ColorRed,
                                               "{Esc = Exit}            ORVANTE(c) VIEWING SCREEN");
        if (step.step == FileStep::None || number == 0) return;
        CommandLineFile& left = shell.Files[shell.FileShown];
        left.TopLine = step.topLine;
        left.LeftColumn = step.leftColumn;
        shell.FileShown = step.step == FileStep::Next ? shell.FileShown + 1 : shell.FileShown - 1;
        MakeCurrent(shell, shell.Files[shell.FileShown]);
        stepped = true;
    }
}

}  // namespace orvante
