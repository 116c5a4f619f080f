#include "shell/main_menu.h"

#include <string>

#include "input/vertical_menu.h"
#include "platform/machine.h"
#include "screen/console.h"
#include "screen/mouse_cursor.h"
#include "screen/output_primitives.h"
#include "screen/region_save.h"
#include "shell/colors.h"
#include "shell/credits.h"
#include "shell/dialog_box.h"
#include "shell/exit_screen.h"
#include "shell/shell_state.h"

namespace orvante {

namespace {

// All 29 characters wide, so the bar is even; they fill the inside of the
// title box, columns 23 to 51.
const std::array<std::string, 5> MenuItems = {
    "     Select File Name        ", "     View File On Screen     ",
    "     Send File To Printer    ", "     Exit To DOS             ",
    "     ORVANTE User Manual     ",
};

constexpr int16_t kExitItem = 4;
constexpr int16_t kScreenCells = 25 * 80;

void DrawMenuScreen(Machine& pc, std::vector<int16_t>& screen) {
    ClearScreen(pc);
    Locate(pc, 1, 1);
    DrawShadeBackdrop(pc, 0, 9);
    DrawDialogBox(pc, "       ORVANTE(c) MENU", 4, 22, 31, 8, 0, ColorLightCyan);
    DrawDialogBox(pc, MenuCreditLine, 17, 40, 36, 4, 0, 3);
    Locate(pc, 20, 44);
    SetColor(pc, 1, 3);
    PrintText(pc, "ORVANTE (c) Text File Utility", LineEnd::Yes);
    SaveRegion(pc, 1, 1, 25, 80, screen);
}

}  // namespace

void MainMenuLoop(Machine& pc) {
    // Start-up makes the buffer; a loop entered without it still has room
    // for the whole screen.
    auto& screen = Shell(pc).ScreenBuffer;
    if (screen.size() < static_cast<size_t>(kScreenCells)) screen.resize(kScreenCells + 2);
    DrawMenuScreen(pc, screen);

    const auto& commands = pc.State<MainMenuCommands>().Run;
    for (;;) {
        // Set afresh at every pass: the bar starts on item 1 again, and the
        // result replaced the count.
        int16_t current = 1;
        int16_t first = 1;
        int16_t count = 5;
        int16_t row = 7;
        int16_t column = 23;
        const int16_t normal = MakeAttribute(15, 3);
        const int16_t bar = MakeAttribute(14, 0);
        ShowMouse(pc);
        VerticalMenu(pc, MenuItems, current, first, count, normal, bar, 5, row, column);
        HideMouse(pc);

        // Whatever ended the menu, the highlighted item is the choice.
        if (current == kExitItem) break;
        if (const auto& command = commands[current - 1]) command(pc);
        RestoreRegion(pc, 1, 1, 25, 80, screen);
    }

    SetColor(pc, 7, 0);
    ClearScreen(pc);
    ShowExitScreen(pc);
    ClearScreen(pc);
    EndProgram(pc);
}

}  // namespace orvante
