#pragma once
#include <cstdint>

#include "dosfile/dos_call_layer.h"
#include "dosfile/toolkit_error.h"
#include "platform/dos_results.h"

namespace orvante {

class Machine;

// Turn DOS errors (or the toolkit's own conditions) and critical-error
// numbers into toolkit error codes, and store them.
void MapDosError(Machine& pc, DosError error);
void MapDosError(Machine& pc, DosCondition condition);
void MapCriticalError(Machine& pc, uint16_t criticalErrorNumber);

// By number: DOS's errors and the conditions share one table.
ToolkitError ToolkitCodeOfDosError(uint16_t number);
ToolkitError ToolkitCodeOfCriticalError(uint16_t criticalErrorNumber);

}  // namespace orvante
