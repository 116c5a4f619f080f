// The console's key reads, on the BIOS keyboard buffer.
#include "platform/machine.h"
#include "screen/console.h"
#include "screen/console_state.h"

namespace orvante {

std::string ReadKeyNoWait(Machine& pc) {
    Console(pc);
    if (!pc.Keyboard().Peek()) return {};
    const Keystroke key = pc.Keyboard().Read();
    if (key.character == 0) return std::string{'\0', static_cast<char>(key.scan)};
    return std::string(1, static_cast<char>(key.character));
}

std::string ReadEnhancedKeyNoWait(Machine& pc) {
    Console(pc);
    if (!pc.Keyboard().PeekEnhanced()) return {};
    const Keystroke key = pc.Keyboard().ReadEnhanced();
    if (key.character == 0) return std::string{'\0', static_cast<char>(key.scan)};
    return std::string(1, static_cast<char>(key.character));
}

std::string WaitKey(Machine& pc) {
    Console(pc);
    // An extended key's scan code goes with it: it is not kept for later.
    return std::string(1, static_cast<char>(pc.Keyboard().Read().character));
}

}  // namespace orvante
