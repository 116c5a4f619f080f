// Reads every line of a large CR LF file and a large LF file through ReadLine
// with the viewer's 82-byte buffer, joining pieces while the code is 83, and
// sets the rate beside `wc -l` on the same file in the same run.
//
// ORVANTE_BENCH_BYTES sets the size of each file (default 256 MiB).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "dosfile/dos_error.h"
#include "dosfile/line_reader.h"
#include "headless/headless_host.h"
#include "platform/dos_file_system.h"
#include "test_file_generator.h"

namespace orvante::bench {
namespace {

uint64_t FileBytes() {
    const char* env = std::getenv("ORVANTE_BENCH_BYTES");
    return env != nullptr ? std::strtoull(env, nullptr, 10) : 256ull << 20;
}

// The files live for the whole run, in a folder of their own.
class BenchFiles {
public:
    BenchFiles() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvante-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        crlf_ = WriteTestFile((dir_ / "crlf.txt").string(), {FileBytes(), 0, true, 1});
        lf_ = WriteTestFile((dir_ / "lf.txt").string(), {FileBytes(), 0, false, 1});
    }
    ~BenchFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string Dir() const { return dir_.string(); }
    const TestFileSummary& Summary(bool crlf) const { return crlf ? crlf_ : lf_; }

private:
    std::filesystem::path dir_;
    TestFileSummary crlf_, lf_;
};

BenchFiles& Files() {
    static BenchFiles files;
    return files;
}

// Seconds `wc -l` takes on the file; also warms the page cache.
double WcSeconds(const std::string& path, uint64_t expectedLines) {
    const std::string command = "wc -l < '" + path + "'";
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) throw std::runtime_error("cannot run wc");
        unsigned long long lines = 0;
        const int got = std::fscanf(pipe, "%llu", &lines);
        ::pclose(pipe);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (got != 1 || lines != expectedLines) throw std::runtime_error("wc -l counted otherwise");
        best = std::min(best, seconds);
    }
    return best;
}

void ReadEveryLine(benchmark::State& state, bool crlf) {
    const std::string name = crlf ? "crlf.txt" : "lf.txt";
    const TestFileSummary& summary = Files().Summary(crlf);
    const double wc = WcSeconds(Files().Dir() + "/" + name, summary.lines);

    HeadlessPc pc;
    pc.machine.Files().SetCurrentHostDirectory(Files().Dir());
    std::string buffer(82, ' ');
    uint64_t lines = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int16_t handle = -1;
        OpenFile(pc.machine, name, handle);
        if (handle < 0) {
            state.SkipWithError("cannot open the file");
            return;
        }
        lines = 0;
        for (;;) {
            std::string line = ReadLine(pc.machine, handle, buffer);
            while (DosErrorCode(pc.machine) == kDosLineContinues)
                line += ReadLine(pc.machine, handle, buffer);
            if (DosErrorCode(pc.machine) == kDosInputPastEnd) break;
            benchmark::DoNotOptimize(line.data());
            ++lines;
        }
        CloseFile(pc.machine, handle);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (lines != summary.lines) {
        state.SkipWithError("the reader counted another number of lines than the file has");
        return;
    }
    const double perPass = seconds / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(summary.bytes) * state.iterations());
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["wc_l_s"] = wc;
    state.counters["wc_l_bytes_per_s"] = static_cast<double>(summary.bytes) / wc;
    state.counters["times_wc_l"] = perPass / wc;
}

BENCHMARK_CAPTURE(ReadEveryLine, crlf, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReadEveryLine, lf, false)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvante::bench

BENCHMARK_MAIN();
