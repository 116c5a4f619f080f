#pragma once
#include <cstdint>

#include "platform/dos_results.h"

namespace orvante {

class Machine;

// How the file services report a failure: the extended error that 59h gives
// back, and a device's failure raised as a critical error through vector
// 24h, whose handler decides what DOS does next.
class DosFailures {
public:
    // What the handler told DOS to do; abort ends the program.
    enum class Answer { Ignore, Retry, Fail };
    // A handler that always answers retry must not hang the program.
    static constexpr int kRetryLimit = 100;

    explicit DosFailures(Machine& pc) : pc_(pc) {}

    // Notes the request's error as the extended error and gives it back.
    DosError Fail(DosError error) {
        extendedError_ = error;
        return error;
    }
    // A device failed during the request: DOS asks the handler in vector
    // 24h. While the handler runs, the extended error describes the failure.
    Answer Critical(CriticalError number);
    // A request on a drive with no disk in it: the handler decides. The
    // error for the request, none for ignore.
    DosError NoDisk();
    // 59h.
    DosError ExtendedError() const { return extendedError_; }

private:
    Machine& pc_;
    DosError extendedError_ = DosError::None;
};

}  // namespace orvante
