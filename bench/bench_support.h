#pragma once
// What the benchmarks share: the size they are asked for, a clock, a folder
// of their own for their files, and the time a reference tool takes.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace orvante::bench {

using Clock = std::chrono::steady_clock;

// ORVANTE_BENCH_BYTES when it is set, else fallback.
uint64_t BenchBytes(uint64_t fallback);

double SecondsSince(Clock::time_point start);

// A new folder in the temporary folder, removed with everything in it when
// the object goes.
class BenchFolder {
public:
    explicit BenchFolder(const std::string& prefix);
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The best of three runs of a shell command that prints one count, which
// must be expected; the first run also warms the page cache. Throws
// std::runtime_error when the command cannot run or counts otherwise.
double BestOfThreeSeconds(const std::string& command, unsigned long long expected);

// The bytes this process has read from files so far (the kernel's count of
// its reads), so that a benchmark can tell how often it read a file.
uint64_t BytesReadSoFar();

}  // namespace orvante::bench
