// Runs that always end: the autoplayer gives up after a limit of game time without a win, in a
// level or not, and `balance` stops a worker at its wall-clock limit; either way the run is
// recorded and its scene named.
#include "app/Balance.h"
#include "app/Runner.h"
#include "app/SimRun.h"
#include "support/Processes.h"
#include "support/TempDir.h"
#include "support/Tmpfs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace sf {
namespace {

namespace fs = std::filesystem;
using test::kSource;

// The launch scene, a runner track without pieces (lost at its finish) and an empty scene.
const std::string kEndless = kSource + "/tests/app/fixtures/endless/build.json";

fs::path scratch(const std::string& name) {
    const fs::path dir = processTempDir("sawfield-runlimits") / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(AutoplayLimitTest, ARunWithoutAWinEndsAfterTheLimitSayingWhy) {
    struct Case {
        const char* what;
        std::optional<int> scene;
        const char* says;
        double endsAt; // game seconds
        bool lost;     // a level ended lost first
    };
    const Case cases[] = {
        // Under --scene there is no level progression: the retry loads nothing. The track is lost
        // at its finish after 1.9 s.
        {"a lost track, retried in vain", 1,
         "gave up after 30 s of game time out of a level (scene 1 \"RunnerNoPieces\": 1 level lost, and none "
         "started again)",
         31.9, true},
        {"a lost track, retried again and again", std::nullopt,
         "gave up after 60 s of game time without a win (scene 1 \"RunnerNoPieces\": ", 60, true},
        {"a scene where no level starts", 2,
         "gave up after 30 s of game time out of a level (scene 2 \"Empty\": no level started)", 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimOptions o;
        o.buildFile = kEndless;
        o.scene = c.scene;
        o.autoplay = true;
        o.giveUpSeconds = 60;
        o.seconds = 600; // a run that never ends fails here instead of hanging
        const test::Played p = test::play(o);
        EXPECT_EQ(p.code, 1);
        EXPECT_NE(p.lines.find("autoplay: won 0 of 1 levels; " + std::string(c.says)), std::string::npos)
            << p.lines;
        const auto events = p.events();
        ASSERT_FALSE(events.empty());
        EXPECT_NEAR(events.back()["t"].get<double>(), c.endsAt, 0.5);
        EXPECT_EQ(p.count("level_done") > 0, c.lost);
    }
}

struct Balanced {
    int code = 0;
    std::string out, err, csv, report;
};

Balanced balance(BalanceOptions o) {
    if (o.program.empty()) o.program = SAWFIELD_PROGRAM;
    std::ostringstream out, err;
    Balanced b;
    b.code = runBalance(o, out, err);
    b.out = out.str();
    b.err = err.str();
    auto slurp = [&](const char* name) {
        std::ifstream in(fs::path(o.outDir) / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    b.csv = slurp("balance.csv");
    b.report = slurp("report.html");
    return b;
}

// A worker that never finishes: it stops itself, or it sleeps.
std::string worker(const fs::path& dir, const char* name, const char* body) {
    const fs::path p = dir / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
}

TEST(BalanceLimitTest, EveryRunEndsAndOneThatIsNotWonNamesItsScene) {
    SKIP_WITHOUT_PROCESSES();
    const fs::path dir = scratch("limits");
    struct Case {
        const char* what;
        const char* scene;
        std::string program; // empty: the real one
        const char* why;
        bool timedOut;
    };
    const Case cases[] = {
        {"no level starts", "2", "", "scene 2 \"Empty\" cannot be passed (seeds 1): autoplay: won 0 of 1",
         false},
        {"the track is always lost", "1", "",
         "scene 1 \"RunnerNoPieces\" cannot be passed (seeds 1): level 1 lost", false},
        {"a stopped worker", "2", worker(dir, "stopped.sh", "kill -STOP $$"),
         "scene 2 \"Empty\" cannot be passed (seeds 1): timed out: stopped after 1.5 s of wall time", true},
        {"a worker that sleeps", "1", worker(dir, "sleeps.sh", "exec sleep 600"),
         "scene 1 \"RunnerNoPieces\" cannot be passed (seeds 1): timed out", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BalanceOptions o;
        o.buildFile = kEndless;
        o.scenes = c.scene;
        o.seeds = 1;
        o.jobs = 1;
        o.timeoutSeconds = c.program.empty() ? 600 : 1.5;
        o.program = c.program;
        o.outDir = (dir / c.what).string();
        const Balanced b = balance(o);
        EXPECT_EQ(b.code, 1);
        EXPECT_NE(b.err.find("balance: " + std::string(c.why)), std::string::npos) << b.err;
        // The row: not won, timed out or not.
        const std::string row = "\n" + std::string(c.scene) + "," +
                                (c.scene[0] == '1' ? "RunnerNoPieces" : "Empty") + ",1,0," +
                                (c.timedOut ? "1," : "0,");
        EXPECT_NE(b.csv.find(row), std::string::npos) << b.csv;
        EXPECT_EQ(b.report.find("0/1, 1 timed out") != std::string::npos, c.timedOut);
        EXPECT_EQ(b.out.find("(1 timed out)") != std::string::npos, c.timedOut) << b.out;
    }
}

TEST(BalanceLimitTest, ARunsFolderThatCannotBeWrittenIsNamed) {
    SKIP_WITHOUT_PROCESSES();
    const fs::path dir = scratch("unwritable");
    const fs::path runs = dir / "runs";
    fs::create_directories(runs);
    // Root writes through a folder's mode: give it a read-only mount instead.
    std::optional<test::Tmpfs> readOnly;
    if (::geteuid() == 0) {
        readOnly.emplace(runs, "ro");
        if (!readOnly->mounted()) GTEST_SKIP() << readOnly->why();
    } else {
        fs::permissions(runs, fs::perms::owner_read | fs::perms::owner_exec);
    }
    BalanceOptions o;
    o.buildFile = kEndless;
    o.scenes = "2";
    o.seeds = 1;
    o.jobs = 1;
    o.outDir = dir.string();
    const Balanced b = balance(o);
    EXPECT_EQ(b.code, 1);
    EXPECT_NE(b.err.find("balance: cannot start a worker: cannot write its log in " + runs.string() + ": "),
              std::string::npos)
        << b.err;
    readOnly.reset();
    fs::permissions(runs, fs::perms::owner_all);
}

} // namespace
} // namespace sf
