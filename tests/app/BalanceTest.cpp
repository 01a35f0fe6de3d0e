// `balance`: its scene list, its CSV and report, and the whole command with worker processes on
// the shipped build and on a fixture nobody can pass.
#include "app/Balance.h"
#include "app/BalanceReport.h"
#include "app/Runner.h"
#include "platform/store/SettingsStore.h"
#include "support/Processes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace sf {
namespace {

namespace fs = std::filesystem;
// Tests the scene-list parser, the CSV, HTML and campaign writers, and the whole `balance`
// command. The writer tests play no scene: most put short hand-written traces through readRunTrace
// and pass the resulting BalanceRun values to balanceCsv, balanceReport or campaignScenes. The
// command tests fill a BalanceOptions, run it through balance() and judge the exit code, the two
// output streams and the files left in outDir. Tests that play scenes open with
// SKIP_WITHOUT_PROCESSES, and outDir comes from scratch(), so no result of an earlier run can
// satisfy an assertion.
const std::string kSource = SAWFIELD_SOURCE_DIR;

// Wipes the directory before creating it again. A second call with the same name therefore empties
// the path returned by the first, so a test that needs two directories at once must use two names
// or a subdirectory.
fs::path scratch(const std::string& name) {
    const fs::path dir = processTempDir("sawfield-balancetest") / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(SceneListTest, ReadsListsAndRangesAndNamesWhatIsWrong) {
    struct Case {
        const char* list;
        std::vector<int> scenes; // empty: an error
        const char* error;
    };
    // Scenes come back in the order written, with repeats dropped: "4,1-2,2" gives 4, then 1 and 2
    // from the range, and the last 2 adds nothing. A backwards range such as "3-2" is an error
    // rather than an empty list, and so is an empty item between two commas.
    const Case cases[] = {
        {"all", {1, 2, 3, 4}, ""},
        {"3", {3}, ""},
        {"4,1-2,2", {4, 1, 2}, ""},
        {"0", {}, "the build has level scenes 1 to 4"},
        {"2-5", {}, "the build has level scenes 1 to 4"},
        {"3-2", {}, "expected a build index or a range"},
        {"two", {}, "expected a build index or a range"},
        {"1,,2", {}, "expected a build index or a range"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The 5 is the build's scene count. Index 0 is not a level scene, so "all" means 1 to 4,
        // and both "0" and the upper end of "2-5" are out of range.
        const auto scenes = parseSceneList(c.list, 5, error);
        if (c.scenes.empty()) {
            EXPECT_FALSE(scenes) << c.list;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.list << ": " << error;
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences the result.
            ASSERT_TRUE(scenes) << c.list << ": " << error;
            EXPECT_EQ(*scenes, c.scenes) << c.list;
        }
    }
}

// Two saw-level runs and one of a kind that counts no throws, as their traces end.
std::vector<BalanceRun> fixtureRuns() {
    // The first trace holds one throw event while its level_done says 9 throws, and the CSV test
    // expects 9: the total comes from level_done. The third trace has neither a throw count nor a
    // stats event, which gives the writers a run with figures missing.
    const char* traces[] = {
        R"({"t": 1.000, "frame": 60, "event": "throw", "x": 0, "y": 1, "index": "0"}
{"t": 40.500, "frame": 2430, "event": "level_done", "line": "level 1 won", "level": 1, "won": true, "scene": 1, "throws": 9, "seconds": 40.5, "cut": 130, "wrong": 4, "earned": 212, "upgrades": 2, "skippable": null, "money": 20}
{"t": 40.500, "frame": 2430, "event": "stats", "frames": 2430, "p50_ms": 0.25, "p99_ms": 1.5, "worst_ms": 3.125, "physics_steps": 2025, "peak_bodies": 300, "peak_objects": 500}
)",
        R"({"t": 33.000, "frame": 1980, "event": "level_done", "line": "level 1 won", "level": 1, "won": true, "scene": 1, "throws": 7, "seconds": 33, "cut": 131, "wrong": 0, "earned": 230, "upgrades": 3, "skippable": 30.5, "money": 10}
{"t": 33.000, "frame": 1980, "event": "stats", "frames": 1980, "p50_ms": 0.5, "p99_ms": 2, "worst_ms": 4, "physics_steps": 1650, "peak_bodies": 310, "peak_objects": 520}
)",
        R"({"t": 900.000, "frame": 54000, "event": "level_done", "line": "level 2 lost", "level": 2, "won": false, "scene": 2, "seconds": 900, "earned": 55, "money": 55}
)"};
    std::vector<BalanceRun> runs(3);
    for (int i = 0; i < 3; ++i) {
        // Runs 0 and 1 are seeds 1 and 2 of scene 1, and run 2 is seed 1 of scene 2. Name and seed
        // appear in no trace, so they must be set here. The comma and quotes in the second name
        // put CSV quoting and HTML escaping to work.
        runs[i].scene = i < 2 ? 1 : 2;
        runs[i].name = i < 2 ? "Level01" : "Hub, \"East\"";
        runs[i].seed = i < 2 ? i + 1 : 1;
        std::istringstream in(traces[i]);
        readRunTrace(in, runs[i]);
    }
    return runs;
}

TEST(BalanceReportTest, TheCsvHasARowPerRunAndLeavesMissingFiguresEmpty) {
    const std::vector<BalanceRun> runs = fixtureRuns();
    EXPECT_TRUE(runs[0].won);
    EXPECT_FALSE(runs[2].won);
    // A figure the trace lacks becomes an empty cell, not a 0. The third row has 900 seconds and
    // 55 earned, but nothing for throws, pieces or wrong contacts, and its five closing commas
    // stand for upgrades, three frame times and the skippable time. A null skippable, as in the
    // first run, is written the same way.
    EXPECT_EQ(balanceCsv(runs),
              "scene,name,seed,won,timed_out,throws,game_seconds,pieces_cut,wrong_contacts,money_earned,"
              "upgrades_bought,frame_p50_ms,frame_p99_ms,frame_worst_ms,skippable_at_s\n"
              "1,Level01,1,1,0,9,40.5,130,4,212,2,0.25,1.5,3.125,\n"
              "1,Level01,2,1,0,7,33,131,0,230,3,0.5,2,4,30.5\n"
              "2,\"Hub, \"\"East\"\"\",1,0,0,,900,,,55,,,,,\n");
}

// Both CSV files write a scene's name by one rule: quoted when it holds a comma, a quote, a
// carriage return or a line feed, its quotes doubled.
TEST(BalanceReportTest, BothCsvFilesQuoteANameAlike) {
    struct Case {
        std::string name, field;
    };
    for (const Case& c :
         {Case{"Plain", "Plain"}, Case{"a,b", "\"a,b\""}, Case{R"(say "hi")", R"("say ""hi""")"},
          Case{"two\nlines", "\"two\nlines\""}, Case{"carriage\rreturn", "\"carriage\rreturn\""}}) {
        SCOPED_TRACE(c.field);
        BalanceRun run;
        run.scene = 3;
        run.name = c.name;
        const std::string perRun = balanceCsv({run});
        // The leading newline ties the match to the start of a data row, and the comma after the
        // field shows that nothing follows the closing quote. The 1 is the seed, which this test
        // leaves at BalanceRun's default.
        EXPECT_NE(perRun.find("\n3," + c.field + ",1,"), std::string::npos) << perRun;
        // The second argument is the list of runs played without input; a campaign can be built
        // with none.
        const std::string campaign = campaignCsv(campaignScenes({run}, {}));
        EXPECT_NE(campaign.find("\n3," + c.field + ","), std::string::npos) << campaign;
    }
}

TEST(BalanceReportTest, TheReportPlotsEachSceneAndMarksTheOneNotPassed) {
    // With two seeds the median is the mean of both: (33 + 40.5) / 2 = 36.75, printed with one
    // decimal as 36.8. The title holds angle brackets so that the heading shows whether it was
    // escaped.
    const std::string report = balanceReport(fixtureRuns(), "Balance <test>");
    EXPECT_EQ(report.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(report.find("<h1>Balance &lt;test&gt;</h1>"), std::string::npos);
    EXPECT_NE(report.find("Hub, &quot;East&quot;"), std::string::npos);
    // Time, throws, money, money across the campaign, upgrades, frame time.
    std::size_t svgs = 0;
    // Searching again from at + 1 steps past the tag just found; starting at `at` would find it
    // forever.
    for (std::size_t at = report.find("<svg"); at != std::string::npos; at = report.find("<svg", at + 1))
        ++svgs;
    EXPECT_EQ(svgs, 6u);
    // Scene 1's time spread over its two seeds; scene 2 has no throws, so one median dot fewer there.
    EXPECT_NE(report.find("scene 1 Level01: median 36.8, 33 to 40.5 over 2 seeds"), std::string::npos);
    // Scene 2 lost its only run, so its table row carries the "bad" class.
    EXPECT_NE(report.find("<tr class=\"bad\"><td>2</td>"), std::string::npos);
    // Scene 1 won both of its seeds.
    EXPECT_NE(report.find("<td>2/2</td>"), std::string::npos);
    EXPECT_NE(report.find("<polyline"), std::string::npos);
}

// Runs of five saw levels: 40 s each but the third (200 s), which no input wins as well, and
// 300 earned in each but the last (900).
TEST(CampaignReportTest, CountsTheMechanicsAndFlagsTheSceneOutOfLine) {
    std::vector<BalanceRun> runs, idle;
    for (int scene = 1; scene <= 5; ++scene) {
        // Only scene 2 gets the extra events, so its mechanics can be compared as a complete map.
        // The level_done line is shared by all five, with seconds and earned swapped in for scenes
        // 3 and 5.
        const std::string trace =
            std::string(
                scene == 2
                    ? R"({"t": 3, "frame": 1, "event": "colour_door", "door": "ColorDoor", "palette": 4}
{"t": 4, "frame": 2, "event": "bubble_popped", "mover": "Shake"}
{"t": 5, "frame": 3, "event": "upgrade", "button": 4, "level": 2, "price": 250}
{"t": 6, "frame": 4, "event": "log", "level": "info", "message": "Hedefi Vurduk"}
{"t": 7, "frame": 5, "event": "door_bounce", "door": "wall", "look": "Wall02"}
{"t": 8, "frame": 6, "event": "door_bounce", "door": "wall", "look": "Wall02"}
)"
                    : "") +
            R"({"t": 40, "frame": 9, "event": "level_done", "won": true, "throws": 10, "seconds": )" +
            (scene == 3 ? "200" : "40") + R"(, "inputs": 12, "earned": )" + (scene == 5 ? "900" : "300") +
            R"(, "spent": 120}
)";
        BalanceRun run;
        run.scene = scene;
        run.name = "Level0" + std::to_string(scene);
        std::istringstream in(trace);
        readRunTrace(in, run);
        runs.push_back(run);
        // The run without input is a copy of the played one with only `won` changed. It is a win
        // for scene 3 alone, which is what must raise the "no stakes" flag there.
        BalanceRun still = run;
        still.won = scene == 3;
        idle.push_back(still);
    }
    const std::vector<CampaignScene> scenes = campaignScenes(runs, idle);
    ASSERT_EQ(scenes.size(), 5u);
    // The trace has two door_bounce events on Wall02 but the count is 1, so repeats within a run
    // add nothing. The log message is the event that yields "probe".
    EXPECT_EQ(scenes[1].mechanics, (std::map<std::string, int>{{"colour door", 1},
                                                               {"mover Shake", 1},
                                                               {"upgrade 4", 1},
                                                               {"probe", 1},
                                                               {"wall door Wall02", 1}}));
    EXPECT_EQ(scenes[0].kind, "saw level");
    EXPECT_EQ(scenes[0].inputs, 12);
    EXPECT_EQ(scenes[0].spent, 120);
    // These are scenes 1, 2 and 4. Scene 4 stands between the two outliers, 200 s before it and
    // 900 earned after it, and still must not be flagged. flags.front() is evaluated only when the
    // expectation fails, and then the list has an entry.
    for (int i : {0, 1, 3})
        EXPECT_TRUE(scenes[i].flags.empty()) << i << ": " << scenes[i].flags.front();
    EXPECT_EQ(scenes[4].flags, std::vector<std::string>{"money earned 900.0 is 3.0x its neighbours' 300.0"});
    // Both flags are read by index below, so the count must hold first. The stakes flag comes
    // before the game time one, whose factor is 200 / 40 = 5.0.
    ASSERT_EQ(scenes[2].flags.size(), 2u);
    EXPECT_EQ(scenes[2].flags[0], "no stakes: won without any input in 1 of 1");
    EXPECT_EQ(scenes[2].flags[1], "game time 200.0 is 5.0x its neighbours' 40.0");
    const std::string csv = campaignCsv(scenes);
    // Mechanics are joined with "; " in the map's sorted order, not the order of the trace. The
    // closing comma is the empty flags cell.
    EXPECT_NE(csv.find("2,Level02,saw level,1,1,40.0,12.0,300,120,1,1,colour door; mover Shake; probe; "
                       "upgrade 4; wall door Wall02,\n"),
              std::string::npos)
        << csv;
    const std::string section = campaignSection(scenes);
    EXPECT_NE(section.find("Fail rate with no input"), std::string::npos);
    EXPECT_NE(section.find("<tr class=\"bad\"><td>3</td>"), std::string::npos);
}

struct Balanced {
    int code = 0;
    std::string out, err, csv;
};

// Takes the options by value, so setting the program here does not alter the caller's copy, whose
// outDir the tests read afterwards.
Balanced balance(BalanceOptions o) {
    o.program = SAWFIELD_PROGRAM;
    std::ostringstream out, err;
    Balanced b;
    b.code = runBalance(o, out, err);
    b.out = out.str();
    b.err = err.str();
    // When the command is refused before it writes a CSV, this stream does not open and b.csv ends
    // up empty, so the helper serves the failing cases too.
    std::ifstream csv(fs::path(o.outDir) / "balance.csv");
    std::stringstream text;
    text << csv.rdbuf();
    b.csv = text.str();
    return b;
}

TEST(BalanceTest, PlaysTwoScenesOverTwoSeedsInTwoWorkers) {
    SKIP_WITHOUT_PROCESSES();
    BalanceOptions o;
    o.scenes = "1-2";
    o.seeds = 2;
    o.jobs = 2;
    o.outDir = scratch("shipped").string();
    const Balanced b = balance(o);
    ASSERT_EQ(b.code, 0) << b.err;
    std::istringstream rows(b.csv);
    std::vector<std::string> lines;
    for (std::string line; std::getline(rows, line);)
        lines.push_back(line);
    // One header and 2 scenes x 2 seeds = 5 lines. The rows are indexed below, so a wrong count
    // has to stop the test.
    ASSERT_EQ(lines.size(), 5u) << b.csv;
    // In scene order and seed order, whichever worker finished first; every run won, with figures.
    EXPECT_EQ(lines[1].rfind("1,Level01,1,1,0,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("1,Level01,2,1,0,", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("2,Level02,1,1,0,", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("2,Level02,2,1,0,", 0), 0u) << lines[4];
    // Two commas in a row mark an empty cell inside the row. An empty last cell, skippable_at_s,
    // follows a single comma and is let through.
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].find(",,"), std::string::npos) << "a figure is missing: " << lines[i];
    EXPECT_TRUE(fs::exists(fs::path(o.outDir) / "report.html"));
    EXPECT_NE(b.out.find("4 runs on 2 jobs"), std::string::npos) << b.out;
    // Each scene also played with no input, twice, and lost: the campaign's stakes.
    std::ifstream campaign(fs::path(o.outDir) / "campaign.csv");
    std::string header, first;
    std::getline(campaign, header);
    std::getline(campaign, first);
    // The 2,2 after the kind stands for two runs and two wins.
    EXPECT_EQ(first.rfind("1,Level01,saw level,2,2,", 0), 0u) << first;
    EXPECT_NE(first.find(",2,2,"), std::string::npos) << "two no-input runs, both lost: " << first;
    EXPECT_NE(b.out.find("lost with no input 2/2"), std::string::npos) << b.out;
    // Runs that won leave nothing behind.
    EXPECT_TRUE(fs::is_empty(fs::path(o.outDir) / "runs"));
}

TEST(BalanceTest, NamesTheSceneThatCannotBePassed) {
    SKIP_WITHOUT_PROCESSES();
    BalanceOptions o;
    // Points the command at the fixture build; the other tests leave buildFile at its default.
    o.buildFile = kSource + "/tests/app/fixtures/unpassable/build.json";
    o.scenes = "2";
    o.seeds = 1;
    o.jobs = 1;
    o.outDir = scratch("unpassable").string();
    const Balanced b = balance(o);
    EXPECT_EQ(b.code, 1);
    EXPECT_NE(b.err.find("balance: scene 2 \"Unpassable\" cannot be passed (seeds 1)"), std::string::npos)
        << b.err;
    // Reads as scene 2, seed 1, won 0: the CSV is written even though the command ends with code
    // 1.
    EXPECT_NE(b.csv.find("\n2,Unpassable,1,0,"), std::string::npos) << b.csv;
    // Its trace is kept for a look.
    EXPECT_TRUE(fs::exists(fs::path(o.outDir) / "runs" / "scene2-seed1.jsonl"));
}

TEST(BalanceTest, EveryRunStartsFromACopyOfTheNamedStore) {
    SKIP_WITHOUT_PROCESSES();
    const fs::path dir = scratch("store");
    const std::string storePath = (dir / "player.db").string();
    {
        // The inner block destroys the store before the file's size is taken and before the
        // command reads the file.
        auto store = SettingsStore::openFile(storePath);
        store->setFloat("Money", 5000); // rich enough to buy upgrades before the first throw
        store->setInt("upg2", 4);
        store->commit();
    }
    const auto before = fs::file_size(storePath);
    BalanceOptions o;
    o.scenes = "1";
    o.seeds = 1;
    o.jobs = 1;
    o.storeFrom = storePath;
    o.outDir = (dir / "out").string();
    const Balanced b = balance(o);
    ASSERT_EQ(b.code, 0) << b.err;
    std::istringstream rows(b.csv);
    std::string header, row;
    std::getline(rows, header);
    std::getline(rows, row);
    // scene,name,seed,won,timed_out,throws,game_seconds,pieces_cut,wrong_contacts,money_earned,
    // upgrades_bought,...
    std::vector<std::string> cells;
    std::stringstream split(row);
    for (std::string cell; std::getline(split, cell, ',');)
        cells.push_back(cell);
    // Cell 10 is read next, so a short row must stop the test. Splitting at plain commas works
    // because the name in this row, Level01, needs no quoting.
    ASSERT_GT(cells.size(), 10u) << row;
    EXPECT_GT(std::stoi(cells[10]), 10) << "the copy's money should have bought upgrades: " << row;
    // The named store is read, never written.
    EXPECT_EQ(fs::file_size(storePath), before);
    // An equal size alone would miss a value overwritten in place, so the money is read back as
    // well.
    EXPECT_FLOAT_EQ(SettingsStore::openFile(storePath)->getFloat("Money"), 5000);
}

TEST(BalanceTest, RefusesBadInputBeforeRunningAnything) {
    struct Case {
        std::function<void(BalanceOptions&)> change;
        const char* says;
    };
    // scratch() has just emptied the directory, so no file can exist at this path.
    const std::string missing = scratch("bad").string() + "/missing.db";
    const Case cases[] = {
        {[](BalanceOptions& o) { o.scenes = "400"; }, "--scenes 400"},
        {[&](BalanceOptions& o) { o.storeFrom = missing; }, "--store-from"},
        {[](BalanceOptions& o) { o.jobs = 0; }, "--jobs 0: expected 1 or more worker processes"},
        {[](BalanceOptions& o) { o.jobs = -3; }, "--jobs -3: expected 1 or more worker processes"},
        {[](BalanceOptions& o) { o.seeds = 100001; }, "--seeds 100001: expected 1 to 100000 seeds"},
        {[](BalanceOptions& o) { o.seeds = 0; }, "--seeds 0: expected 1 to 100000 seeds"},
        {[](BalanceOptions& o) { o.timeoutSeconds = 0; }, "--timeout 0: expected wall seconds above 0"},
    };
    for (const Case& c : cases) {
        BalanceOptions o;
        o.outDir = scratch("bad").string();
        o.scenes = "1";
        // Applied after the valid settings, so each case has a single wrong value and the error
        // can be put down to it.
        c.change(o);
        const Balanced b = balance(o);
        EXPECT_EQ(b.code, 1) << c.says;
        // rfind with position 0 is a prefix test: the message must begin with the name of the
        // refused option.
        EXPECT_EQ(b.err.rfind(c.says, 0), 0u) << b.err;
        EXPECT_TRUE(fs::is_empty(o.outDir)) << c.says << ": it ran something";
    }
}

} // namespace
} // namespace sf
