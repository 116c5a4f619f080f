#include "shell/start_up.h"

#include <algorithm>

#include "screen/console.h"
#include "shell/commands.h"
#include "shell/main_menu.h"
#include "shell/shell_state.h"
#include "shell/splash_screen.h"
#include "viewer/follow_mode.h"
#include "viewer/opening_place.h"
#include "viewer/pattern_search.h"
#include "viewer/quit_at_end.h"

namespace orvante {

void StartUp(Machine& pc) {
    Shell(pc).ScreenBuffer.assign(2002, 0);
    ClearScreen(pc);  // in the console's start colours, white on black
    SetUpColorsAndMouse(pc);
    ShowSplash(pc);
    MainMenuLoop(pc);
}

void StartUpWithFile(Machine& pc, const std::string& path, const std::string& fileName) {
    ShellState& shell = Shell(pc);
    shell.ScreenBuffer.assign(2002, 0);
    ClearScreen(pc);
    SetUpColorsAndMouse(pc);
    shell.PagerStart = true;
    shell.FollowDisplay = !shell.ClassicScreen;
    // The file list's names are 12 characters, blank padded.
    shell.CurrentPath = path;
    shell.CurrentFileName = fileName;
    shell.CurrentFileName.resize(std::max<size_t>(fileName.size(), 12), ' ');
    SetColor(pc, 3, 1);  // what the file selection leaves in effect
    SetFollowByName(pc, shell.FollowByName);
    if (shell.FollowAtStart) FollowWhenOpened(pc, shell.FollowByName);
    SetLetterCase(pc, shell.IgnoreCaseAlways ? LetterCase::Ignore : LetterCase::Smart);
    if (!shell.SearchAtStart.empty()) SearchWhenOpened(pc, shell.SearchAtStart);
    OpenNextWindowAt(pc, shell.StartPlace);
    SetQuitAtEnd(pc, shell.QuitAtTextEnd);
    ViewSelectedFile(pc);
    SetColor(pc, 11, 1);  // the menu is drawn in the colours the splash leaves
    MainMenuLoop(pc);
}

}  // namespace orvante
