// The shipped runner tracks played end to end: a golden trace of the first track played by a
// fixed swipe script, and the autoplayer winning every track the same way every time.
#include "app/Runner.h"
#include "app/SimRun.h"
#include "platform/store/SettingsStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace sf {
namespace {

using test::kSource;
using test::play;
using test::Played;

TEST(RunnerGoldenTraceTest, TheFirstTrackPlaysAsRecorded) {
    SimOptions o;
    o.buildFile = kSource + "/tests/app/golden/runners-build.json";
    o.scene = 1;
    o.seconds = 26;
    o.inputFile = kSource + "/tests/app/golden/runner01-input.json";
    const Played p = play(o);
    ASSERT_EQ(p.code, 0) << p.lines;
    std::ifstream in(kSource + "/tests/app/golden/runner01.trace.jsonl");
    ASSERT_TRUE(in) << "missing golden trace; see tests/app/golden/README.md";
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(p.trace, golden.str())
        << "the trace differs; if intended, regenerate (tests/app/golden/README.md)";
    // The script picks pieces at the end and in the middle, loses some, pays doors and wins.
    std::map<std::string, int> count;
    bool middle = false;
    for (const auto& e : p.events()) {
        ++count[e["event"].get<std::string>()];
        if (e["event"] == "piece_picked") middle = middle || e["at"] != e["chain"];
    }
    EXPECT_GE(count["piece_picked"], 10);
    EXPECT_TRUE(middle);
    EXPECT_GE(count["pieces_thrown"], 1);
    EXPECT_GE(count["door_passed"], 2);
    EXPECT_EQ(count["runner_finish"], 1);
    EXPECT_EQ(count["status"], 2); // OnStart, OnSuccess
}

TEST(RunnerAutoplayTest, WinsEveryTrackTheSameWayEveryTime) {
    // The tracks alone, from the first: the launch scene opens it from the stored level.
    namespace fs = std::filesystem;
    const fs::path store = processTempDir("sawfield-runner") / "settings.db";
    auto play3 = [&] {
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(store.string() + suffix);
        {
            auto s = SettingsStore::openFile(store.string());
            s->setInt("Level", 1);
            s->commit();
        }
        SimOptions o;
        o.autoplay = true;
        o.levels = 3;
        o.buildFile = kSource + "/tests/app/golden/runners-build.json";
        o.storeFile = store.string();
        return play(o);
    };
    const Played a = play3(), b = play3();
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(store.string() + suffix);
    ASSERT_EQ(a.code, 0) << a.lines;
    EXPECT_EQ(a.trace, b.trace);
    std::vector<int> tracks;
    for (const auto& e : a.events())
        if (e["event"] == "level_done") {
            tracks.push_back(e["scene"]);
            EXPECT_TRUE(e["won"].get<bool>()) << e["line"];
            EXPECT_GT(e["pieces"].get<int>(), 5) << e["line"];
            EXPECT_GT(e["picked"].get<int>(), 20) << e["line"];
        }
    EXPECT_EQ(tracks, (std::vector<int>{1, 2, 3}));
}

} // namespace
} // namespace sf
