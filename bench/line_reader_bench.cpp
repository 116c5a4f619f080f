// Reads every line of a large CR LF file and a large LF file through ReadLine
// with the viewer's 82-byte buffer, joining pieces while the code is 83, and
// sets the rate beside `wc -l` on the same file in the same run.
//
// ORVANTE_BENCH_BYTES sets the size of each file (default 256 MiB).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench_support.h"
#include "dosfile/line_reader.h"
#include "dosfile/toolkit_error.h"
#include "headless/headless_host.h"
#include "platform/dos_file_system.h"
#include "test_file_generator.h"

namespace orvante::bench {
namespace {

// The files live for the whole run, in a folder of their own.
class BenchFiles {
public:
    BenchFiles() : dir_("orvante-bench") {
        crlf_ = WriteTestFile(dir_.File("crlf.txt"), {BenchBytes(256ull << 20), 0, true, 1});
        lf_ = WriteTestFile(dir_.File("lf.txt"), {BenchBytes(256ull << 20), 0, false, 1});
    }
    std::string Dir() const { return dir_.Path().string(); }
    const TestFileSummary& Summary(bool crlf) const { return crlf ? crlf_ : lf_; }

private:
    BenchFolder dir_;
    TestFileSummary crlf_, lf_;
};

BenchFiles& Files() {
    static BenchFiles files;
    return files;
}

// Seconds `wc -l` takes on the file; also warms the page cache.
double WcSeconds(const std::string& path, uint64_t expectedLines) {
    return BestOfThreeSeconds("wc -l < '" + path + "'", expectedLines);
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
        const auto start = Clock::now();
        int16_t handle = -1;
        OpenFile(pc.machine, name, handle);
        if (handle < 0) {
            state.SkipWithError("cannot open the file");
            return;
        }
        lines = 0;
        for (;;) {
            std::string line = ReadLine(pc.machine, handle, buffer);
            while (DosErrorCode(pc.machine) == ToolkitError::LineContinues)
                line += ReadLine(pc.machine, handle, buffer);
            if (DosErrorCode(pc.machine) == ToolkitError::InputPastEnd) break;
            benchmark::DoNotOptimize(line.data());
            ++lines;
        }
        CloseFile(pc.machine, handle);
        seconds += SecondsSince(start);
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
