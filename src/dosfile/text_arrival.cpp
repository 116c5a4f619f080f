/*
 * Tells how an open file's text has come by translating the ending state of its spool, if it has
 * one.
 */
#include "dosfile/text_arrival.h"

#include "platform/dos_file_system.h"
#include "platform/spool.h"

namespace orvante {

TextArrival ArrivalOf(Machine& pc, int16_t handle) {
    // A negative handle skips the lookup and counts as Whole; the cast would turn -1 into 65535.
    const Spool* spool = handle < 0 ? nullptr : pc.Files().SpoolOf(static_cast<uint16_t>(handle));
    if (spool == nullptr) return TextArrival::Whole;
    switch (spool->End()) {
        case Spool::Ending::Arriving:
            return TextArrival::Arriving;
        case Spool::Ending::Complete:
            return TextArrival::Arrived;
        case Spool::Ending::NotKept:
            return TextArrival::RestNotKept;
        case Spool::Ending::NotDecoded:
            return TextArrival::RestNotDecoded;
        case Spool::Ending::NotRead:
            return TextArrival::RestNotRead;
    }
    return TextArrival::Whole;
}

}  // namespace orvante
