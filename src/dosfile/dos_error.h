#pragma once
#include <cstdint>

namespace orvante {

class Machine;

// The toolkit error code: one process-wide 16-bit number, 0 after a file
// routine that succeeded, else the code of the first failure.
int16_t DosErrorFlag(Machine& pc);  // -1 when the code is not 0
int16_t DosErrorCode(Machine& pc);
void SetDosError(Machine& pc, int16_t code);

// Codes the application looks at.
constexpr int16_t kDosOutOfStringSpace = 14;
constexpr int16_t kDosFileNotFound = 53;
constexpr int16_t kDosInputPastEnd = 62;
constexpr int16_t kDosDiskNotReady = 71;
constexpr int16_t kDosLineContinues = 83;

}  // namespace orvante
