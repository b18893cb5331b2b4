// The preference store on a real file: a durable write (one synced transaction) and a read.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/storage/PrefStore.h"

namespace {
namespace fs = std::filesystem;
using engine::PrefSpace;
using engine::PrefStore;

// Holds a benchmark's temporary folder for one call; declared before the store, it is destroyed
// after it, so the folder is removed last.
struct BenchFolder {
    fs::path path;
    BenchFolder() {
        std::string name = "/tmp/quorrel-bench-prefs-XXXXXX";
        // mkdtemp replaces the X's in place, so name then holds the real path.
        path = ::mkdtemp(name.data()) ? name : "/tmp";
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void DurableSetInt(benchmark::State& state) {
    BenchFolder folder;
    auto store = PrefStore::OpenInFolder(folder.path);
    // Once an error is set, the timed loop below runs no iterations.
    if (!store->IsPersistent()) state.SkipWithError("store did not open on a file");
    int i = 0;
    // The rising value makes each write differ from the one stored before it.
    for (auto _ : state) benchmark::DoNotOptimize(store->SetInt(PrefSpace::App, "Show Instruction", i++));
}
BENCHMARK(DurableSetInt)->Unit(benchmark::kMicrosecond);

void GetIntOfExistingKey(benchmark::State& state) {
    BenchFolder folder;
    auto store = PrefStore::OpenInFolder(folder.path);
    if (!store->IsPersistent()) state.SkipWithError("store did not open on a file");
    // Timing starts only at the state loop, so these 500 writes and the one after them are not
    // measured; the read then looks up one key among 501.
    for (int i = 0; i < 500; ++i) store->SetInt(PrefSpace::Basic, "question " + std::to_string(i), 1);
    store->SetInt(PrefSpace::Basic, "FirstRun", 1);
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt(PrefSpace::Basic, "FirstRun"));
}
BENCHMARK(GetIntOfExistingKey)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
