// Loads of a saw level at 1,000 to 50,000 pieces, each in a fresh process, as a player meets it:
// the program starts, reads and checks the build, builds the launch scene and runs its first
// frame. The bench program runs itself again for every load (see BenchMain.cpp), so that no
// warm heap, cache of checks or page already touched carries over from one load to the next.
// The child reports its phases and its memory: the heap in use after the first frame, apart from
// what Bullet holds (counted through Bullet's allocation hooks), per piece.
//
// BM_FreshLoad/N: the load as the game does it, after `sawfield check` of the same files;
// BM_FreshLoadUnchecked/N: the first load of files nobody checked yet.
// The levels are made by the level maker at run time into a folder of their own (striped in
// four colours like bench/levels/field-10000.txt), so each size is the same kind of field.
#include "bench/FreshLoad.h"

#include "app/Content.h"
#include "app/LevelMaker.h"
#include "app/Picture.h"
#include "app/Runner.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace sf {
namespace {

namespace fs = std::filesystem;

const fs::path& benchDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("sawfield-bench-load-" + std::to_string(::getpid()));
        fs::create_directories(d / "templates");
        fs::create_directories(d / "assets");
        std::ofstream(d / ".sawfield-root"); // the level's paths stay inside this folder
        const fs::path content = fs::path(SAWFIELD_SOURCE_DIR) / "content";
        for (const char* f :
             {"templates/level-ui.json", "templates/level.json", "assets/ui.json", "assets/level.json"})
            fs::copy_file(content / f, d / f, fs::copy_options::overwrite_existing);
        std::ofstream(d / "after.json") << R"({"name": "After", "objects": []})";
        std::atexit([] { fs::remove_all(benchDir()); });
        return d;
    }();
    return dir;
}

// The build of a level of `pieces` pieces (launch scene: the level), made once per run.
std::string levelBuild(int pieces) {
    static std::map<int, std::string> made;
    if (auto it = made.find(pieces); it != made.end()) return it->second;
    Picture picture;
    picture.width = pieces > 10000 ? 250 : 100;
    picture.height = pieces / picture.width;
    const int stripes[] = {0, 3, 4, 2}; // red, green, blue, yellow, ten cells each
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.cells.push_back(stripes[(x / 10) % 4]);
    std::ifstream baseIn(fs::path(SAWFIELD_SOURCE_DIR) / "content/levels/base.json");
    const nlohmann::ordered_json base = nlohmann::ordered_json::parse(baseIn);
    std::string error;
    const auto scene = makeLevel(
        picture, LevelRecipe{.name = "Field" + std::to_string(pieces), .capacity = 60, .tolerance = 6}, base,
        error);
    if (!scene) throw std::runtime_error("make-level: " + error);
    const std::string name = "level-" + std::to_string(pieces);
    std::ofstream(benchDir() / (name + ".json")) << scene->dump(1);
    const fs::path build = benchDir() / ("build-" + std::to_string(pieces) + ".json");
    std::ofstream(build) << R"({"scenes": [")" << name << R"(.json", "after.json"],
  "templates": ["templates/level-ui.json", "templates/level.json"],
  "assets": ["assets/ui.json", "assets/level.json"], "layers": {"8": "Saw"}})";
    return made[pieces] = build.string();
}

// Runs one load in a fresh process; its report, or an error.
FreshLoadReport loadInFreshProcess(const std::string& build, bool checked, std::string& error) {
    const std::string level = fs::path(build).stem().string();
    static int fresh = 0; // a cache nobody filled, for each unchecked load
    const fs::path cache =
        benchDir() / (checked ? "cache-checked-" + level : "cache-" + level + "-" + std::to_string(++fresh));
    if (checked && !fs::exists(cache)) { // `sawfield check` of the same files, once
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        int scenes = 0;
        const std::vector<std::string> errors = checkGameBuild(build, scenes);
        if (!errors.empty()) {
            error = errors.front();
            return {};
        }
    }
    const std::string command = "XDG_CACHE_HOME='" + cache.string() + "' '" +
                                fs::read_symlink("/proc/self/exe").string() + "' " + kFreshLoadFlag + " '" +
                                build + "'";
    FILE* child = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (child && std::fgets(buffer, sizeof buffer, child))
        out += buffer;
    const int status = child ? ::pclose(child) : -1;
    if (!checked) fs::remove_all(cache);
    FreshLoadReport report;
    if (status != 0 || !report.parse(out)) error = "the fresh load failed: " + out;
    return report;
}

void freshLoad(benchmark::State& state, bool checked) {
    const int pieces = static_cast<int>(state.range(0));
    const std::string build = levelBuild(pieces);
    std::vector<FreshLoadReport> runs;
    for (auto _ : state) {
        std::string error;
        runs.push_back(loadInFreshProcess(build, checked, error));
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(runs.back().totalMs / 1e3);
    }
    if (runs.empty()) return;
    // The counters are the median load's, not the last one's: one slow run on a shared machine
    // should not move the figure.
    std::nth_element(
        runs.begin(), runs.begin() + runs.size() / 2, runs.end(),
        [](const FreshLoadReport& a, const FreshLoadReport& b) { return a.totalMs < b.totalMs; });
    const FreshLoadReport& last = runs[runs.size() / 2];
    state.counters["median_ms"] = last.totalMs;
    state.counters["cpu_ms"] = last.cpuMs;
    state.counters["read_check_ms"] = last.readCheckMs;
    state.counters["build_ms"] = last.buildMs;
    state.counters["first_frame_ms"] = last.firstFrameMs;
    state.counters["heap_MB"] = static_cast<double>(last.heapBytes) / 1e6;
    state.counters["bullet_MB"] = static_cast<double>(last.bulletBytes) / 1e6;
    state.counters["peak_rss_MB"] = static_cast<double>(last.peakRssBytes) / 1e6;
    state.counters["bytes_per_piece"] =
        static_cast<double>(last.heapBytes - last.bulletBytes) / static_cast<double>(pieces);
    state.counters["bullet_bytes_per_piece"] =
        static_cast<double>(last.bulletBytes) / static_cast<double>(pieces);
}

void BM_FreshLoad(benchmark::State& state) {
    freshLoad(state, true);
}
void BM_FreshLoadUnchecked(benchmark::State& state) {
    freshLoad(state, false);
}

void pieceCounts(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 5000, 10000, 20000, 50000})
        b->Arg(n);
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
}
BENCHMARK(BM_FreshLoad)->Apply(pieceCounts);
BENCHMARK(BM_FreshLoadUnchecked)->Apply(pieceCounts);

} // namespace
} // namespace sf
