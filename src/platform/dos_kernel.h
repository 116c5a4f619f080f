#pragma once
#include <cstdint>
#include <string_view>

namespace orvante {

class Machine;

struct DosVersion {
    uint8_t major;
    uint8_t minor;
};

// INT 21h services that are not about files: the version and console output.
// The file services are in dos_file_system.h.
class DosKernel {
public:
    DosKernel(Machine& machine, DosVersion version) : pc_(machine), version_(version) {}

    DosVersion GetVersion() const { return version_; }  // 30h
    void WriteCharacter(uint8_t character);             // 02h, at the BIOS cursor
    void WriteString(std::string_view text);            // 40h on handle 1

private:
    Machine& pc_;
    DosVersion version_;
};

}  // namespace orvante
