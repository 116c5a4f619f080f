#pragma once
#include <cstdint>

namespace orvante {

class Machine;

// How the text of an open file has come. A host file is whole (it may still
// grow, as a log does); a stream, or a compressed file's decoded text, is
// still arriving, or has all arrived, or stopped short of its end.
enum class TextArrival {
    Whole,           // a host file
    Arriving,        // a stream or a decoded file, still coming
    Arrived,         // all of it came
    RestNotKept,     // the temporary folder took no more
    RestNotDecoded,  // the compressed data was damaged there
    RestNotRead,     // the stream could not be read on
};
TextArrival ArrivalOf(Machine& pc, int16_t handle);

}  // namespace orvante
