#pragma once

namespace orvante {

class Machine;

// The program's entry: clears the screen, sets the colours and the mouse up,
// shows the splash box and runs the main menu. It ends the program by
// throwing ProgramExit (platform/program_exit.h) with the exit code.
[[noreturn]] void StartUp(Machine& pc);

}  // namespace orvante
