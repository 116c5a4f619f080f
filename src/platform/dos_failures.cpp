/*
 * Raises critical errors through the machine's vectors and turns the handler's number into an
 * answer, with NoDisk asking again for as long as the answer is retry, up to a limit.
 */
#include "platform/dos_failures.h"

#include <ostream>

#include "platform/dos_results.h"
#include "platform/machine.h"
#include "platform/program_exit.h"

namespace orvante {

std::ostream& operator<<(std::ostream& out, DosError error) {
    return out << static_cast<uint16_t>(error);
}

DosFailures::Answer DosFailures::Critical(CriticalError number) {
    extendedError_ = ExtendedErrorOf(number);
    switch (pc_.Vectors().RaiseCriticalError(static_cast<uint8_t>(number))) {
        case 0:
            return Answer::Ignore;
        case 1:
            return Answer::Retry;
        case 2:
            // The exception unwinds through the service that was running, so its caller gets no
            // result.
            throw ProgramExit{255};
        default:
            return Answer::Fail;
    }
}

DosError DosFailures::NoDisk() {
    for (int i = 0; i < kRetryLimit; ++i) {
        const Answer a = Critical(CriticalError::DriveNotReady);
        if (a == Answer::Ignore) return DosError::None;
        if (a == Answer::Fail) break;
    }
    // Reached by a fail answer or when the retries run out; it replaces the extended error
    // Critical had set.
    return Fail(DosError::FailOnCriticalError);
}

}  // namespace orvante
