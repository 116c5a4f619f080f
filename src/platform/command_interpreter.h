#pragma once
#include <cstdint>
#include <string_view>

namespace orvante {

class Machine;

// The command interpreter built into this DOS, the program COMSPEC names. It
// runs one command given as "/C command" in its tail and returns. The one
// command it knows is `copy FILE prn`: FILE, a DOS path, is opened through
// DOS and its bytes go unchanged to the printer device as one print job. It
// answers every other command with "Bad command or file name". Its reports go
// through DOS console output at the cursor; when the printer fails it asks
// DOS's "Abort, Retry, Fail?" and reads the answer from the keyboard.
inline constexpr std::string_view kCommandInterpreterPath = "C:\\COMMAND.COM";

uint8_t RunCommandInterpreter(Machine& pc, std::string_view tail);

}  // namespace orvante
