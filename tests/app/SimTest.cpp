// The program as a user runs it: sim on the frame demo and the shipped build, check and
// make-level, through the same entry points as the command line.
#include "app/Commands.h"
#include "app/Runner.h"

#include "app/Picture.h"
#include "support/Processes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image_write.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sf {
namespace {

namespace fs = std::filesystem;
// Drives the sim, check and make-level entry points with small files written for the purpose, and
// judges them by exit code, error text and the JSON they produce. A typical play test writes a
// click script, runs the demo build with its trace on standard output, and boils the events down
// to short strings compared in order. The files share one scratch directory, so a name used twice
// is overwritten, and tests that need a clean start delete what they use first. One test starts
// the built program through a shell instead, because option parsing is part of what it checks.
const std::string kSource = SAWFIELD_SOURCE_DIR;
const std::string kDemo = kSource + "/content/frame-demo/build.json";

// Keeps both streams apart, so that the trace in out can be parsed while err is shown on failure.
// events() parses anew on each call and takes only lines that begin with '{', passing over other
// printed text; a broken JSON line throws and so fails the test.
struct SimRun {
    int code = 0;
    std::string out, err;
    std::vector<nlohmann::json> events() const {
        std::vector<nlohmann::json> v;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.front() == '{') v.push_back(nlohmann::json::parse(line));
        return v;
    }
};

SimRun sim(SimOptions o) {
    std::ostringstream out, err;
    SimRun r;
    r.code = runSim(o, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Makes the directory but not the file, so callers may get a path to something that does not exist
// yet. An empty name gives the directory itself, which the bad store case relies on.
fs::path scratch(const std::string& name) {
    fs::path dir = processTempDir("sawfield-simtest");
    fs::create_directories(dir);
    return dir / name;
}

std::string writeInput(const std::string& name, const std::string& json) {
    const fs::path p = scratch(name);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a run opens it.
    std::ofstream(p) << json;
    return p.string();
}

// A readable digest of the events that tell the story of a run.
std::vector<std::string> story(const std::vector<nlohmann::json>& events) {
    // Events of other kinds are dropped, so the expected lists do not change when, say, a sound is
    // added. dump() writes a number bare, giving "scene 1", and an analytics event gets a number
    // only if it carries a level: "level_started 1" but plain "level_completed".
    std::vector<std::string> s;
    for (const auto& e : events) {
        const std::string ev = e["event"];
        if (ev == "scene")
            s.push_back("scene " + e["index"].dump());
        else if (ev == "status")
            s.push_back(e["name"].get<std::string>());
        else if (ev == "analytics")
            s.push_back(e["name"].get<std::string>() + (e.contains("level") ? " " + e["level"].dump() : ""));
        else if (ev == "haptic")
            s.push_back("haptic " + e["kind"].dump());
        else if (ev == "setting" && e["key"] == "Level")
            s.push_back("Level=" + e["value"].dump());
    }
    return s;
}

// A fresh store makes every such run start at level 1, whatever ran before. A test that needs the
// store kept clears fresh and names a storeFile afterwards.
SimOptions demo(const std::string& input) {
    SimOptions o;
    o.buildFile = kDemo;
    o.inputFile = input;
    o.traceFile = "-";
    o.fresh = true;
    return o;
}

TEST(SimTest, WinAndContinueOnAFreshStore) {
    const std::string input = writeInput("win.json", R"({"events": [
        {"at": 0.5, "click": "Canvas/FullscreenButton"},
        {"at": 1.0, "click": "Canvas/WinButton"},
        {"at": 2.0, "click": "Canvas/FullscreenSuccess/ContinueButton"}]})");
    const SimRun r = sim(demo(input));
    ASSERT_EQ(r.code, 0) << r.err;
    // Level=1 comes from the launch on an empty store, before scene 1 opens. Level=2 must likewise
    // precede scene 2, since the stored level decides which scene follows.
    const std::vector<std::string> expected = {"scene 0",         "main_menu_loaded", "Level=1",  "scene 1",
                                               "OnStart",         "level_started 1",  "haptic 1", "OnSuccess",
                                               "level_completed", "OnLoadNextLevel",  "Level=2",  "scene 2"};
    EXPECT_EQ(story(r.events()), expected);
    // The next scene comes one second after the continue click.
    double clicked = -1, loaded = -1;
    // Scenes 0 and 1 load before the continue click and are skipped while clicked is still -1, so
    // loaded ends up as the time of scene 2.
    for (const auto& e : r.events()) {
        if (e["event"] == "status" && e["name"] == "OnLoadNextLevel") clicked = e["t"];
        if (e["event"] == "scene" && clicked >= 0) loaded = e["t"];
    }
    // The slack is one frame, because a delay can only be seen to end on a frame, plus a little
    // for rounding. A missing event fails here too: with no click both times stay -1 and the
    // difference is 0.
    EXPECT_NEAR(loaded - clicked, 1.0, 1.0 / 60 + 1e-9);
}

TEST(SimTest, LoseAndRetryKeepsTheLevel) {
    const std::string input = writeInput("lose.json", R"({"events": [
        {"at": 0.5, "click": "Canvas/FullscreenButton"},
        {"at": 1.0, "click": "Canvas/LoseButton"},
        {"at": 2.0, "click": "Canvas/FullscreenFail/RetryButton"}]})");
    const SimRun r = sim(demo(input));
    ASSERT_EQ(r.code, 0) << r.err;
    // Retry stores the same level again and reloads its scene, so Level=1 and scene 1 both appear
    // twice. No second OnStart follows, as the script has no click left to start the level.
    const std::vector<std::string> expected = {"scene 0",      "main_menu_loaded", "Level=1",  "scene 1",
                                               "OnStart",      "level_started 1",  "haptic 3", "OnFail",
                                               "level_failed", "OnRetry",          "Level=1",  "scene 1"};
    EXPECT_EQ(story(r.events()), expected);
}

TEST(SimTest, TheSameRunGivesTheSameTraceByteForByte) {
    const std::string input = kSource + "/content/frame-demo/input.json";
    const SimRun a = sim(demo(input)), b = sim(demo(input));
    ASSERT_EQ(a.code, 0) << a.err;
    // Two empty traces would be equal as well, so the comparison below counts only once there is
    // something to compare.
    EXPECT_FALSE(a.out.empty());
    EXPECT_EQ(a.out, b.out);
}

TEST(SimTest, TheStoreCarriesTheLevelToTheNextRun) {
    const std::string store = scratch("settings.db").string();
    // A store left behind would begin above level 1 and upset the count of wins below.
    fs::remove(store);
    const std::string input = writeInput("win2.json", R"({"events": [
        {"at": 0.5, "click": "Canvas/FullscreenButton"},
        {"at": 1.0, "click": "Canvas/WinButton"},
        {"at": 2.0, "click": "Canvas/FullscreenSuccess/ContinueButton"}]})");
    SimOptions o = demo(input);
    o.fresh = false;
    o.storeFile = store;
    for (int run = 0; run < 3; ++run)
        ASSERT_EQ(sim(o).code, 0);
    // The first launch stores 1, three wins make it 4: scene ((4 - 1) mod 2) + 1 = 2 at launch.
    o.inputFile.clear();
    // Nothing is clicked in this short run, so it shows only what the launch scene does with the
    // stored level 4.
    o.seconds = 0.1;
    const SimRun r = sim(o);
    const auto events = r.events();
    ASSERT_GE(events.size(), 2u);
    // Entries 0 and 1 are the launch scene and main_menu_loaded. On a fresh store the third would
    // be Level=1, so finding a scene there also shows that the stored level was not reset.
    EXPECT_EQ(story(events)[2], "scene 2");
    EXPECT_TRUE(fs::exists(scratch("analytics.jsonl")));
}

TEST(SimTest, BadInputIsAClearErrorWithExitOne) {
    struct Case {
        std::string input;
        std::string expected;
    };
    // Readable JSON with wrong content is reported by its path, such as events[0].tap. The fourth
    // case lacks its closing brackets and is not JSON at all, so it can only be placed by line and
    // column.
    const std::vector<Case> cases = {
        {R"({"events": [{"at": 1, "klick": "Canvas"}]})", "events[0].klick: unknown action"},
        {R"({"events": [{"at": -1, "tap": [1, 2]}]})", "events[0].at: expected a time"},
        {R"({"events": [{"at": 1, "tap": [1]}]})", "events[0].tap: expected [x, y]"},
        {R"({"events": [{"at": 1})", "line 1, column"},
        {R"({"screen": [0, 10]})", "screen: expected [width, height]"},
    };
    for (const Case& c : cases) {
        const SimRun r = sim(demo(writeInput("bad.json", c.input)));
        EXPECT_EQ(r.code, 1) << c.input;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("bad.json"), std::string::npos) << r.err;
    }
    SimOptions o = demo("");
    o.fresh = false;
    o.storeFile = scratch("").string(); // a directory is no database
    const SimRun r = sim(o);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(o.storeFile), std::string::npos) << r.err;
}

// An option outside its range is wrong usage, said as such, as the command line itself is read:
// from the program, so that the option's own parsing is part of it.
TEST(SimTest, AnOptionOutsideItsRangeIsWrongUsage) {
    SKIP_WITHOUT_PROCESSES();
    struct Case {
        std::string arguments;
        std::string said;
    };
    // The expected texts are compared whole, newline included, so an extra line of output fails as
    // well. The upper bound 2 is the last scene of the demo build, and adding a scene there
    // changes four of these lines.
    std::vector<Case> cases = {
        {"sim --scene -3", "--scene -3: the build has scenes 0 to 2\n"},
        {"sim --scene -1", "--scene -1: the build has scenes 0 to 2\n"},
        {"sim --scene 3", "--scene 3: the build has scenes 0 to 2\n"},
        {"sim --scene 99999", "--scene 99999: the build has scenes 0 to 2\n"},
        {"sim --fps 0", "--fps 0: expected 1 to 1000 frames per second\n"},
        {"sim --give-up 0", "--give-up 0: expected game seconds above 0\n"},
    };
#ifdef SAWFIELD_HAS_PLAY
    cases.push_back({"play --size 1x1", "--size 1x1: expected WxH, 64 to 16384 points each (540x960)\n"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The quotes keep paths with spaces in one piece. Since popen reads only standard output,
        // 2>&1 is needed to bring in the error text.
        const std::string command = std::string("'") + SAWFIELD_PROGRAM + "' " + c.arguments +
                                    " --fresh --build '" + kDemo + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_TRUE(pipe);
        std::string said;
        char buffer[256];
        // fgets returns at most 255 characters at a time, and appending joins longer lines again.
        // Reading to the end before pclose keeps the program from writing into a closed pipe.
        while (std::fgets(buffer, sizeof buffer, pipe))
            said += buffer;
        // pclose gives a wait status, not the exit code. WIFEXITED has to hold before WEXITSTATUS
        // means anything, since a program ended by a signal has no exit code. Wrong usage exits
        // with 2, where the bad input above gives 1.
        const int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << said;
        EXPECT_EQ(WEXITSTATUS(status), 2) << said;
        EXPECT_EQ(said, c.said);
    }
}

TEST(SimTest, CheckNamesTheBrokenFileAndPlace) {
    // A copy of the demo build with one scene broken.
    const fs::path dir = scratch("broken-build");
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::copy_file(kSource + "/content/frame-demo/build.json", dir / "build.json");
    fs::copy_file(kSource + "/content/frame-demo/overlay.json", dir / "overlay.json");
    fs::copy_file(kSource + "/content/frame-demo/scenes/level-01.json", dir / "scenes/level-01.json");
    // The demo reaches the launch scene and the assets one folder up: the copy marks that
    // folder as the top of its content tree, as the repository's root is marked.
    std::ofstream(dir.parent_path() / ".sawfield-root") << "";
    fs::create_directories(dir.parent_path() / "scenes");
    fs::create_directories(dir / "../assets");
    // These two files lie beside the copied build, out of reach of the remove_all above, and
    // copy_file reports an error when its target exists unless told to overwrite.
    fs::copy_file(kSource + "/content/scenes/launch.json", dir.parent_path() / "scenes/launch.json",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(kSource + "/content/assets/ui.json", dir.parent_path() / "assets/ui.json",
                  fs::copy_options::overwrite_existing);
    // The field of view is a word where a number belongs. The other files are plain copies, so the
    // check must count exactly one error, and its path leads from the file through object 0 and
    // component 0 to the field.
    std::ofstream(dir / "scenes/level-02.json") << R"({"name": "Level02", "objects": [
        {"name": "Main Camera", "components": [{"type": "Camera", "fields": {"fieldOfView": "wide"}}]}]})";
    std::ostringstream out, err;
    EXPECT_EQ(runCheck((dir / "build.json").string(), out, err), 1);
    EXPECT_NE(err.str().find("level-02.json: objects[0].components[0].fields.fieldOfView: expected a number"),
              std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find(": 1 error"), std::string::npos) << err.str();
    std::ostringstream out2, err2;
    // The untouched demo must pass, which shows that the failure above comes from the edit and not
    // from the build it was copied from.
    EXPECT_EQ(runCheck(kDemo, out2, err2), 0) << err2.str();
}

TEST(SimTest, CheckRefusesAPieceFieldThatBreaksItsContract) {
    // The shipped build with one level whose second colour group is misnamed.
    const fs::path dir = scratch("field-build");
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* sub : {"scenes", "templates", "assets"})
        fs::copy(kSource + "/content/" + sub, dir / sub, fs::copy_options::recursive);
    fs::copy_file(kSource + "/content/build.json", dir / "build.json");
    std::ifstream in(dir / "scenes/level-02.json");
    // An ordered_json keeps the keys in file order, so the rewritten scene has the same members in
    // the same sequence as the shipped one, apart from the changed name.
    auto scene = nlohmann::ordered_json::parse(in);
    // The same file is written again below, so the reader is closed first.
    in.close();
    // The reference makes the edit land in the parsed scene itself. The result is still valid JSON
    // with fields of the right type, so only a check of how the groups are named can refuse it.
    for (auto& o : scene["objects"])
        if (o.value("name", "") == "Field") o["children"][1]["name"] = "two";
    std::ofstream(dir / "scenes/level-02.json") << scene.dump(1);
    std::ostringstream out, err;
    EXPECT_EQ(runCheck((dir / "build.json").string(), out, err), 1);
    EXPECT_NE(err.str().find("level-02.json: Field"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("\"two\""), std::string::npos) << err.str();
    std::ostringstream out2, err2;
    EXPECT_EQ(runCheck(kSource + "/content/build.json", out2, err2), 0) << err2.str();
}

TEST(SimTest, MakeLevelRefusesABadPictureAndMakesAScene) {
    // Columns count from 1: the two R cells are known, and X is the third character.
    const std::string bad = writeInput("bad.txt", "RRX\n");
    MakeLevelOptions o;
    o.picture = bad;
    std::ostringstream out, err;
    EXPECT_EQ(runMakeLevel(o, out, err), 1);
    EXPECT_NE(err.str().find("line 1, column 3: unknown palette character 'X'"), std::string::npos)
        << err.str();

    o.picture = writeInput("ok.txt", "RRBB\nRRBB\n----\n");
    o.out = scratch("made.json").string();
    std::ostringstream out2, err2;
    ASSERT_EQ(runMakeLevel(o, out2, err2), 0) << err2.str();
    std::ifstream in(o.out);
    const auto scene = nlohmann::json::parse(in);
    // Points into the parsed scene, which therefore has to outlive it. The assertion after the
    // loop stops the test before a null pointer is followed.
    const nlohmann::json* field = nullptr;
    for (const auto& obj : scene["objects"])
        if (obj.value("name", "") == "Field") field = &obj;
    ASSERT_NE(field, nullptr);
    const auto& groups = (*field)["children"];
    ASSERT_EQ(groups.size(), 3u); // "0" red, "1" blue, then "-1" grey
    EXPECT_EQ(groups[0]["name"], "0");
    EXPECT_EQ(groups[1]["name"], "1");
    EXPECT_EQ(groups[2]["name"], "-1");
    // Each R is a piece of its own: two rows of two make four.
    EXPECT_EQ(groups[0]["children"].size(), 4u);
    // Group names and saw indexes count differently. Blue is group "1" as the second colour met,
    // but its saw index is "4", its place in the palette, the same value the PNG test below gets
    // for blue. Grey has a group but no saw.
    EXPECT_EQ((*field)["components"][0]["fields"]["SawMaterialsIndexes"], nlohmann::json({"0", "4"}));
}

// The upper corners hold a wall door and up to two object doors; one more is refused in words.
TEST(SimTest, MakeLevelPutsTheDoorsInTheUpperCorners) {
    struct Case {
        std::string wall;
        std::vector<std::string> objects;
        std::vector<std::string> made; // door name at x, in order; empty: refused
    };
    // There are two places, x 4.3 and x -4.3. The first object door takes 4.3; the other place
    // goes to a second object door or to the wall door. A wall door with two object doors makes
    // three, as do three object doors, and both are refused.
    const Case cases[] = {
        {"", {"Cookie", "Dart"}, {"ObjectDoor 4.3", "ObjectDoor2 -4.3"}},
        {"Wall02", {"Emoji"}, {"WallDoor -4.3", "ObjectDoor 4.3"}},
        {"Wall02", {"Emoji", "Dart"}, {}},
        {"", {"Coin", "Dart", "Emoji"}, {}},
    };
    for (const Case& c : cases) {
        MakeLevelOptions o;
        o.picture = writeInput("doors.txt", "RRBB\nRRBB\n");
        o.out = scratch("doors.json").string();
        o.recipe.wallDoor = c.wall;
        o.recipe.objectDoors = c.objects;
        std::ostringstream out, err;
        const int code = runMakeLevel(o, out, err);
        if (c.made.empty()) {
            EXPECT_EQ(code, 1);
            // The message counts object doors alone, so the refused case with a wall door says 2
            // times, not 3.
            EXPECT_NE(err.str().find("--object-door given " + std::to_string(c.objects.size()) + " times"),
                      std::string::npos)
                << err.str();
            continue;
        }
        ASSERT_EQ(code, 0) << err.str();
        std::ifstream in(o.out);
        const auto scene = nlohmann::json::parse(in);
        std::vector<std::string> made;
        for (const auto& obj : scene["objects"]) {
            const std::string name = obj.value("name", "");
            // ColorDoor also contains "Door" but is asked for by neither option, so it is left out
            // by name.
            if (name.find("Door") == std::string::npos || name == "ColorDoor") continue;
            std::ostringstream at;
            // A stream prints six significant digits by default, so a coordinate stored as a float
            // reads 4.3 here, without a tail of rounding digits.
            at << name << ' ' << obj["position"][0].get<float>();
            made.push_back(at.str());
        }
        EXPECT_EQ(made, c.made) << c.wall;
    }
}

TEST(SimTest, APngSnapsEachPixelToThePalette) {
    // 3 x 1: a near-red pixel, a transparent one, a near-blue one.
    const unsigned char pixels[] = {240, 50, 40, 255, 0, 0, 0, 0, 20, 140, 230, 255};
    // Four bytes a pixel, red, green, blue and alpha, make a row of 3 * 4 = 12 bytes, the stride
    // passed as the last argument.
    const std::string path = scratch("tiny.png").string();
    ASSERT_NE(stbi_write_png(path.c_str(), 3, 1, 4, pixels, 3 * 4), 0);
    std::string error;
    const auto picture = readPicture(path, error);
    ASSERT_TRUE(picture) << error;
    // 240, 50, 40 is not an exact palette colour but lands on red, entry 0, and 20, 140, 230 lands
    // on blue, entry 4. The middle pixel has alpha 0 and becomes kEmpty, not the palette's darkest
    // colour.
    EXPECT_EQ(picture->cells, (std::vector<int>{0, kEmpty, 4}));
    // A .png name with text inside: the contents must be found wrong, and the error has to carry
    // the file's name.
    std::ofstream(scratch("not.png")) << "not a picture";
    EXPECT_FALSE(readPicture(scratch("not.png").string(), error));
    EXPECT_NE(error.find("not.png: cannot read the picture as PNG"), std::string::npos) << error;
}

} // namespace
} // namespace sf
