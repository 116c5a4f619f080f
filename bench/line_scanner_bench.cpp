// The line scanner alone, on generated CR LF text in memory (and on UTF-8
// text of the same kind, its lines measured in characters, and on the same
// lines as a coloured log, measured in what they show): blocks of 256
// KiB copied into the indexer's buffer and scanned, every line recorded in a
// line table, as End does it without the file reads. Set beside the copy
// alone and a count of the LFs (what `wc -l` does after its reads), so that
// the figures say what the scan adds to the copy the kernel makes anyway.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "bench_support.h"
#include "dosfile/block_reader.h"
#include "test_file_generator.h"
#include "viewer/line_index.h"
#include "viewer/line_scanner.h"

namespace orvante::bench {
namespace {

// ORVANTE_BENCH_BYTES sets the size of the text (default 64 MiB).
// The coloured text is the plain text's lines with colour sequences.
enum class Kind { Plain, Utf8, Coloured };

const std::string& Text(Kind kind = Kind::Plain) {
    const auto make = [](bool utf8, bool coloured) {
        return MakeTestText(
            {std::max<uint64_t>(BenchBytes(64ull << 20), kBlockBytes), 0, true, 1, utf8, coloured});
    };
    if (kind == Kind::Utf8) {
        static const std::string utf8 = make(true, false);
        return utf8;
    }
    if (kind == Kind::Coloured) {
        static const std::string coloured = make(false, true);
        return coloured;
    }
    static const std::string text = make(false, false);
    return text;
}

FileText TextOf(Kind kind) {
    return kind == Kind::Utf8 ? FileText::Utf8 : FileText::Bytes;
}

// Each block of the text, copied to buf, then handed to work.
template <class Work>
void ByBlocks(Kind kind, std::vector<uint8_t>& buf, Work&& work) {
    const std::string& text = Text(kind);
    for (size_t at = 0; at < text.size(); at += kBlockBytes) {
        const size_t length = std::min(kBlockBytes, text.size() - at);
        std::memcpy(buf.data(), text.data() + at, length);
        work(std::span<const uint8_t>(buf.data(), length), static_cast<int64_t>(at));
    }
}

void Scan(benchmark::State& state, bool avx2, Kind kind) {
    Text(kind);  // made before the clock runs
    const FileText fileText = TextOf(kind);
    const Avx2Choice choice(avx2);
    std::vector<uint8_t> buf(kBlockBytes);
    int64_t lines = 0;
    int32_t longest = 0;
    for (auto _ : state) {
        LineIndex index;
        index.Record(1, 1);
        LineScanner scanner(0, fileText);
        longest = 0;
        ByBlocks(kind, buf, [&](std::span<const uint8_t> bytes, int64_t base) {
            // Blocks follow one another: the unfinished line stays behind
            // in the scanner, as it does for a line longer than a block.
            scanner.Scan(bytes, base, longest, [&](const ScannedLines& found) {
                index.RecordRun(index.Count() + 1, found.base + 1, found.next);
                return true;
            });
        });
        lines = index.Count();
        benchmark::DoNotOptimize(longest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(Text(kind).size()) * state.iterations());
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["longest"] = longest;
}

void CopyOnly(benchmark::State& state) {
    Text();
    std::vector<uint8_t> buf(kBlockBytes);
    for (auto _ : state) {
        ByBlocks(Kind::Plain, buf, [&](std::span<const uint8_t> bytes, int64_t) {
            benchmark::DoNotOptimize(bytes.data());
            benchmark::ClobberMemory();
        });
    }
    state.SetBytesProcessed(static_cast<int64_t>(Text().size()) * state.iterations());
}

void CountLineFeeds(benchmark::State& state) {
    Text();
    std::vector<uint8_t> buf(kBlockBytes);
    int64_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        ByBlocks(Kind::Plain, buf, [&](std::span<const uint8_t> bytes, int64_t) {
            const uint8_t* at = bytes.data();
            const uint8_t* const end = at + bytes.size();
            while ((at = static_cast<const uint8_t*>(std::memchr(at, '\n', end - at))) != nullptr) {
                ++lines;
                if (++at == end) break;
            }
        });
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(Text().size()) * state.iterations());
    state.counters["lines"] = static_cast<double>(lines);
}

BENCHMARK_CAPTURE(Scan, avx2, true, Kind::Plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Scan, sse2, false, Kind::Plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Scan, utf8_avx2, true, Kind::Utf8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Scan, coloured_avx2, true, Kind::Coloured)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(CountLineFeeds)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvante::bench

BENCHMARK_MAIN();
