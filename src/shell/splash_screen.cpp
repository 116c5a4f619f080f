#include "shell/splash_screen.h"

#include <string>

#include "input/keyboard_mouse.h"
#include "screen/console.h"
#include "shell/colors.h"
#include "shell/credits.h"
#include "shell/dialog_box.h"
#include "shell/shell_state.h"

namespace orvante {

void SetUpColorsAndMouse(Machine& pc) {
    // The named colours are constants (shell/colors.h): nothing to set.
    ShellState& shell = Shell(pc);
    InitMouse(pc, shell.MouseFlag);
    ClearScreen(pc);
    if (shell.MouseFlag != -1) {
        PrintText(pc, "Mouse not present but will continue anyway", LineEnd::Yes);
    }
}

void ShowSplash(Machine& pc) {
    // The backdrop starts wherever the cursor is; its line ends scroll away
    // whatever start-up printed on row 1.
    const std::string shade(80, static_cast<char>(176));
    for (int i = 0; i < 24; ++i) {
        SetColor(pc, 0, 9);
        PrintText(pc, shade, LineEnd::Yes);
    }
    DrawStarPattern(pc);
    DrawDialogBox(pc, "   ORVANTE(c) FILE VIEWER", 6, 25, 30, 9, 0, ColorLightCyan);

    SetColor(pc, ColorBlack, ColorLightCyan);
    Locate(pc, 10, 27);
    PrintText(pc, "  The Text File Viewing ", LineEnd::Yes);
    Locate(pc, 11, 27);
    PrintText(pc, " And Printing Utility v.4", LineEnd::Yes);
    Locate(pc, 13, 26);
    PrintText(pc, std::string(28, static_cast<char>(205)), LineEnd::Yes);
    SetColor(pc, ColorBlack, ColorLightCyan);
    Locate(pc, 14, 27);
    PrintText(pc, SplashCreditLine, LineEnd::Yes);

    SetColor(pc, 11, 1);
    Locate(pc, 22, 32);
    PrintText(pc, " Please Wait... ", LineEnd::Yes);

    PauseSeconds(pc, 4);
    FlushKeyboard(pc);  // the key that ended the wait goes no further
}

}  // namespace orvante
