#include "platform/dos_failures.h"

#include "platform/dos_results.h"
#include "platform/machine.h"
#include "platform/program_exit.h"

namespace orvante {

DosFailures::Answer DosFailures::Critical(uint8_t number) {
    extendedError_ = static_cast<uint16_t>(19 + number);
    switch (pc_.Vectors().RaiseCriticalError(number)) {
        case 0:
            return Answer::Ignore;
        case 1:
            return Answer::Retry;
        case 2:
            throw ProgramExit{255};
        default:
            return Answer::Fail;
    }
}

uint16_t DosFailures::NoDisk() {
    for (int i = 0; i < kRetryLimit; ++i) {
        const Answer a = Critical(critical_error::kDriveNotReady);
        if (a == Answer::Ignore) return 0;
        if (a == Answer::Fail) break;
    }
    return Fail(dos_error::kFailOnCriticalError);
}

}  // namespace orvante
