// The console's timing, command, end-of-program and fatal error services.
#include <array>
#include <cstdio>
#include <string>

#include "platform/machine.h"
#include "platform/program_exit.h"
#include "screen/console.h"
#include "screen/console_state.h"

namespace orvante {

namespace {

constexpr uint32_t kTicksPerDay = 0x1800B0;  // the BIOS count wraps at midnight
constexpr uint32_t kClosingPromptTicks = 4;  // about a fifth of a second
constexpr size_t kLongestCommand = 124;

// The clock is read without a poll of its own: the wait loops poll once a
// turn, and each idle poll lets the host sleep until the next tick.
uint32_t TicksSince(Machine& pc, uint32_t start) {
    return (pc.UpdateTickCount() + kTicksPerDay - start) % kTicksPerDay;
}

std::string_view MessageOf(int16_t errorNumber) {
    switch (errorNumber) {
        case kIllegalFunctionCall:
            return "Illegal function call";
        case kOutOfMemory:
            return "Out of memory";
        case kSubscriptOutOfRange:
            return "Subscript out of range";
        case kOutOfStringSpace:
            return "Out of string space";
        default:
            return "Unprintable error";
    }
}

// Where the error is reported to have arisen: the same two numbers for the
// same part of the program and error, every run.
std::string CodeAddress(std::string_view module, int16_t errorNumber) {
    uint32_t hash = 2166136261u;
    for (char c : module)
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    const auto segment = static_cast<unsigned>(0x1000 + (hash & 0x3FFF));
    const auto offset =
        static_cast<unsigned>((hash >> 16) ^ (static_cast<uint16_t>(errorNumber) * 0x9E3u)) &
        0xFFFF;
    std::array<char, 10> text{};
    std::snprintf(text.data(), text.size(), "%04X:%04X", segment, offset);
    return text.data();
}

void RestoreStartShape(Machine& pc) {
    const uint16_t shape = Console(pc).startShape;
    pc.Video().SetCursorShape(static_cast<uint8_t>(shape >> 8), static_cast<uint8_t>(shape));
}

// What every end of the process after a report does: the closing prompt, a
// short pause so that a key already on its way is not taken for the answer,
// the keyboard emptied, one key, and the start shape of the cursor back.
[[noreturn]] void CloseAfterReport(Machine& pc, int exitCode) {
    auto& dos = pc.Dos();
    RestoreStartShape(pc);
    dos.WriteString("\r\nHit any key to return to system");
    const uint32_t start = pc.TickCount();
    while (TicksSince(pc, start) < kClosingPromptTicks)
        pc.PollHost();
    EmptyKeyboardBuffer(pc);
    pc.Keyboard().Read();
    dos.WriteString("\r\n");
    throw ProgramExit{exitCode};
}

}  // namespace

void PauseSeconds(Machine& pc, int32_t n) {
    Console(pc);
    if (n < 0) n = 0;
    // 18.2 ticks a second: 18 n plus n / 5 rounded, remainders 3 and 4 up.
    const uint32_t ticks =
        18u * static_cast<uint32_t>(n) + static_cast<uint32_t>(n / 5) + (n % 5 >= 3 ? 1u : 0u);
    const uint32_t start = pc.TickCount();
    for (;;) {
        if (pc.Keyboard().Peek()) return;  // the key stays for its reader
        if (ticks != 0 && TicksSince(pc, start) >= ticks) return;
    }
}

void RunCommand(Machine& pc, std::string_view command) {
    ConsoleState& console = Console(pc);
    if (command.size() > kLongestCommand) FatalError(pc, kIllegalFunctionCall, "CONSOLE");
    std::string tail = "/C ";
    tail.append(command);
    tail.push_back('\r');
    const std::string interpreter = pc.Dos().GetEnvironment("COMSPEC").value_or("\\COMMAND.COM");

    // The child's own output starts at the console cursor, which it sees.
    SetBiosCursor(pc, static_cast<uint8_t>(CursorRow(pc)), static_cast<uint8_t>(CursorColumn(pc)));
    ShowStartCursor(pc);
    const uint16_t error = pc.Dos().Execute(interpreter, tail);
    ApplyCursorVisibility(pc);
    if (error == DosKernel::kInsufficientMemory) FatalError(pc, kOutOfMemory, "CONSOLE");
    if (error != 0) FatalError(pc, kIllegalFunctionCall, "CONSOLE");

    const CursorInfo cursor = pc.Video().GetCursor(ActivePage(pc));
    console.row = static_cast<uint16_t>(cursor.row + 1 > ScreenRowCount(pc) ? ScreenRowCount(pc)
                                                                            : cursor.row + 1);
    console.column = static_cast<uint16_t>(
        cursor.column + 1 > ScreenColumnCount(pc) ? ScreenColumnCount(pc) : cursor.column + 1);
    if (console.row == ScreenRowCount(pc)) ConsoleLineEnd(pc);
}

void RedrawDisplay(Machine& pc) {
    pc.GetHost().RepaintDisplay();
}

void EndProgram(Machine& pc) {
    Console(pc);
    SetBiosCursor(pc, static_cast<uint8_t>(CursorRow(pc)), static_cast<uint8_t>(CursorColumn(pc)));
    RestoreStartShape(pc);
    throw ProgramExit{0};
}

void FatalError(Machine& pc, int16_t errorNumber, std::string_view module) {
    Console(pc);
    std::string name(module.substr(0, 8));
    name.resize(8, ' ');
    std::string report = "\r\n";
    report += MessageOf(errorNumber);
    report += " in module ";
    report += name;
    report += " at address ";
    report += CodeAddress(module, errorNumber);
    report += "\r\n";
    pc.Dos().WriteString(report);
    CloseAfterReport(pc, 255);
}

void BreakProgram(Machine& pc) {
    EmptyKeyboardBuffer(pc);
    pc.Dos().WriteString("*Break*");
    CloseAfterReport(pc, 0);
}

}  // namespace orvante
