// The pattern search (/ and ?) through the headless host on a large
// generated CR LF file, beside `LC_ALL=C grep -E -ci` with the same pattern
// on the same file in the same run (the best of three passes beside grep's
// best of three):
// - a pattern with a plain text every match holds (the search sieve passes
//   over the lines that cannot hold it), for the word planted about 100
//   lines before the end, in a file not yet indexed and in one indexed;
// - the same word as a plain pattern beside F3 searching for it, both in a
//   file not yet indexed;
// - a pattern with no such text (an alternative at its top), which every
//   line is matched against, indexed;
// - backward against forward, indexed: ? from the last page back to the
//   word planted in the middle of the file, and / from line 1 forward to
//   it: each goes through half the file (1 GiB each way on a 2 GiB file).
//
// ORVANTE_BENCH_BYTES sets the size of the file (default 256 MiB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench_support.h"
#include "bench_window.h"
#include "headless/headless_host.h"
#include "platform/dos_file_system.h"
#include "screen/console.h"
#include "test_file_generator.h"
#include "viewer/file_index.h"
#include "viewer/paging.h"
#include "viewer/pattern_search.h"
#include "viewer/search.h"
#include "viewer/search_state.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace orvante::bench {
namespace {

constexpr const char* kFile = "BIG.TXT";
// Small letters only: without regard to case, as grep -i matches.
constexpr const char* kWithText = "trailing[a-z]eedle";
constexpr const char* kPlain = "trailingneedle";
constexpr const char* kNoText = "trailingneedle|zqxzqx";
constexpr const char* kMiddle = "halfway[a-z]eacon";

class BigFile {
public:
    BigFile() : dir_("orvante-pattern-bench") {
        const uint64_t lines = BenchBytes(256ull << 20) / 62 + 1;
        summary_ = WriteTestFile(dir_.File(kFile), {0, lines, true, 1});
    }
    std::string Dir() const { return dir_.Path().string(); }
    const TestFileSummary& Summary() const { return summary_; }
    // grep -E -ci's best of three for the pattern (it counts one line).
    double Grep(const std::string& pattern) const {
        return BestOfThreeSeconds(
            "LC_ALL=C grep -E -ci '" + pattern + "' < '" + dir_.File(kFile) + "'", 1);
    }

private:
    BenchFolder dir_;
    TestFileSummary summary_;
};

BigFile& File() {
    static BigFile file;
    return file;
}

struct Window : BenchWindow {
    Window() : BenchWindow(File().Dir(), kFile) {}
};

enum class Start { Top, TopIndexed, LastPage };

// One pass: the window opened anew (and indexed, or at its last page, as
// asked), then the search alone timed. False when it did not find the
// planted word on its line.
bool OnePass(const std::string& pattern, SearchDirection direction, Start start, uint64_t wantLine,
             double& took) {
    Window w;
    if (!w.opened) return false;
    if (start != Start::Top) w.v.Index.IndexToEnd(w.pc.machine, w.v);
    if (start == Start::LastPage) GoEnd(w.pc.machine, w.v);
    const auto began = Clock::now();
    const PatternOutcome outcome = SearchPattern(w.pc.machine, w.v, w.attr, pattern, direction);
    took = SecondsSince(began);
    return outcome == PatternOutcome::Found &&
           PatternSearchStateOf(w.pc.machine).MatchLine == static_cast<int64_t>(wantLine) + 1;
}

void Pattern(benchmark::State& state, const char* pattern, Start start) {
    const uint64_t line = File().Summary().nearEndLine;
    const double grep = File().Grep(pattern);
    double best = 1e9;
    for (auto _ : state) {
        double took = 0;
        if (!OnePass(pattern, SearchDirection::Forward, start, line, took)) {
            state.SkipWithError("the search did not find the word on its line");
            return;
        }
        best = std::min(best, took);
        state.SetIterationTime(took);
    }
    state.SetBytesProcessed(static_cast<int64_t>(File().Summary().bytes) * state.iterations());
    state.counters["best_ms"] = best * 1000.0;
    state.counters["grep_E_ci_s"] = grep;
    state.counters["times_grep_E_ci"] = best / grep;
}

// The plain pattern beside F3 for the same word, each the best of the
// passes, both in a file not yet indexed.
void PlainBesideF3(benchmark::State& state) {
    const uint64_t line = File().Summary().nearEndLine;
    double best = 1e9, bestF3 = 1e9;
    for (auto _ : state) {
        double took = 0;
        if (!OnePass(kPlain, SearchDirection::Forward, Start::Top, line, took)) {
            state.SkipWithError("the search did not find the word on its line");
            return;
        }
        state.SetIterationTime(took);
        best = std::min(best, took);
        Window w;
        const auto began = Clock::now();
        const bool found = SearchFor(w.pc.machine, w.v, w.attr, kNearEndWord);
        bestF3 = std::min(bestF3, SecondsSince(began));
        if (!found || SearchStateOf(w.pc.machine).SearchLine != static_cast<int64_t>(line) + 1) {
            state.SkipWithError("F3 did not find the word on its line");
            return;
        }
    }
    state.counters["best_ms"] = best * 1000.0;
    state.counters["f3_ms"] = bestF3 * 1000.0;
    state.counters["times_f3"] = best / bestF3;
}

// ? from the last page to the middle word beside / from line 1 to it.
void BackwardBesideForward(benchmark::State& state) {
    const uint64_t line = File().Summary().middleLine;
    double best = 1e9, bestForward = 1e9;
    for (auto _ : state) {
        double back = 0, forth = 0;
        if (!OnePass(kMiddle, SearchDirection::Backward, Start::LastPage, line, back) ||
            !OnePass(kMiddle, SearchDirection::Forward, Start::TopIndexed, line, forth)) {
            state.SkipWithError("a search did not find the word on its line");
            return;
        }
        state.SetIterationTime(back);
        best = std::min(best, back);
        bestForward = std::min(bestForward, forth);
    }
    state.counters["backward_ms"] = best * 1000.0;
    state.counters["forward_ms"] = bestForward * 1000.0;
    state.counters["times_forward"] = best / bestForward;
}

BENCHMARK_CAPTURE(Pattern, with_text_not_yet_indexed, kWithText, Start::Top)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Pattern, with_text_indexed, kWithText, Start::TopIndexed)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(Pattern, no_text_indexed, kNoText, Start::TopIndexed)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(PlainBesideF3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BackwardBesideForward)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace orvante::bench

BENCHMARK_MAIN();
