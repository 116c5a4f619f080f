#pragma once
#include <string>

namespace orvante {

class Machine;

// The program's entry: clears the screen, sets the colours and the mouse up,
// shows the splash box and runs the main menu. It ends the program by
// throwing ProgramExit (platform/program_exit.h) with the exit code.
[[noreturn]] void StartUp(Machine& pc);

// The same program started on a file: no splash, the file in the viewer at
// once as "View File On Screen" shows it (filling the terminal, unless
// ClassicScreen is set), then the main menu in 80 x 25 with it as the
// current file, as if "Select File Name" had picked it. path is a directory
// ending in "\" and fileName a name as the file list holds it.
[[noreturn]] void StartUpWithFile(Machine& pc, const std::string& path,
                                  const std::string& fileName);

}  // namespace orvante
