#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace orvante::testing {

// The bytes this process has read from files so far, as the kernel counts
// its reads.
inline uint64_t BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    ADD_FAILURE() << "no read count in /proc/self/io";
    return 0;
}

}  // namespace orvante::testing
