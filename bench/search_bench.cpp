// The viewer's search through the headless host, for a word that occurs
// only about 100 lines before the end of a large generated CR LF file: once
// in a file not yet indexed (the search indexes it on its way) and once in a
// file already indexed. Times are set beside `grep -ci` for the same word on
// the same file in the same run.
//
// ORVANTE_BENCH_BYTES sets the size of the file (default 256 MiB; the
// figures the project quotes use 1 GiB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "headless/headless_host.h"
#include "platform/dos_file_system.h"
#include "screen/console.h"
#include "bench_support.h"
#include "test_file_generator.h"
#include "viewer/indexer.h"
#include "viewer/paging.h"
#include "viewer/search.h"
#include "viewer/search_state.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace orvante::bench {
namespace {

class SearchFiles {
public:
    SearchFiles() : dir_("orvante-search-bench") {
        // Asked for by lines, so that the word planted near the end is
        // where the summary says (about 62 bytes make a line).
        big_ = WriteTestFile(dir_.File("BIG.TXT"), {0, BenchBytes(256ull << 20) / 62 + 1, true, 1});
        // The C locale is grep's fastest case-insensitive path, so the
        // ratio is not flattered.
        grep_ = BestOfThreeSeconds(
            std::string("LC_ALL=C grep -ci ") + kNearEndWord + " < '" + dir_.File("BIG.TXT") + "'", 1);
    }
    std::string Dir() const { return dir_.Path().string(); }
    const TestFileSummary& Big() const { return big_; }
    double Grep() const { return grep_; }

private:
    BenchFolder dir_;
    TestFileSummary big_;
    double grep_ = 0;
};

SearchFiles& Files() {
    static SearchFiles files;
    return files;
}

// The program's window on the big file, its first page read.
struct Window {
    Window() {
        pc.machine.Files().SetCurrentHostDirectory(Files().Dir());
        std::string name = "BIG.TXT";
        Locate(pc.machine, 3, 2);
        SetUpWindow(pc.machine, v, name, 76, 18, attr, 1);
        DrawFrame(pc.machine, v, attr);
        opened = OpenAndReadFirstPage(pc.machine, v, name);
    }
    ~Window() { CloseWindow(pc.machine, v); }

    HeadlessPc pc;
    ViewerState& v = Viewer(pc.machine);
    int16_t attr = 0x1E;
    bool opened = false;
};

void Search(benchmark::State& state, bool indexedFirst) {
    const auto& big = Files().Big();
    double seconds = 0;
    bool foundWhereItIs = true;
    for (auto _ : state) {
        Window w;
        if (!w.opened) {
            state.SkipWithError("cannot open the file");
            return;
        }
        if (indexedFirst) IndexToEnd(w.pc.machine, w.v);
        const auto start = Clock::now();
        const bool found = SearchFor(w.pc.machine, w.v, w.attr, kNearEndWord);
        const double took = SecondsSince(start);
        seconds += took;
        state.SetIterationTime(took);
        foundWhereItIs =
            foundWhereItIs && found &&
            SearchStateOf(w.pc.machine).SearchLine == static_cast<int64_t>(big.nearEndLine) + 1;
    }
    if (!foundWhereItIs) {
        state.SkipWithError("the search did not find the word on its line");
        return;
    }
    const double perPass = seconds / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(big.bytes) * state.iterations());
    state.counters["lines"] = static_cast<double>(big.lines);
    state.counters["grep_ci_s"] = Files().Grep();
    state.counters["times_grep_ci"] = perPass / Files().Grep();
}

// Only the search is timed: not the window's set-up, nor the indexing that
// the second case does first.
BENCHMARK_CAPTURE(Search, not_yet_indexed, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Search, indexed, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
}  // namespace orvante::bench

BENCHMARK_MAIN();
