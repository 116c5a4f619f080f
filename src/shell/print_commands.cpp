// "Send File To Printer": the preparation screen, the printing screen and
// the printer-error box.
#include "shell/print_commands.h"

#include <array>
#include <string>
#include <string_view>

#include "dosfile/directory_queries.h"
#include "platform/machine.h"
#include "platform/printer_device.h"
#include "screen/console.h"
#include "shell/colors.h"
#include "shell/commands.h"
#include "shell/dialog_box.h"
#include "shell/file_not_found.h"
#include "shell/message_box.h"
#include "shell/shell_state.h"

namespace orvante {

namespace {

// The console runs commands of at most this many characters.
constexpr size_t kLongestCommand = 124;

// The printer-error box: a red frame on cyan like the other error boxes, the
// message in black and the prompt, which stands in the bottom border, in red.
constexpr int16_t kPrinterErrorFrame = ColorRed;
constexpr int16_t kPrinterErrorBackground = ColorLightCyan;
constexpr int16_t kPrinterErrorMessage = ColorBlack;
constexpr int16_t kPrinterErrorPrompt = ColorRed;

constexpr char kDoubleHorizontal = static_cast<char>(205);

std::string FullFileName(Machine& pc) {
    const ShellState& shell = Shell(pc);
    return shell.CurrentPath + shell.CurrentFileName;
}

std::string PrintCommand(const std::string& fullFileName) {
    return "copy " + fullFileName + " prn";
}

// The console would end the program over a command this long; the user is
// told instead and goes back to the menu.
bool RefusedAsTooLong(Machine& pc, const std::string& command) {
    if (command.size() <= kLongestCommand) return false;
    static constexpr std::array<std::string_view, 4> kLines = {
        " Path too long to print.",
        "",
        " The drive, path and file name may",
        " be at most 115 characters long.",
    };
    ShowMessageBox(pc, "       Printing File Error", kLines);
    return true;
}

}  // namespace

void PreparePrint(Machine& pc) {
    const std::string fullFileName = FullFileName(pc);
    if (RefusedAsTooLong(pc, PrintCommand(fullFileName))) return;
    if (FileExists(pc, fullFileName) == FalseValue) {
        ShowFileNotFound(pc);
        return;
    }
    ClearScreen(pc);
    for (int i = 0; i < 24; ++i) {
        SetColor(pc, 0, 9);
        PrintText(pc, std::string(80, ' '), LineEnd::Yes);
    }
    DrawKeyButton(pc, KeyButtonShadow::Yes);
    DrawStarPattern(pc);
    DrawDialogBox(pc, "      Prepairing To Print File   ", 6, 23, 38, 9, ColorRed, ColorLightCyan);
    SetColor(pc, ColorRed, ColorLightCyan);
    Locate(pc, 14, 24);
    PrintText(pc, std::string(36, kDoubleHorizontal), LineEnd::Yes);
    SetColor(pc, ColorBlack, ColorLightCyan);
    static constexpr std::array<std::string_view, 5> kReminder = {
        " Check To Make Sure That You Have ",
        " Enough Paper.  Some Files Can Be",
        " Very Long.  Be Sure Your Printer",
        " Power Is Turned On And That The ",
        " Printer Is Online. ",
    };
    int16_t row = 9;
    for (const std::string_view text : kReminder) {
        Locate(pc, row++, 25);
        PrintText(pc, text, LineEnd::Yes);
    }
    WaitKey(pc);  // any key goes on: there is no cancelling here
    PrintSelectedFile(pc);
}

void PrintSelectedFile(Machine& pc) {
    const std::string command = PrintCommand(FullFileName(pc));
    if (RefusedAsTooLong(pc, command)) return;
    ClearScreen(pc);
    DrawShadeBackdrop(pc, ColorWhite, ColorBlack);
    // Asked when printing begins: the printer may have been switched on
    // while the preparation screen waited.
    const int16_t PrinterReady = pc.Printer().Ready() ? -1 : 0;
    if (PrinterReady == FalseValue) ShowPrinterError(pc);
    DrawDialogBox(pc, "         Printing Text File... ", 6, 23, 40, 4, ColorRed, ColorLightCyan);
    SetColor(pc, ColorBlack, ColorLightCyan);
    Locate(pc, 9, 36);
    PrintText(pc, " Please Wait ... ", LineEnd::Yes);
    // The interpreter's own messages start here, below the box.
    Locate(pc, 19, 25);
    RunCommand(pc, command);
    Locate(pc, 21, 27);
    SetColor(pc, 11, 4);
    PrintText(pc, " Press Any Key To Continue ", LineEnd::Yes);
    WaitKey(pc);
    SetColor(pc, ColorWhite, ColorBlack);
}

void ShowPrinterError(Machine& pc) {
    DrawDialogBox(pc, "  ] SYSTEMS PRINTING ERROR [", 7, 11, 32, 6, kPrinterErrorFrame,
                  kPrinterErrorBackground);
    SetColor(pc, kPrinterErrorMessage, kPrinterErrorBackground);
    static constexpr std::array<std::string_view, 3> kMessage = {
        "Printer Is Not Responding",
        "Please Check All Switches,",
        "Cables and Paper Supply.",
    };
    int16_t row = 10;
    for (const std::string_view text : kMessage) {
        Locate(pc, row++, 14);
        PrintText(pc, text, LineEnd::Yes);
    }
    SetColor(pc, kPrinterErrorPrompt, kPrinterErrorBackground);
    Locate(pc, 13, 14);
    PrintText(pc, "[Press Any Key When Ready]", LineEnd::Yes);
    WaitKey(pc);
}

}  // namespace orvante
