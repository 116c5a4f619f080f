#pragma once
#include <cstdint>

namespace orvante {

class Machine;

// The display's size in text cells.
struct DisplayCells {
    int columns = 80;
    int rows = 25;
};

// What the machine needs of whoever runs it: a clock, a way to take in the
// keys and mouse reports that arrived and to show the screen, and a way to
// wait for input without spending processor time. The terminal host and the
// headless host of the tests implement it.
class Host {
public:
    virtual ~Host() = default;

    // Microseconds since the machine was built; never goes back.
    virtual uint64_t NowMicros() = 0;
    // Called whenever the program polls the keyboard, the mouse or the clock
    // between units of work, and while the platform is busy in a long
    // service (a copy to the printer): store what arrived into the machine
    // and refresh the display when it is due. Must be cheap: it is called
    // very often.
    virtual void Poll(Machine& machine) = 0;
    // Called from inside a long service (DOS work, the copy to the printer),
    // where the program may be half way through drawing: take in what
    // arrived as Poll does; the display need only be refreshed once the work
    // has gone on for a while, so that a short piece of work is shown whole.
    virtual void Busy(Machine& machine) { Poll(machine); }
    // Called when the program polls with nothing to do between polls: refresh
    // the display, then sleep until input arrives or the clock reaches
    // untilMicros, and store what arrived.
    virtual void Idle(Machine& machine, uint64_t untilMicros) = 0;
    // How many cells the display has room for: the terminal's size, as it
    // is now. A display that cannot say has the 80 x 25 of mode 3.
    virtual DisplayCells DisplaySize() { return {}; }
    // The speaker: the console's bell.
    virtual void Beep() = 0;
    // What the display shows may have been spoiled (another program wrote on
    // the terminal): it is shown again in full at the next refresh.
    virtual void RepaintDisplay() {}
    // The program is emptying the keyboard buffer: keys typed before now
    // that the buffer had no room for, or that the host has not handed over
    // yet, go with it.
    virtual void FlushTypeahead(Machine& machine) = 0;
};

}  // namespace orvante
