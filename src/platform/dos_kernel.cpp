#include "platform/dos_kernel.h"

#include <utility>

#include "platform/dos_upper_case.h"
#include "platform/machine.h"

namespace orvante {

namespace {

// One spelling per program file: upper case, backslashes, drive C: when none
// is given.
std::string ProgramKey(std::string_view path) {
    std::string key = DosUpper(path);
    for (char& c : key) {
        if (c == '/') c = '\\';
    }
    if (key.size() < 2 || key[1] != ':') key.insert(0, "C:");
    return key;
}

}  // namespace

DosKernel::DosKernel(Machine& machine, DosVersion version) : pc_(machine), version_(version) {
    environment_["COMSPEC"] = "C:\\COMMAND.COM";
}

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

std::optional<std::string> DosKernel::GetEnvironment(std::string_view name) const {
    auto found = environment_.find(DosUpper(name));
    if (found == environment_.end()) return std::nullopt;
    return found->second;
}

void DosKernel::SetEnvironment(std::string_view name, std::string_view value) {
    environment_[DosUpper(name)] = std::string(value);
}

void DosKernel::RemoveEnvironment(std::string_view name) {
    environment_.erase(DosUpper(name));
}

void DosKernel::RegisterProgram(std::string_view path, DosProgram program) {
    programs_[ProgramKey(path)] = std::move(program);
}

uint16_t DosKernel::Execute(std::string_view path, std::string_view tail) {
    pc_.NoteWork();
    auto found = programs_.find(ProgramKey(path));
    if (found == programs_.end()) return kFileNotFound;
    // A copy: the program may register others while it runs.
    DosProgram program = found->second;
    childReturnCode_ = program(pc_, tail);
    return 0;
}

}  // namespace orvante
