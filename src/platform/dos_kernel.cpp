#include "platform/dos_kernel.h"

#include "platform/machine.h"

namespace orvante {

void DosKernel::WriteCharacter(uint8_t character) {
    pc_.NoteWork();
    if (character == '\n') {
        // DOS console output ends a line with CR LF when it is given LF alone.
        pc_.Video().WriteTeletype('\r');
    }
    pc_.Video().WriteTeletype(character);
}

void DosKernel::WriteString(std::string_view text) {
    for (char c : text)
        WriteCharacter(static_cast<uint8_t>(c));
}

}  // namespace orvante
