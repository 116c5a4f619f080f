#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvante {

class Machine;

// The console layer: the screen, keyboard, timing, command and string
// services the shell and the viewer are written in. It keeps its own cursor
// (row 1 to 25, column 1 to 81: 81 is past the end of the row, the move to
// the next row deferred) and current colours (start 7 on 0). In a larger
// text mode the rows and columns reach as far as its size.

enum class LineEnd : bool { No = false, Yes = true };

// The WIDTH statement: the text mode of columns x rows (80 x 25 is mode 3),
// the screen cleared in the current colours, the cursor at row 1, column 1
// and as visible as it was. False, with nothing changed, when the display
// adapter has no such mode.
bool SetScreenSize(Machine& pc, int16_t columns, int16_t rows);
// The screen's size in the current text mode.
int16_t ScreenWidth(Machine& pc);
int16_t ScreenHeight(Machine& pc);
// The size of the text mode that fills the display (the terminal) as it is
// now; 80 x 25 on a display of that size or smaller.
void DisplayTextSize(Machine& pc, int16_t& columns, int16_t& rows);

void ClearScreen(Machine& pc);
// Either colour may be left out to keep its value. Foreground above 31 or
// background above 15 is fatal error 5.
void SetColor(Machine& pc, std::optional<int16_t> foreground,
              std::optional<int16_t> background = std::nullopt);
// Rows 1 to 25, columns 1 to 80 (else fatal error 5; the screen's size in a
// larger mode); cursor 0 hides, 1 shows.
// Also sets the BIOS cursor position.
void Locate(Machine& pc, std::optional<int16_t> row, std::optional<int16_t> column = std::nullopt,
            std::optional<int16_t> cursor = std::nullopt);
void PrintText(Machine& pc, std::string_view text, LineEnd lineEnd);
void PrintBlanks(Machine& pc, int16_t n);
int16_t CursorRow(Machine& pc);
int16_t CursorColumn(Machine& pc);

// "" when no key waits; one character, or code 0 and the scan code.
std::string ReadKeyNoWait(Machine& pc);
// The same through the enhanced keyboard's functions, which also give the
// keys only it has (Alt with the arrows, Alt+< and Alt+>).
std::string ReadEnhancedKeyNoWait(Machine& pc);
// One keystroke as one character; an extended key gives code 0 alone.
std::string WaitKey(Machine& pc);
// Reads a typed line at the cursor into target (without the Enter).
void InputLine(Machine& pc, std::string& target);
// n seconds (73 ticks for 4), or until a key goes down; the key stays.
void PauseSeconds(Machine& pc, int32_t n);
// Runs the text through the command interpreter; over 124 characters is
// fatal error 5.
void RunCommand(Machine& pc, std::string_view command);
// The display shown again in full, whatever the terminal showed of it.
void RedrawDisplay(Machine& pc);
// Ends the program with exit code 0, the screen left as it is.
[[noreturn]] void EndProgram(Machine& pc);

// The string pool: the program's long-lived strings are counted against a
// pool of fixed size. Claiming more than is free is fatal error 14.
int32_t FreeStringSpace(Machine& pc);
void ClaimStringSpace(Machine& pc, int32_t bytes);
void ReleaseStringSpace(Machine& pc, int32_t bytes);
// Tests make the pool smaller to reach the low-space guards.
void SetStringPoolSize(Machine& pc, int32_t bytes);

// The fatal error messages.
constexpr int16_t kIllegalFunctionCall = 5;
constexpr int16_t kOutOfMemory = 7;
constexpr int16_t kSubscriptOutOfRange = 9;
constexpr int16_t kOutOfStringSpace = 14;

// Reports the error ("Illegal function call in module SHELL    at address
// ...") and ends the program with exit code 255 after a key. module names the
// part of the program the error arose in.
[[noreturn]] void FatalError(Machine& pc, int16_t errorNumber, std::string_view module);

}  // namespace orvante
