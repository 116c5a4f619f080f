// The viewer's search through the headless host, for a word that occurs
// only about 100 lines before the end of a large generated CR LF file: once
// in a file not yet indexed (the search indexes it on its way) and once in a
// file already indexed. Times are set beside `grep -ci` for the same word on
// the same file in the same run.
//
// ORVANTE_BENCH_BYTES sets the size of the file (default 256 MiB; the
// figures the project quotes use 1 GiB).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "headless/headless_host.h"
#include "platform/dos_file_system.h"
#include "screen/console.h"
#include "test_file_generator.h"
#include "viewer/indexer.h"
#include "viewer/paging.h"
#include "viewer/search.h"
#include "viewer/search_state.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace orvante::bench {
namespace {

using Clock = std::chrono::steady_clock;

uint64_t FileBytes() {
    const char* env = std::getenv("ORVANTE_BENCH_BYTES");
    return env != nullptr ? std::strtoull(env, nullptr, 10) : 256ull << 20;
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class SearchFiles {
public:
    SearchFiles() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvante-search-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        try {
            // Asked for by lines, so that the word planted near the end is
            // where the summary says (about 62 bytes make a line).
            big_ = WriteTestFile((dir_ / "BIG.TXT").string(), {0, FileBytes() / 62 + 1, true, 1});
            grep_ = GrepSeconds((dir_ / "BIG.TXT").string());
        } catch (...) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
            throw;
        }
    }
    ~SearchFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string Dir() const { return dir_.string(); }
    const TestFileSummary& Big() const { return big_; }
    double Grep() const { return grep_; }

private:
    // The best of three, which also warms the page cache. The C locale is
    // grep's fastest case-insensitive path, so the ratio is not flattered.
    static double GrepSeconds(const std::string& path) {
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            const auto start = Clock::now();
            const std::string command =
                std::string("LC_ALL=C grep -ci ") + kNearEndWord + " < '" + path + "'";
            FILE* pipe = ::popen(command.c_str(), "r");
            if (pipe == nullptr) throw std::runtime_error("cannot run grep");
            unsigned long long count = 0;
            const int got = std::fscanf(pipe, "%llu", &count);
            ::pclose(pipe);
            if (got != 1 || count != 1) throw std::runtime_error("grep -ci found otherwise");
            best = std::min(best, Since(start));
        }
        return best;
    }

    std::filesystem::path dir_;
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
        const double took = Since(start);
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
