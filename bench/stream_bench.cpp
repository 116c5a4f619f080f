// Streams through the headless host: a text read from a pipe into its spool
// (a thread writing the file into the pipe as cat would) and then End on it,
// beside `cat FILE | wc -l`; a compressed file decoded into its spool and
// End on it, beside the format's own decoder piped into `wc -l`; and the
// peak memory once a stream is stored and End has read it.
//
// ORVANTE_BENCH_BYTES sets the size of the text (default 256 MiB; the
// figures the project quotes use 1 GiB). The compressed forms are made with
// gzip, zstd and xz, each skipped when its tool is not installed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "headless/headless_host.h"
#include "platform/dos_file_system.h"
#include "platform/spool.h"
#include "screen/console.h"
#include "test_file_generator.h"
#include "viewer/view_file.h"
#include "viewer/viewer_state.h"

namespace orvante::bench {
namespace {

constexpr Keystroke kEscape{27, 1}, kEnd{0, 79};

struct Compressed {
    const char* name;
    const char* compress;  // the tool that makes it, from the text on stdin
    const char* decode;    // the tool that reads it back to stdout
};
constexpr Compressed kGzip{"BIG.GZ", "gzip -1", "zcat"};
constexpr Compressed kZstd{"BIG.ZST", "zstd -q -T0 -3", "zstd -dc"};
constexpr Compressed kXz{"BIG.XZ", "xz -T0 -1", "xz -dc"};

bool Installed(const std::string& tool) {
    return std::system(("command -v " + tool.substr(0, tool.find(' ')) + " >/dev/null").c_str()) ==
           0;
}

class StreamFiles {
public:
    StreamFiles() : dir_("orvante-stream-bench") {
        big_ = WriteTestFile(dir_.File("BIG.TXT"), {BenchBytes(256ull << 20), 0, true, 1});
        cat_ = BestOfThreeSeconds("cat '" + dir_.File("BIG.TXT") + "' | wc -l", big_.lines);
    }
    std::string Dir() const { return dir_.Path().string(); }
    std::string File(const std::string& name) const { return dir_.File(name); }
    const TestFileSummary& Big() const { return big_; }
    double Cat() const { return cat_; }
    // The compressed form and its decoder's time, made on first use; false
    // when a tool is missing.
    bool Make(const Compressed& form, double& decodeSeconds) {
        if (!Installed(form.compress) || !Installed(form.decode)) return false;
        const std::string out = File(form.name);
        if (::access(out.c_str(), F_OK) != 0) {
            const std::string make =
                std::string(form.compress) + " < '" + File("BIG.TXT") + "' > '" + out + "'";
            if (std::system(make.c_str()) != 0) return false;
        }
        decodeSeconds =
            BestOfThreeSeconds(std::string(form.decode) + " '" + out + "' | wc -l", big_.lines);
        return true;
    }

private:
    BenchFolder dir_;
    TestFileSummary big_;
    double cat_ = 0;
};

StreamFiles& Files() {
    static StreamFiles files;
    return files;
}

long PeakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A file written into a pipe in pieces of 128 KiB, as cat writes: the read
// end, and the thread that writes (joined by the caller).
int PipeOf(const std::string& path, std::thread& writer) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    writer = std::thread([path, fd = fds[1]] {
        const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<char> piece(128 * 1024);
        for (ssize_t n; (n = ::read(in, piece.data(), piece.size())) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const ssize_t w = ::write(fd, piece.data() + at, static_cast<size_t>(n - at));
                if (w <= 0) break;
                at += w;
            }
        }
        ::close(in);
        ::close(fd);
    });
    return fds[0];
}

// End on text that is still arriving: End, then End again while the spool
// grows, until it is whole and the last End has reached its end.
struct EndRun {
    double seconds = 0;
    int64_t lines = 0;
};
EndRun EndOnStream(int64_t expectedLines, const std::function<void(HeadlessPc&)>& attach,
                   const std::string& name) {
    HeadlessPc pc;
    attach(pc);
    const auto start = Clock::now();
    std::string file = name;
    int16_t attr = 0x1E, mode = 1;
    Locate(pc.machine, 3, 2);
    // The viewer on what has arrived, End, and out; the window is resumed
    // and End pressed again until End sees the whole text.
    for (int pass = 0;; ++pass) {
        pc.machine.Keyboard().Store(kEnd);
        pc.machine.Keyboard().Store(kEscape);
        ViewFile(pc.machine, file, 76, 18, attr, 1, mode);
        const int64_t lines = Viewer(pc.machine).Index.IndexedCount() - 1;
        if (lines >= expectedLines || pass > 100000) return {SecondsSince(start), lines};
        mode = 3;  // resumed where it was
    }
}

void EndThroughPipe(benchmark::State& state) {
    const auto& big = Files().Big();
    double best = 1e9;
    int64_t lines = 0;
    for (auto _ : state) {
        std::thread writer;
        const EndRun run = EndOnStream(
            static_cast<int64_t>(big.lines),
            [&](HeadlessPc& pc) {
                auto spool = std::make_shared<Spool>(PipeOf(Files().File("BIG.TXT"), writer),
                                                     Spool::Options{});
                pc.machine.Files().AttachFile("<STDIN>", OwnedFd(::dup(spool->Descriptor())),
                                              spool);
            },
            "<STDIN>");
        writer.join();
        best = std::min(best, run.seconds);
        lines = run.lines;
    }
    if (lines != static_cast<int64_t>(big.lines)) {
        state.SkipWithError("End through the pipe counted another number of lines");
        return;
    }
    state.SetBytesProcessed(static_cast<int64_t>(big.bytes) * state.iterations());
    state.counters["best_ms"] = best * 1000.0;
    state.counters["cat_wc_l_s"] = Files().Cat();
    state.counters["times_cat_wc_l"] = best / Files().Cat();
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakRssKiB()) / 1024.0;
}

void EndOnCompressed(benchmark::State& state, const Compressed& form) {
    double decode = 0;
    if (!Files().Make(form, decode)) {
        state.SkipWithError("the format's tools are not installed");
        return;
    }
    const auto& big = Files().Big();
    double best = 1e9;
    int64_t lines = 0;
    for (auto _ : state) {
        const EndRun run = EndOnStream(
            static_cast<int64_t>(big.lines),
            [&](HeadlessPc& pc) { pc.machine.Files().SetCurrentHostDirectory(Files().Dir()); },
            form.name);
        best = std::min(best, run.seconds);
        lines = run.lines;
    }
    if (lines != static_cast<int64_t>(big.lines)) {
        state.SkipWithError("End on the decoded text counted another number of lines");
        return;
    }
    state.SetBytesProcessed(static_cast<int64_t>(big.bytes) * state.iterations());
    state.counters["best_ms"] = best * 1000.0;
    state.counters["decoder_wc_l_s"] = decode;
    state.counters["times_decoder_wc_l"] = best / decode;
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakRssKiB()) / 1024.0;
}

BENCHMARK(EndThroughPipe)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(EndOnCompressed, gzip, kGzip)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(EndOnCompressed, zstd, kZstd)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(EndOnCompressed, xz, kXz)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
}  // namespace orvante::bench

BENCHMARK_MAIN();
