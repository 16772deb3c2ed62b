// Reading a game's content through the bundle system against plain reads
// of the same bytes, and name lookups in large packed bundles.
//
// The first run builds its data (200 MB of loose files and the same files
// in one packed bundle) under $VANDRIL_BENCH_DIR, else /tmp.
#include "Common/Core/Strings.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/PackedBundle.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "Platforms/wxWidgets/PlatformFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Zobrel;

namespace {

// 10,000 files of 20,480 bytes, 204,800,000 bytes in all: the 200 MB each read pass covers.
constexpr int FILE_COUNT = 10000;
constexpr int FILE_SIZE = 20 * 1024;

// Build location: $VANDRIL_BENCH_DIR when set, otherwise /tmp, with a fixed subfolder name so
// later runs find earlier data.
std::string DataFolder()
{
    const char* base = std::getenv("VANDRIL_BENCH_DIR");
    return std::string(base ? base : "/tmp") + "/vandril-storage-bench";
}

// Spreads files over 50 subfolders by index: 123 gives images/set23/image00123.png.
std::string FileName(int index)
{
    return Sprintf("images/set%02d/image%05d.png", index % 50, index);
}

void StartServices()
{
    // Guard so ContentFolder and LookupBundle can both call this without creating the singletons
    // twice.
    static bool started = false;
    if (started)
        return;
    started = true;
    wxWidgets::InstallPlatformFiles();
    SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Create();
    SubSystemSingleton<BundleSystem>::Create();
}

void WriteLooseFile(const std::string& path, const std::vector<char>& bytes)
{
    FileSystem* fs = FileSystem::GetInstance();
    FileHandle* handle = fs->OpenFile(path, OPEN_CREATE_ALWAYS | OPEN_CREATE_PARENTS);
    fs->WriteFile(handle, bytes.data(), static_cast<int>(bytes.size()));
    fs->CloseFile(handle);
}

// Builds the loose files and the bundle once; later runs reuse them.
const std::string& ContentFolder()
{
    // Cached for the process: once set, every later benchmark gets the folder without checking the
    // disk again.
    static std::string folder;
    if (!folder.empty())
        return folder;
    StartServices();
    folder = DataFolder();
    // The marker is written last, so a build cut off midway leaves no marker and the next run
    // rebuilds.
    std::string marker = folder + "/complete";
    if (FileSystem::GetInstance()->PathExists(marker, FIND_FILE))
        return folder;
    std::vector<char> bytes(FILE_SIZE);
    auto bundle = PackedBundle::Open(folder + "/Contents.dat", OPEN_CREATE_ALWAYS | OPEN_CREATE_PARENTS);
    for (int i = 0; i < FILE_COUNT; ++i) {
        // Only every 64th byte is rewritten, to (i + b) truncated to char, so the files differ:
        // file 1 has 65 at byte 64. The other bytes stay zero.
        for (int b = 0; b < FILE_SIZE; b += 64)
            bytes[static_cast<size_t>(b)] = static_cast<char>(i + b);
        // Each file goes both to the loose tree and into the bundle under the same relative name.
        WriteLooseFile(folder + "/loose/" + FileName(i), bytes);
        FileHandle* handle = bundle->OpenFile(FileName(i), OPEN_CREATE_ALWAYS | OPEN_CREATE_PARENTS);
        bundle->WriteFile(handle, bytes.data(), FILE_SIZE);
        bundle->CloseFile(handle);
    }
    // The bundle is let go before the marker is written, so the marker only appears once the
    // bundle object is gone.
    bundle.reset();
    WriteLooseFile(marker, bytes);
    return folder;
}

void ReadThroughBundleSystem(benchmark::State& state)
{
    const std::string& folder = ContentFolder();
    BundleSystem* bundles = BundleSystem::GetInstance();
    // Mounted once per run and unmounted after the loop, so the timing covers only opening,
    // sizing, reading and closing through the mount.
    bundles->MountPackage(folder + "/Contents.dat", OPEN_READ);
    std::vector<char> buffer(FILE_SIZE);
    for (auto _ : state) {
        for (int i = 0; i < FILE_COUNT; ++i) {
            FileHandle* handle = bundles->OpenFile(FileName(i), OPEN_READ);
            // Reads the size the bundle reports rather than assuming FILE_SIZE.
            int size = static_cast<int>(bundles->GetFileSize(handle));
            benchmark::DoNotOptimize(bundles->ReadFile(handle, buffer.data(), size));
            bundles->CloseFile(handle);
        }
    }
    bundles->UnmountAll();
    // Bytes per run: iterations × 10,000 × 20,480.
    state.SetBytesProcessed(state.iterations() * std::int64_t(FILE_COUNT) * FILE_SIZE);
    state.SetLabel("vs ReadLooseFilesWithPlainRead");
}
// Wall-clock time, so time spent waiting on reads is counted.
BENCHMARK(ReadThroughBundleSystem)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadLooseFilesWithPlainRead(benchmark::State& state)
{
    const std::string& folder = ContentFolder();
    std::vector<std::string> paths;
    for (int i = 0; i < FILE_COUNT; ++i)
        paths.push_back(folder + "/loose/" + FileName(i));
    std::vector<char> buffer(FILE_SIZE);
    for (auto _ : state) {
        for (const std::string& path : paths) {
            // The same work with POSIX calls and no size query: one read of up to FILE_SIZE bytes
            // per file.
            int descriptor = ::open(path.c_str(), O_RDONLY);
            benchmark::DoNotOptimize(::read(descriptor, buffer.data(), FILE_SIZE));
            ::close(descriptor);
        }
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(FILE_COUNT) * FILE_SIZE);
}
BENCHMARK(ReadLooseFilesWithPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// A bundle of `count` empty files, made once per size.
std::string LookupBundle(int count)
{
    StartServices();
    // One file per entry count, e.g. lookup-1000.dat, built on first use and reused afterwards.
    std::string path = DataFolder() + Sprintf("/lookup-%d.dat", count);
    if (FileSystem::GetInstance()->PathExists(path, FIND_FILE))
        return path;
    auto bundle = PackedBundle::Open(path, OPEN_CREATE_ALWAYS | OPEN_CREATE_PARENTS);
    for (int i = 0; i < count; ++i)
        bundle->CloseFile(bundle->OpenFile(Sprintf("data/entry%07d.bin", i), OPEN_CREATE_ALWAYS));
    return path;
}

void LookUpNames(benchmark::State& state)
{
    int count = static_cast<int>(state.range(0));
    auto bundle = PackedBundle::Open(LookupBundle(count), OPEN_READ);
    std::vector<std::string> names;
    for (int i = 0; i < 1024; ++i)
        names.push_back(Sprintf("DATA/Entry%07d.BIN", (i * 7919) % count));
    size_t next = 0;
    for (auto _ : state) {
        // One lookup per iteration, cycling through the 1024 names.
        benchmark::DoNotOptimize(bundle->PathExists(names[next], FIND_FILE));
        next = (next + 1) % names.size();
    }
    state.SetComplexityN(count);
    state.SetLabel("vs LookUpSortedNames/" + std::to_string(count));
}
// Runs at 1000, 10,000 and 100,000 entries and fits the time against log n.
BENCHMARK(LookUpNames)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oLogN);

// The same lookups in a sorted list of the lower-cased names, for comparison.
void LookUpSortedNames(benchmark::State& state)
{
    int count = static_cast<int>(state.range(0));
    std::vector<std::string> sorted;
    for (int i = 0; i < count; ++i)
        sorted.push_back(Sprintf("data/entry%07d.bin", i));
    // The zero-padded names are already in order; sorting keeps binary_search's precondition
    // explicit.
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> names;
    for (int i = 0; i < 1024; ++i)
        names.push_back(Sprintf("DATA/Entry%07d.BIN", (i * 7919) % count));
    size_t next = 0;
    for (auto _ : state) {
        // Lower-casing happens inside the timed loop, as part of each lookup's cost.
        const std::string key = LowerCase(names[next]);
        benchmark::DoNotOptimize(std::binary_search(sorted.begin(), sorted.end(), key));
        next = (next + 1) % names.size();
    }
}
BENCHMARK(LookUpSortedNames)->RangeMultiplier(10)->Range(1000, 100000);

} // namespace

BENCHMARK_MAIN();
