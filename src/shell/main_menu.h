#pragma once
#include <array>
#include <functional>

#include "shell/commands.h"

namespace orvante {

class Machine;

// The main menu: draws and saves the menu screen, runs the five-item menu and
// its commands until "Exit To DOS", then shows the exit screen, clears the
// screen and ends the program. Never returns.
[[noreturn]] void MainMenuLoop(Machine& pc);

// What each item runs, item 1 first; item 4 ("Exit To DOS") leaves the loop
// and runs nothing from here. They are the shell's commands; a test may put
// its own in to see which one runs and what the loop does around it.
struct MainMenuCommands {
    std::array<std::function<void(Machine&)>, 5> Run{SelectFile, ViewSelectedFile, PreparePrint,
                                                     nullptr, ShowManual};
};

}  // namespace orvante
