// The viewer through the headless host on a large generated CR LF file and
// a 1 KiB one: the first page, End (everything indexed, last page shown; also
// on a UTF-8 file of the same size, its lines measured in characters, and
// with no side processors or one), End on a file forty times as large from
// its end (the last page, then the index built behind it),
// the background indexer's pace and its longest unit between two looks at
// the keyboard, the line table's bytes per line, and the one-line step the
// search reads with, for comparison. Times are set beside
// `wc -l` on the same file in the same run.
//
// ORVANTE_BENCH_BYTES sets the size of the large file (default 256 MiB; the
// figures the project quotes use 1 GiB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench_support.h"
#include "headless/headless_host.h"
#include "platform/dos_file_system.h"
#include "screen/console.h"
#include "test_file_generator.h"
#include "viewer/file_index.h"
#include "viewer/paging.h"
#include "viewer/tail_paging.h"
#include "viewer/view_file.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace orvante::bench {
namespace {

class BenchFiles {
public:
    BenchFiles() : dir_("orvante-viewer-bench") {
        big_ = WriteTestFile(dir_.File("BIG.TXT"), {BenchBytes(256ull << 20), 0, true, 1});
        bigLf_ = WriteTestFile(dir_.File("BIGLF.TXT"), {BenchBytes(256ull << 20), 0, false, 1});
        utf8_ = WriteTestFile(dir_.File("UTF8.TXT"), {BenchBytes(256ull << 20), 0, true, 1, true});
        // The big file's lines as a coloured log.
        coloured_ = WriteTestFile(dir_.File("COLOURED.TXT"), {0, big_.lines, true, 1, false, true});
        WriteTestFile(dir_.File("SMALL.TXT"), {1024, 0, true, 2});
        WriteLongLines(dir_.File("LONG.TXT"));
        wc_ = BestOfThreeSeconds("wc -l < '" + dir_.File("BIG.TXT") + "'", big_.lines);
        wcLf_ = BestOfThreeSeconds("wc -l < '" + dir_.File("BIGLF.TXT") + "'", bigLf_.lines);
        wcUtf8_ = BestOfThreeSeconds("wc -l < '" + dir_.File("UTF8.TXT") + "'", utf8_.lines);
        wcColoured_ =
            BestOfThreeSeconds("wc -l < '" + dir_.File("COLOURED.TXT") + "'", coloured_.lines);
    }
    std::string Dir() const { return dir_.Path().string(); }
    const TestFileSummary& Big() const { return big_; }
    double Wc() const { return wc_; }
    // The same for the big file's LF form and for a UTF-8 file.
    const TestFileSummary& BigLf() const { return bigLf_; }
    double WcLf() const { return wcLf_; }
    const TestFileSummary& Utf8() const { return utf8_; }
    double WcUtf8() const { return wcUtf8_; }
    const TestFileSummary& Coloured() const { return coloured_; }
    double WcColoured() const { return wcColoured_; }

private:
    // 64 lines of 300,000 bytes, each longer than a block the indexer
    // reads: the background unit must read on through them.
    static void WriteLongLines(const std::string& path) {
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) throw std::runtime_error("cannot write " + path);
        const std::string line = std::string(300'000, 'L') + "\r\n";
        for (int i = 0; i < 64; ++i)
            std::fwrite(line.data(), 1, line.size(), out);
        if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + path);
    }

    BenchFolder dir_;
    TestFileSummary big_, bigLf_, utf8_, coloured_;
    double wc_ = 0, wcLf_ = 0, wcUtf8_ = 0, wcColoured_ = 0;
};

BenchFiles& Files() {
    static BenchFiles files;
    return files;
}

// The program's window on a fresh machine, with the keys already waiting.
struct Viewing {
    explicit Viewing(std::initializer_list<Keystroke> waiting) {
        pc.machine.Files().SetCurrentHostDirectory(Files().Dir());
        for (const Keystroke k : waiting)
            pc.machine.Keyboard().Store(k);
    }
    void Run(const std::string& name) {
        std::string file = name;
        int16_t attr = 0x1E, mode = 1;
        Locate(pc.machine, 3, 2);
        ViewFile(pc.machine, file, 76, 18, attr, 1, mode);
    }
    HeadlessPc pc;
};

constexpr Keystroke kEscape{27, 1}, kEnd{0, 79};

long PeakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Open and the first page; the keyboard's Escape is read after one unit of
// background indexing.
void FirstPage(benchmark::State& state, const char* name) {
    Files();
    for (auto _ : state) {
        Viewing v({kEscape});
        v.Run(name);
        benchmark::DoNotOptimize(Viewer(v.pc.machine).NextLine);
    }
}

// The big file in CR LF, LF or UTF-8, and the CR LF one read by End itself,
// as on a host with no processor to spare, and with one side processor, as on
// a host of two.
// The big file's lines as a coloured log too.
enum class Form { CrLf, Lf, Utf8, Coloured, CrLfByItself, CrLfOneSideProcessor };

void End(benchmark::State& state, Form form) {
    const int workers = form == Form::CrLfByItself           ? 0
                        : form == Form::CrLfOneSideProcessor ? 1
                                                             : -1;
    if (workers >= 0) form = Form::CrLf;
    const auto& big = form == Form::Lf         ? Files().BigLf()
                      : form == Form::Utf8     ? Files().Utf8()
                      : form == Form::Coloured ? Files().Coloured()
                                               : Files().Big();
    const double wc = form == Form::Lf         ? Files().WcLf()
                      : form == Form::Utf8     ? Files().WcUtf8()
                      : form == Form::Coloured ? Files().WcColoured()
                                               : Files().Wc();
    const char* name = form == Form::Lf         ? "BIGLF.TXT"
                       : form == Form::Utf8     ? "UTF8.TXT"
                       : form == Form::Coloured ? "COLOURED.TXT"
                                                : "BIG.TXT";
    double best = 1e9;
    int64_t lines = 0;
    size_t tableBytes = 0;
    bool readAsWritten = true;
    for (auto _ : state) {
        Viewing v({kEnd, kEscape});
        if (workers >= 0) v.pc.machine.Processors().SetWorkers(workers);
        // End indexing every line, as on a file whose last page lies further
        // back than End looks from the end.
        SetTailSizes(v.pc.machine, int64_t{1} << 62, 0);
        const auto start = Clock::now();
        v.Run(name);
        best = std::min(best, SecondsSince(start));
        lines = Viewer(v.pc.machine).Index.IndexedCount() - 1;
        tableBytes = Viewer(v.pc.machine).Index.BytesUsed();
        // Plain ASCII is UTF-8 text too.
        readAsWritten = readAsWritten && Viewer(v.pc.machine).Text == FileText::Utf8;
    }
    if (lines != static_cast<int64_t>(big.lines) || !readAsWritten) {
        state.SkipWithError(
            "End counted another number of lines than the file has, or read it "
            "as other text");
        return;
    }
    state.SetBytesProcessed(static_cast<int64_t>(big.bytes) * state.iterations());
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["wc_l_s"] = wc;
    state.counters["best_ms"] = best * 1000.0;
    state.counters["times_wc_l"] = best / wc;
    state.counters["table_bytes_per_line"] =
        static_cast<double>(tableBytes) / static_cast<double>(lines);
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakRssKiB()) / 1024.0;
}

// End on a sparse file forty times the size asked for (10 GiB by default),
// which costs no disk: one line of zeros as long as the file. The peak
// memory is the process's: run this case alone for its own.
void EndSparse(benchmark::State& state) {
    const BenchFolder dir("orvante-sparse-bench");
    const uint64_t bytes = 40 * BenchBytes(256ull << 20);
    std::ofstream(dir.File("SPARSE.TXT"), std::ios::binary).close();
    std::filesystem::resize_file(std::filesystem::path(dir.File("SPARSE.TXT")), bytes);
    const double wc = BestOfThreeSeconds("wc -l < '" + dir.File("SPARSE.TXT") + "'", 0);
    double best = 1e9;
    size_t tableBytes = 0;
    for (auto _ : state) {
        HeadlessPc pc;
        pc.machine.Files().SetCurrentHostDirectory(dir.Path().string());
        for (const Keystroke k : {kEnd, kEscape})
            pc.machine.Keyboard().Store(k);
        std::string file = "SPARSE.TXT";
        int16_t attr = 0x1E, mode = 1;
        Locate(pc.machine, 3, 2);
        const auto start = Clock::now();
        ViewFile(pc.machine, file, 76, 18, attr, 1, mode);
        best = std::min(best, SecondsSince(start));
        if (Viewer(pc.machine).Index.IndexComplete() == 0) {
            state.SkipWithError("End did not index the file");
            return;
        }
        tableBytes = Viewer(pc.machine).Index.BytesUsed();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["GiB"] = static_cast<double>(bytes) / (1ull << 30);
    state.counters["wc_l_s"] = wc;
    state.counters["best_ms"] = best * 1000.0;
    state.counters["times_wc_l"] = best / wc;
    state.counters["table_bytes"] = static_cast<double>(tableBytes);
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakRssKiB()) / 1024.0;
}

// The viewer's state on a file (the big one by default) after the first
// page, as the key loop finds it.
bool OpenBig(HeadlessPc& pc, benchmark::State& state, const char* file = "BIG.TXT");

// End on a generated CR LF file forty times the size asked for (10 GiB by
// default) not yet indexed: the key's answer (the last page found from the
// end, drawn), then the index built behind it as the key loop builds it
// while no key waits, to the end of the file, beside wc -l and End indexing
// every line first. WORKERS side processors (-1: as many as the host lends).
void EndFromTail(benchmark::State& state, int workers) {
    const BenchFolder dir("orvante-tail-bench");
    const std::string path = dir.File("HUGE.TXT");
    const TestFileSummary huge = WriteTestFile(path, {40 * BenchBytes(256ull << 20), 0, true, 7});
    const double wc = BestOfThreeSeconds("wc -l < '" + path + "'", huge.lines);
    double bestPage = 1e9, bestIndex = 1e9;
    bool right = true;
    for (auto _ : state) {
        HeadlessPc pc;
        if (workers >= 0) pc.machine.Processors().SetWorkers(workers);
        pc.machine.Files().SetCurrentHostDirectory(dir.Path().string());
        ViewerState& v = Viewer(pc.machine);
        std::string name = "HUGE.TXT";
        int16_t attr = 0x1E;
        Locate(pc.machine, 3, 2);
        SetUpWindow(pc.machine, v, name, 76, 18, attr, 1);
        DrawFrame(pc.machine, v, attr);
        if (!OpenAndReadFirstPage(pc.machine, v, name)) {
            state.SkipWithError("cannot open the file");
            return;
        }
        const auto key = Clock::now();
        GoEnd(pc.machine, v);
        RedrawText(pc.machine, v, attr);
        bestPage = std::min(bestPage, SecondsSince(key));
        right = right && v.Tail.Shown();
        while (v.Index.IndexComplete() == 0) {
            v.Index.IndexWhileNoKey(pc.machine, v);
            v.Index.Advance(pc.machine, v, IndexUnit::Idle);
        }
        right = right && TakeLineNumbers(pc.machine, v);
        bestIndex = std::min(bestIndex, SecondsSince(key));
        right = right && v.NextLine - 1 == static_cast<int64_t>(huge.lines) &&
                v.Index.IndexedCount() - 1 == static_cast<int64_t>(huge.lines);
        CloseWindow(pc.machine, v);
    }
    // End indexing every line first, on the same file, for comparison.
    double bestWhole = 1e9;
    for (int pass = 0; pass < 3; ++pass) {
        HeadlessPc pc;
        if (workers >= 0) pc.machine.Processors().SetWorkers(workers);
        pc.machine.Files().SetCurrentHostDirectory(dir.Path().string());
        SetTailSizes(pc.machine, int64_t{1} << 62, 0);
        ViewerState& v = Viewer(pc.machine);
        std::string name = "HUGE.TXT";
        int16_t attr = 0x1E;
        Locate(pc.machine, 3, 2);
        SetUpWindow(pc.machine, v, name, 76, 18, attr, 1);
        DrawFrame(pc.machine, v, attr);
        if (!OpenAndReadFirstPage(pc.machine, v, name)) break;
        const auto key = Clock::now();
        GoEnd(pc.machine, v);
        RedrawText(pc.machine, v, attr);
        bestWhole = std::min(bestWhole, SecondsSince(key));
        right = right && v.NextLine - 1 == static_cast<int64_t>(huge.lines);
        CloseWindow(pc.machine, v);
    }
    if (!right) {
        state.SkipWithError("End from the end showed another page or indexed another count");
        return;
    }
    state.SetBytesProcessed(static_cast<int64_t>(huge.bytes) * state.iterations());
    state.counters["GiB"] = static_cast<double>(huge.bytes) / (1ull << 30);
    state.counters["wc_l_s"] = wc;
    state.counters["last_page_ms"] = bestPage * 1000.0;
    state.counters["index_complete_ms"] = bestIndex * 1000.0;
    state.counters["index_times_wc_l"] = bestIndex / wc;
    state.counters["end_indexing_first_ms"] = bestWhole * 1000.0;
}

bool OpenBig(HeadlessPc& pc, benchmark::State& state, const char* file) {
    pc.machine.Files().SetCurrentHostDirectory(Files().Dir());
    ViewerState& v = Viewer(pc.machine);
    std::string name = file;
    Locate(pc.machine, 3, 2);
    SetUpWindow(pc.machine, v, name, 76, 18, 0x1E, 1);
    DrawFrame(pc.machine, v, 0x1E);
    if (OpenAndReadFirstPage(pc.machine, v, name)) return true;
    state.SkipWithError("cannot open the file");
    return false;
}

// The background indexer alone, unit after unit as the key loop runs it,
// and the longest unit: the longest a key can wait.
void IdleIndexer(benchmark::State& state, const char* file) {
    const bool big = std::string(file) == "BIG.TXT";
    const auto bytes = std::filesystem::file_size(std::filesystem::path(Files().Dir()) / file);
    double best = 1e9, longestUnit = 0;
    for (auto _ : state) {
        HeadlessPc pc;
        if (!OpenBig(pc, state, file)) return;
        ViewerState& v = Viewer(pc.machine);
        const auto start = Clock::now();
        while (v.Index.IndexComplete() == 0) {
            const auto unit = Clock::now();
            v.Index.Advance(pc.machine, v, IndexUnit::Idle);
            longestUnit = std::max(longestUnit, SecondsSince(unit));
        }
        best = std::min(best, SecondsSince(start));
        CloseWindow(pc.machine, v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["best_ms"] = best * 1000.0;
    // wc -l was timed on the big file only.
    if (big) state.counters["speed_of_wc_l"] = Files().Wc() / best;
    state.counters["longest_unit_ms"] = longestUnit * 1000.0;
}

// The search's way through the file, one line read and prepared at a time:
// what the block indexer is set beside. It must find the same lines and the
// same longest line as the block indexer.
void LineByLine(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        int64_t lines[2] = {0, 0};
        int32_t longest[2] = {0, 0};
        for (int way = 0; way < 2; ++way) {
            HeadlessPc pc;
            if (!OpenBig(pc, state)) return;
            ViewerState& v = Viewer(pc.machine);
            const auto start = Clock::now();
            while (v.Index.IndexComplete() == 0) {
                if (way == 0) {
                    v.Index.IndexNextLine(pc.machine, v);
                } else {
                    v.Index.Advance(pc.machine, v, IndexUnit::Idle);
                }
            }
            if (way == 0) seconds += SecondsSince(start);
            lines[way] = v.Index.IndexedCount();
            longest[way] = v.Index.LongestLine();
            CloseWindow(pc.machine, v);
        }
        if (lines[0] != lines[1] || longest[0] != longest[1]) {
            state.SkipWithError("the two ways indexed the file differently");
            return;
        }
    }
    const double perPass = seconds / static_cast<double>(state.iterations());
    state.counters["times_wc_l"] = perPass / Files().Wc();
}

BENCHMARK_CAPTURE(FirstPage, small_1KiB, "SMALL.TXT")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(FirstPage, big, "BIG.TXT")->Unit(benchmark::kMicrosecond)->UseRealTime();
// The best of three passes is set beside the best of three runs of wc -l:
// on a shared machine a single pass of either can take twice as long.
BENCHMARK_CAPTURE(End, big, Form::CrLf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(End, lf, Form::Lf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(End, utf8, Form::Utf8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(End, coloured, Form::Coloured)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(End, big_by_itself, Form::CrLfByItself)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(End, big_one_side_processor, Form::CrLfOneSideProcessor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(EndSparse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(EndFromTail, huge, -1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(EndFromTail, huge_one_side_processor, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(IdleIndexer, big, "BIG.TXT")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(IdleIndexer, long_lines, "LONG.TXT")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(LineByLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace orvante::bench

BENCHMARK_MAIN();
