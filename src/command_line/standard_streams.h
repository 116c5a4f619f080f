#pragma once

namespace orvante {

// What the program's standard input holds.
enum class StandardInput {
    Terminal,     // keys: no text comes this way
    RegularFile,  // `orvante < FILE`: viewed in place, no copy
    Stream,       // a pipe, a socket, a device: kept as it arrives
    Closed,
};
StandardInput KindOfStandardInput();

bool StandardOutputIsTerminal();

// The controlling terminal, opened for reading and writing, for the keys
// and the screen when standard input is the text. -1, with errno set, when
// the process has none.
int OpenControllingTerminal();

}  // namespace orvante
