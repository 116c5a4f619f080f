// The viewer's search through the headless host, for a word that occurs
// only about 100 lines before the end of a large generated CR LF file (and
// its LF form): once
// in a file not yet indexed (the search indexes it on its way) and once in a
// file already indexed; and the same in a UTF-8 file of the same size for a
// word with an accented letter, typed in the PC's code page. Times are set
// beside `grep -ci` and ripgrep's `rg -c -i` (when rg is installed) for the
// same word on the same file in the same run: the best of three passes
// beside grep's and rg's best of three, as End's figure is taken. Under
// taskset the viewer and the tools run on the same processors. (The first
// pass in a process can pay for memory the machine hands out for the first
// time: on a virtual machine, the first touch of the line table's huge pages
// cost about 80 ms more for 1 GiB.)
//
// ORVANTE_BENCH_BYTES sets the size of the file (default 256 MiB; the
// figures the project quotes use 1 GiB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bench_support.h"
#include "bench_window.h"
#include "headless/headless_host.h"
#include "platform/dos_file_system.h"
#include "screen/console.h"
#include "test_file_generator.h"
#include "viewer/file_index.h"
#include "viewer/paging.h"
#include "viewer/search.h"
#include "viewer/search_state.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace orvante::bench {
namespace {

// The files searched: the generated text in CR LF, in LF, in UTF-8, and
// the CR LF text as a coloured log (the same lines with colour sequences).
enum class Form { CrLf = 0, Lf = 1, Utf8 = 2, Coloured = 3 };

class SearchFiles {
public:
    SearchFiles() : dir_("orvante-search-bench") {
        // Asked for by lines, so that the word planted near the end is
        // where the summary says (about 62 bytes make a line).
        const uint64_t lines = BenchBytes(256ull << 20) / 62 + 1;
        big_[0] = WriteTestFile(dir_.File(kFiles[0]), {0, lines, true, 1});
        big_[1] = WriteTestFile(dir_.File(kFiles[1]), {0, lines, false, 1});
        big_[2] = WriteTestFile(dir_.File(kFiles[2]), {0, lines, true, 1, true});
        big_[3] = WriteTestFile(dir_.File(kFiles[3]), {0, lines, true, 1, false, true});
        // The C locale is grep's fastest case-insensitive path, so the
        // ratio is not flattered.
        for (int k = 0; k < 4; ++k) {
            const std::string word = k != 2 ? kNearEndWord : kNearEndUtf8Word;
            grep_[k] = BestOfThreeSeconds(
                "LC_ALL=C grep -ci '" + word + "' < '" + dir_.File(kFiles[k]) + "'", 1);
            if (HaveRipgrep())
                rg_[k] =
                    BestOfThreeSeconds("rg -c -i '" + word + "' '" + dir_.File(kFiles[k]) + "'", 1);
        }
    }
    // Whether rg is there to set the search beside; said once when it is not.
    static bool HaveRipgrep() {
        static const bool have = [] {
            const bool found = std::system("command -v rg >/dev/null 2>&1") == 0;
            if (!found)
                std::fprintf(stderr,
                             "rg (ripgrep) is not installed: the search is set beside grep only\n");
            return found;
        }();
        return have;
    }
    // rg's best of three, 0 when it is not installed.
    double Ripgrep(Form form) const { return rg_[static_cast<int>(form)]; }
    std::string Dir() const { return dir_.Path().string(); }
    const TestFileSummary& Big(Form form) const { return big_[static_cast<int>(form)]; }
    double Grep(Form form) const { return grep_[static_cast<int>(form)]; }

    static constexpr const char* kFiles[4] = {"BIG.TXT", "BIGLF.TXT", "UTF8.TXT", "COLOURED.TXT"};

private:
    BenchFolder dir_;
    TestFileSummary big_[4];
    double grep_[4] = {0, 0, 0, 0};
    double rg_[4] = {0, 0, 0, 0};
};

SearchFiles& Files() {
    static SearchFiles files;
    return files;
}

// The program's window on a big file of the given form, its first page read.
struct Window : BenchWindow {
    explicit Window(Form form)
        : BenchWindow(Files().Dir(), SearchFiles::kFiles[static_cast<int>(form)]) {}
};

void Search(benchmark::State& state, bool indexedFirst, Form form) {
    const bool utf8 = form == Form::Utf8;
    const auto& big = Files().Big(form);
    // The UTF-8 word as the terminal host types it: its é in the code page.
    const std::string typed = utf8 ? "Trailingn\x82"
                                     "edle"
                                   : kNearEndWord;
    double best = 1e9;
    uint64_t bytesRead = 0;
    bool foundWhereItIs = true;
    for (auto _ : state) {
        Window w(form);
        if (!w.opened || w.v.Text != FileText::Utf8) {  // plain ASCII is UTF-8 text too
            state.SkipWithError("cannot open the file, or it is not read as UTF-8 text");
            return;
        }
        if (indexedFirst) w.v.Index.IndexToEnd(w.pc.machine, w.v);
        const uint64_t readBefore = BytesReadSoFar();
        const auto start = Clock::now();
        const bool found = SearchFor(w.pc.machine, w.v, w.attr, typed);
        const double took = SecondsSince(start);
        bytesRead += BytesReadSoFar() - readBefore;
        best = std::min(best, took);
        state.SetIterationTime(took);
        foundWhereItIs =
            foundWhereItIs && found &&
            SearchStateOf(w.pc.machine).SearchLine == static_cast<int64_t>(big.nearEndLine) + 1;
    }
    if (!foundWhereItIs) {
        state.SkipWithError("the search did not find the word on its line");
        return;
    }
    state.SetBytesProcessed(static_cast<int64_t>(big.bytes) * state.iterations());
    state.counters["lines"] = static_cast<double>(big.lines);
    state.counters["grep_ci_s"] = Files().Grep(form);
    state.counters["best_ms"] = best * 1000.0;
    state.counters["times_grep_ci"] = best / Files().Grep(form);
    if (Files().Ripgrep(form) > 0) {
        state.counters["rg_ci_s"] = Files().Ripgrep(form);
        state.counters["times_rg_ci"] = best / Files().Ripgrep(form);
    }
    // A search through a file not yet indexed reads it once, indexing it on
    // its way: about 1.
    state.counters["read_per_file_size"] = static_cast<double>(bytesRead) /
                                           static_cast<double>(state.iterations()) /
                                           static_cast<double>(big.bytes);
}

// Only the search is timed: not the window's set-up, nor the indexing that
// the second case does first. Each pass opens the file anew.
BENCHMARK_CAPTURE(Search, not_yet_indexed, false, Form::CrLf)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Search, indexed, true, Form::CrLf)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Search, lf_not_yet_indexed, false, Form::Lf)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Search, lf_indexed, true, Form::Lf)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Search, utf8_not_yet_indexed, false, Form::Utf8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Search, utf8_indexed, true, Form::Utf8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Search, coloured_not_yet_indexed, false, Form::Coloured)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Search, coloured_indexed, true, Form::Coloured)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
}  // namespace orvante::bench

BENCHMARK_MAIN();
