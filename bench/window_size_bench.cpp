// The viewer in windows of the sizes a terminal gives a start on a file:
// 76 x 18 (the 80 x 25 screen), 116 x 33 (120 x 40) and 196 x 53 (200 x
// 60), through the headless host. For each, the first page of a large file
// (ORVANTE_BENCH_BYTES, 256 MiB by default) and a key's whole answer: the
// movement, the text rows and thumbs drawn, and the frame the terminal host
// captures and renders for the terminal; each the median of many, with the
// ratio of each size's time to 76 x 18's, where the time goes and the bytes
// a key sends the terminal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "headless/headless_host.h"
#include "platform/dos_file_system.h"
#include "screen/console.h"
#include "terminal/screen_image.h"
#include "terminal/screen_writer.h"
#include "test_file_generator.h"
#include "viewer/paging.h"
#include "viewer/scroll_bars.h"
#include "viewer/viewer_state.h"
#include "viewer/window_frame.h"

namespace orvante::bench {
namespace {

struct Size {
    int columns, rows;
    std::string Name() const {
        return std::to_string(columns - 4) + "x" + std::to_string(rows - 7);
    }
};
constexpr Size kSizes[] = {{80, 25}, {120, 40}, {200, 60}};

const std::string& BigFile(const BenchFolder& dir) {
    static const std::string name = [&] {
        WriteTestFile(dir.File("BIG.TXT"), {BenchBytes(256ull << 20), 0, true, 1});
        return std::string("BIG.TXT");
    }();
    return name;
}

BenchFolder& Folder() {
    static BenchFolder dir("orvante-window-size-bench");
    return dir;
}

double Milliseconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return SecondsSince(start) * 1000.0;
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The viewer's window filling a screen of the size, as a start on a file
// sets it up; and the terminal's side, a writer of the terminal's size.
struct Window {
    explicit Window(Size size) : writer(ColorDepth::Ansi16, size.rows, size.columns) {
        Machine& m = pc.machine;
        m.Files().SetCurrentHostDirectory(Folder().Path().string());
        SetScreenSize(m, static_cast<int16_t>(size.columns), static_cast<int16_t>(size.rows));
        std::string name = BigFile(Folder());
        Locate(m, 3, 2);
        SetUpWindow(m, v, name, static_cast<int16_t>(size.columns - 4),
                    static_cast<int16_t>(size.rows - 7), 0x1E, 1);
        DrawFrame(m, v, 0x1E);
        firstPageMs = Milliseconds([&] { opened = OpenAndReadFirstPage(m, v, name); });
        Answer([] {});
    }
    ~Window() { CloseWindow(pc.machine, v); }

    // A key's answer as the key loop and the terminal host give it.
    double Answer(const std::function<void()>& key) {
        const auto t0 = Clock::now();
        key();
        UpdateScrollThumbs(pc.machine, v);
        const auto t1 = Clock::now();
        int16_t attr = v.TextAttr;
        RedrawText(pc.machine, v, attr);
        const auto t2 = Clock::now();
        const ScreenImage image = CaptureScreen(pc.machine);
        const auto t3 = Clock::now();
        const std::string bytes = writer.Render(image);
        benchmark::DoNotOptimize(bytes.data());
        outBytes += bytes.size();
        const auto t4 = Clock::now();
        parts[0] += std::chrono::duration<double, std::milli>(t1 - t0).count();
        parts[1] += std::chrono::duration<double, std::milli>(t2 - t1).count();
        parts[2] += std::chrono::duration<double, std::milli>(t3 - t2).count();
        parts[3] += std::chrono::duration<double, std::milli>(t4 - t3).count();
        return std::chrono::duration<double, std::milli>(t4 - t0).count();
    }
    // The answers' time in the movement (with the thumbs), the text rows
    // drawn, the capture and the render; and the bytes rendered.
    double parts[4] = {};
    size_t outBytes = 0;

    HeadlessPc pc;
    ViewerState& v = Viewer(pc.machine);
    ScreenWriter writer;
    bool opened = false;
    double firstPageMs = 0;
};

// The first page in each size.
void FirstPage(benchmark::State& state) {
    std::vector<double> times[std::size(kSizes)];
    for (auto _ : state) {
        for (size_t k = 0; k < std::size(kSizes); ++k) {
            Window w(kSizes[k]);
            if (!w.opened) {
                state.SkipWithError("cannot open the file");
                return;
            }
            times[k].push_back(w.firstPageMs);
        }
    }
    const double base = Median(times[0]);
    for (size_t k = 0; k < std::size(kSizes); ++k) {
        const double ms = Median(times[k]);
        state.counters["first_page_ms_" + kSizes[k].Name()] = ms;
        if (k > 0) state.counters["ratio_" + kSizes[k].Name()] = ms / base;
    }
}

// Down, Up, PgDn and PgUp in the middle of the file's first megabytes, each
// the median of its rounds; the ratios are to the same key on 76 x 18.
void Keys(benchmark::State& state) {
    constexpr int kRounds = 41;
    const char* names[] = {"down", "up", "pgdn", "pgup"};
    double medians[std::size(kSizes)][4] = {};
    for (auto _ : state) {
        for (size_t k = 0; k < std::size(kSizes); ++k) {
            Window w(kSizes[k]);
            Machine& m = w.pc.machine;
            ViewerState& v = w.v;
            for (int page = 0; page < 50; ++page)
                PageDown(m, v);
            std::vector<double> times[4];
            w.parts[0] = w.parts[1] = w.parts[2] = w.parts[3] = 0;
            w.outBytes = 0;
            for (int round = 0; round < kRounds; ++round) {
                times[0].push_back(w.Answer([&] { LineDown(m, v); }));
                times[1].push_back(w.Answer([&] { LineUp(m, v); }));
                times[2].push_back(w.Answer([&] { PageDown(m, v); }));
                times[3].push_back(w.Answer([&] { PageUp(m, v); }));
            }
            for (int key = 0; key < 4; ++key)
                medians[k][key] = Median(times[key]);
            // Where the time goes, on average over the keys, and the bytes
            // a key sends the terminal.
            const double answers = 4.0 * kRounds;
            const std::string size = kSizes[k].Name();
            state.counters["move_ms_" + size] = w.parts[0] / answers;
            state.counters["draw_ms_" + size] = w.parts[1] / answers;
            state.counters["capture_ms_" + size] = w.parts[2] / answers;
            state.counters["render_ms_" + size] = w.parts[3] / answers;
            state.counters["bytes_" + size] = static_cast<double>(w.outBytes) / answers;
        }
    }
    for (size_t k = 0; k < std::size(kSizes); ++k) {
        for (int key = 0; key < 4; ++key) {
            state.counters[std::string(names[key]) + "_ms_" + kSizes[k].Name()] = medians[k][key];
            if (k > 0) {
                state.counters[std::string(names[key]) + "_ratio_" + kSizes[k].Name()] =
                    medians[k][key] / medians[0][key];
            }
        }
    }
}

BENCHMARK(FirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(Keys)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace orvante::bench

BENCHMARK_MAIN();
