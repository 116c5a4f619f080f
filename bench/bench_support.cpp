/*
 * Gives the benchmarks their input size, scratch folders, timings and read counts. A folder,
 * command or /proc read that fails ends in std::runtime_error, so no benchmark goes on with a
 * made-up figure.
 */
#include "bench_support.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace orvante::bench {

uint64_t BenchBytes(uint64_t fallback) {
    // A value that does not start with a number parses to 0; fallback serves only when the
    // variable is unset.
    const char* env = std::getenv("ORVANTE_BENCH_BYTES");
    return env != nullptr ? std::strtoull(env, nullptr, 10) : fallback;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

BenchFolder::BenchFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's in pattern, so path_ is taken from it
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

BenchFolder::~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

double BestOfThreeSeconds(const std::string& command, unsigned long long expected) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) throw std::runtime_error("cannot run: " + command);
        unsigned long long count = 0;
        const int got = std::fscanf(pipe, "%llu", &count);
        ::pclose(pipe);
        // popen succeeds even when the shell cannot find the command; that shows up here, as no
        // number read.
        if (got != 1 || count != expected)
            throw std::runtime_error("counted otherwise: " + command);
        best = std::min(best, SecondsSince(start));
    }
    return best;
}

uint64_t BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    throw std::runtime_error("cannot read /proc/self/io");
}

}  // namespace orvante::bench
