#pragma once

namespace orvante {

// Thrown to end the program: by the console layer's end of program, its fatal
// error report and its break, after each has done its own closing work. main
// catches it, gives the terminal back and exits with the code.
struct ProgramExit {
    int code;
};

}  // namespace orvante
