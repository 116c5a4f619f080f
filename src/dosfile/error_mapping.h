#pragma once
#include <cstdint>

namespace orvante {

class Machine;

// Turn DOS error numbers (or the toolkit's condition numbers) and
// critical-error numbers into toolkit error codes, and store them.
void MapDosError(Machine& pc, uint16_t number);
void MapCriticalError(Machine& pc, uint16_t criticalErrorNumber);

int16_t ToolkitCodeOfDosError(uint16_t number);
int16_t ToolkitCodeOfCriticalError(uint16_t criticalErrorNumber);

}  // namespace orvante
