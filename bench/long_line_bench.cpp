// The viewer through the headless host on files with one very long line
// (ORVANTE_BENCH_BYTES long, 256 MiB by default; the figures the project
// quotes use 100 MB and 1 GB): the first page of a file that opens on it,
// the background indexer through it (its longest unit is the longest a key
// can wait), then Home, End, PgDn, PgUp, Up and Down with the line in the
// window, each the median of five; and the first key after opening a file
// whose line 41 is the long one. The line holds words, or words with tabs,
// with 0s, or with tabs, 0s and a Ctrl-Z at the end of every 82-byte piece.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_window.h"
#include "headless/headless_host.h"
#include "platform/dos_file_system.h"
#include "screen/console.h"
#include "test_file_generator.h"
#include "viewer/file_index.h"
#include "viewer/paging.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace orvante::bench {
namespace {

// The window on the file, its first page read, as the key loop finds it.
struct Window : BenchWindow {
    Window(const BenchFolder& dir, const std::string& file)
        : BenchWindow(dir.Path().string(), file) {}
};

double Milliseconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return SecondsSince(start) * 1000.0;
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Keys(benchmark::State& state, LongLineKind kind) {
    const BenchFolder dir("orvante-long-line-bench");
    const uint64_t bytes = BenchBytes(256ull << 20);
    WriteLongLineFile(dir.File("LONG.TXT"), {0, bytes, 100, kind});
    for (auto _ : state) {
        std::unique_ptr<Window> w;
        const double firstPage =
            Milliseconds([&] { w = std::make_unique<Window>(dir, "LONG.TXT"); });
        if (!w->opened) {
            state.SkipWithError("cannot open the file");
            return;
        }
        Machine& pc = w->pc.machine;
        ViewerState& v = w->v;
        // The key loop's idle passes until the file is indexed.
        double longestUnit = 0;
        const double background = Milliseconds([&] {
            while (v.Index.IndexComplete() == 0 || v.UnfinishedLine != 0) {
                longestUnit = std::max(longestUnit, Milliseconds([&] {
                                           v.Index.Advance(pc, v, IndexUnit::Idle);
                                           FinishFirstPage(pc, v);
                                       }));
            }
        });
        std::vector<double> times[6];
        for (int round = 0; round < 5; ++round) {
            times[0].push_back(Milliseconds([&] { GoEnd(pc, v); }));
            times[1].push_back(Milliseconds([&] { GoHome(pc, v); }));
            times[2].push_back(Milliseconds([&] { PageDown(pc, v); }));
            times[3].push_back(Milliseconds([&] { PageUp(pc, v); }));
            times[4].push_back(Milliseconds([&] { LineDown(pc, v); }));
            times[5].push_back(Milliseconds([&] { LineUp(pc, v); }));
        }
        // The long line, 100 short ones and the empty one at the end.
        if (v.Index.IndexedCount() != 102) {
            state.SkipWithError("the file was indexed otherwise");
            return;
        }
        state.counters["first_page_ms"] = firstPage;
        state.counters["background_ms"] = background;
        state.counters["longest_unit_ms"] = longestUnit;
        const char* names[6] = {"end_ms", "home_ms", "pgdn_ms", "pgup_ms", "down_ms", "up_ms"};
        for (int k = 0; k < 6; ++k)
            state.counters[names[k]] = Median(times[k]);
    }
    state.counters["line_MB"] = static_cast<double>(bytes) / 1e6;
}

// The first key after opening a file whose line 41 is the long one: the key
// loop runs one idle unit, then reads the key (Down).
void FirstKey(benchmark::State& state, LongLineKind kind) {
    const BenchFolder dir("orvante-long-line-bench");
    const uint64_t bytes = BenchBytes(256ull << 20);
    WriteLongLineFile(dir.File("LONG41.TXT"), {40, bytes, 100, kind});
    std::vector<double> times;
    for (auto _ : state) {
        Window w(dir, "LONG41.TXT");
        if (!w.opened) {
            state.SkipWithError("cannot open the file");
            return;
        }
        times.push_back(Milliseconds([&] {
            w.v.Index.Advance(w.pc.machine, w.v, IndexUnit::Idle);
            LineDown(w.pc.machine, w.v);
        }));
        if (w.v.TopLine() != 2) {
            state.SkipWithError("Down did not move the window");
            return;
        }
    }
    state.counters["first_key_ms"] = Median(times);
    state.counters["line_MB"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK_CAPTURE(Keys, plain, LongLineKind::Plain)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Keys, tabs, LongLineKind::Tabs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Keys, zeros, LongLineKind::Zeros)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Keys, ctrlzs, LongLineKind::CtrlZs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(FirstKey, plain, LongLineKind::Plain)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(FirstKey, ctrlzs, LongLineKind::CtrlZs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
}  // namespace orvante::bench

BENCHMARK_MAIN();
