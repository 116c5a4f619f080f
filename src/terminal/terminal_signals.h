#pragma once
#include <termios.h>

namespace orvante {

// How the terminal host holds the terminal: what the signal handlers need to
// give it back and to take it again.
struct TerminalHold {
    int input = -1;
    int output = -1;
    termios found{};  // the settings the program found, given back
    termios raw{};    // the settings it runs with
    bool mouse = false;
    // The terminal's alternate screen while it is held, so that the
    // shell's screen comes back whenever it is given back.
    bool alternateScreen = false;
};

// The terminal under signals. Only one terminal host runs at a time, so this
// state is the process's. While it is installed:
// - the ending signals and those of a failing program (ending_signals.h)
//   stop the children whose work dies with the program, give the terminal
//   back and end the program the way the signal asks;
// - SIGTSTP, SIGTTIN and SIGTTOU give it back (as at the end) and stop the
//   process as the signal would; SIGCONT takes it again and asks for a
//   redraw, unless the program was continued in the background: then it
//   stops again (as for terminal output) and takes the terminal when it is
//   brought to the foreground;
// - SIGWINCH asks for a redraw at the new size.
// A request wakes whoever waits on WakeFd().
namespace terminal_signals {

// Takes the terminal (its settings, autowrap off, mouse tracking) and
// installs the handlers. Throws std::runtime_error when it cannot.
void Take(const TerminalHold& hold);
// Gives the terminal back if it is still held, then removes the handlers.
// Does nothing when nothing is installed.
void GiveBack();

// The terminal is in the program's modes (not given back, not suspended).
bool Held();
// A resize or a resume since the last call: the screen must be redrawn.
bool TakeRedraw();
// Where the cursor goes when the terminal is given back (from 1).
void SetLeavePosition(int row, int column);

// Readable when a redraw is asked for; Drain empties it.
int WakeFd();
void DrainWake();

}  // namespace terminal_signals

}  // namespace orvante
