#include "shell/start_up.h"

#include "screen/console.h"
#include "shell/main_menu.h"
#include "shell/shell_state.h"
#include "shell/splash_screen.h"

namespace orvante {

void StartUp(Machine& pc) {
    Shell(pc).ScreenBuffer.assign(2002, 0);
    ClearScreen(pc);  // in the console's start colours, white on black
    SetUpColorsAndMouse(pc);
    ShowSplash(pc);
    MainMenuLoop(pc);
}

}  // namespace orvante
