#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvante {

class Machine;

struct DosVersion {
    uint8_t major;
    uint8_t minor;
};

// A program DOS can run: it gets the machine and the command tail (without
// its length byte) and gives back its return code.
using DosProgram = std::function<uint8_t(Machine&, std::string_view tail)>;

// INT 21h services that are not about files: the version, console output,
// the environment and program execution. The file services are in
// dos_file_system.h.
class DosKernel {
public:
    static constexpr uint16_t kFileNotFound = 2;
    static constexpr uint16_t kInsufficientMemory = 8;

    DosKernel(Machine& machine, DosVersion version);

    DosVersion GetVersion() const { return version_; }  // 30h
    void WriteCharacter(uint8_t character);             // 02h, at the BIOS cursor
    void WriteString(std::string_view text);            // 40h on handle 1

    // The program's environment, COMSPEC=C:\COMMAND.COM from boot. Names are
    // upper case, as SET stores them.
    std::optional<std::string> GetEnvironment(std::string_view name) const;
    void SetEnvironment(std::string_view name, std::string_view value);
    void RemoveEnvironment(std::string_view name);

    // The program files that 4Bh can run. Paths are matched without regard to
    // case; a path without a drive is on C:.
    void RegisterProgram(std::string_view path, DosProgram program);
    // 4Bh/00h: runs the program and returns 0, or the DOS error (2 when there
    // is no such program). 4Dh then gives the program's return code.
    uint16_t Execute(std::string_view path, std::string_view tail);
    uint8_t ChildReturnCode() const { return childReturnCode_; }

private:
    Machine& pc_;
    DosVersion version_;
    std::map<std::string, std::string, std::less<>> environment_;
    std::map<std::string, DosProgram, std::less<>> programs_;
    uint8_t childReturnCode_ = 0;
};

}  // namespace orvante
