#pragma once
#include <cstdint>
#include <iosfwd>

namespace orvante {

class Machine;

// The toolkit's error codes, as the application sees them after a file
// routine (and shows them: "Viewing File Error #53"). Codes the mapping of
// DOS errors gives that nothing looks at by name keep their number.
enum class ToolkitError : int16_t {
    None = 0,
    OutOfStringSpace = 14,
    DeviceFault = 25,
    OutOfPaper = 27,
    BadFileHandle = 52,
    FileNotFound = 53,
    DeviceIoError = 57,
    InputPastEnd = 62,
    BadFileName = 64,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    DiskNotReady = 71,
    DiskMediaError = 72,
    AccessDenied = 75,
    PathNotFound = 76,
    InvalidDrive = 77,
    TooManyOpenFiles = 78,
    LineContinues = 83,  // a line longer than the buffer: the rest comes next
    LockViolation = 85,
    SharingViolation = 86,
    Unknown = 127,
};
std::ostream& operator<<(std::ostream& out, ToolkitError code);

// The toolkit error code: one process-wide code, none after a file routine
// that succeeded, else the code of the first failure.
int16_t DosErrorFlag(Machine& pc);  // -1 when there is a code
ToolkitError DosErrorCode(Machine& pc);
void SetDosError(Machine& pc, ToolkitError code);

}  // namespace orvante
