// Listing a folder as the file selection does it (CountFiles, then
// ReadFileNames into an array of that many names) on a machine that has
// never seen the folder, so that every alias is made on the way. Folders of
// 10,000, 30,000 and 100,000 names that each need an alias, beside folders
// of as many 8.3 names. What matters is the growth: the time a name should
// stay about the same from 10,000 names to 100,000, and an aliased name
// should cost about what a short one does.
//
// ORVANTE_BENCH_BYTES below its default (256 MiB) makes the folders smaller
// in proportion, to a tenth at most, so that a quick run stays quick.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "dosfile/directory_queries.h"
#include "headless/headless_host.h"
#include "platform/dos_file_system.h"

namespace orvante::bench {
namespace {

constexpr uint64_t kDefaultBytes = 256ull << 20;

enum class Names { Aliased, Short };

int Scaled(int count) {
    const double scale = std::clamp(
        static_cast<double>(BenchBytes(kDefaultBytes)) / static_cast<double>(kDefaultBytes), 0.1,
        1.0);
    return static_cast<int>(count * scale);
}

std::string NameOf(Names kind, int n) {
    char name[48];
    if (kind == Names::Aliased) {
        std::snprintf(name, sizeof name, "quarterly report %06d.text", n);
    } else {
        std::snprintf(name, sizeof name, "R%07d.TXT", n);
    }
    return name;
}

// One folder per kind and size, made once for the run.
const BenchFolder& FolderOf(Names kind, int count) {
    static std::map<std::pair<Names, int>, std::unique_ptr<BenchFolder>> folders;
    auto& slot = folders[{kind, count}];
    if (!slot) {
        slot = std::make_unique<BenchFolder>("orvante-listing-bench");
        for (int n = 1; n <= count; ++n) {
            const int fd =
                ::open(slot->File(NameOf(kind, n)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd < 0) throw std::runtime_error("cannot make the folder's files");
            ::close(fd);
        }
    }
    return *slot;
}

// Seconds a name, by kind and size, for the ratios.
std::map<std::pair<Names, int>, double>& PerName() {
    static std::map<std::pair<Names, int>, double> perName;
    return perName;
}

void Listing(benchmark::State& state, Names kind, int nominal) {
    const int count = Scaled(nominal);
    const BenchFolder& folder = FolderOf(kind, count);
    double seconds = 0;
    bool complete = true;
    for (auto _ : state) {
        HeadlessPc pc;
        pc.machine.Files().SetCurrentHostDirectory(folder.Path().string());
        const auto start = Clock::now();
        const int32_t found = CountFiles(pc.machine, "*.*");
        std::vector<std::string> names(static_cast<size_t>(std::max(found, 0)) + 1,
                                       std::string(12, ' '));
        names[0] = "*.*";
        ReadFileNames(pc.machine, names);
        const double took = SecondsSince(start);
        state.SetIterationTime(took);
        seconds += took;
        complete = complete && found == count && names.back() != std::string(12, ' ');
    }
    if (!complete) {
        state.SkipWithError("not every name was listed");
        return;
    }
    const double perName = seconds / static_cast<double>(state.iterations()) / count;
    PerName()[{kind, nominal}] = perName;
    state.counters["names"] = count;
    state.counters["us_per_name"] = perName * 1e6;
    // Against the smallest folder of the same kind: about 1 when the cost
    // grows in proportion to the folder, 10 for a quadratic one.
    if (const auto smallest = PerName().find({kind, 10'000}); smallest != PerName().end())
        state.counters["growth_per_name"] = perName / smallest->second;
    if (kind == Names::Aliased) {
        if (const auto plain = PerName().find({Names::Short, nominal}); plain != PerName().end())
            state.counters["times_short_names"] = perName / plain->second;
    }
}

// Each kind at each size; short names first, so that the aliased ones can be
// set beside them.
const bool kRegistered = [] {
    for (const auto& [kind, label] :
         {std::pair{Names::Short, "short"}, {Names::Aliased, "aliased"}}) {
        for (const int count : {10'000, 30'000, 100'000}) {
            const std::string name = "Listing/" + std::string(label) + "_" + std::to_string(count);
            benchmark::RegisterBenchmark(name.c_str(), Listing, kind, count)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace
}  // namespace orvante::bench

BENCHMARK_MAIN();
