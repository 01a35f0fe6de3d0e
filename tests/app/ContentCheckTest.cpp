// What `sawfield check` finds of the game's own contracts in the shipped content: the named
// children that components look up at run time, and scene bindings that repeat what the
// overlay already does. Each case edits a copy of the shipped build.
#include "app/Commands.h"
#include "app/Runner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace sf {
namespace {

namespace fs = std::filesystem;
using OJson = nlohmann::ordered_json;

// A copy of the shipped build whose overlay template `edit` has changed.
fs::path shippedWithOverlay(const std::string& name, const std::function<void(OJson& canvas)>& edit) {
    // The folder is wiped first because the same name is used for several edits in a row. fs::copy
    // is not told to overwrite, so files left from the previous case would make it throw.
    const fs::path dir = processTempDir("sawfield-contentcheck") / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string source = SAWFIELD_SOURCE_DIR "/content";
    for (const char* sub : {"scenes", "templates", "assets"})
        fs::copy(source + "/" + sub, dir / sub, fs::copy_options::recursive);
    fs::copy_file(source + "/build.json", dir / "build.json");
    std::ifstream in(dir / "templates/level-ui.json");
    OJson templates = OJson::parse(in);
    // Closed here because the same path is opened for writing a few lines below.
    in.close();
    // Taken by reference, so the edit lands in `templates` and reaches the file. Only the template
    // named "Canvas" is handed to `edit`; the others are written back with their content
    // unchanged.
    for (OJson& t : templates["templates"])
        if (t["name"] == "Canvas") edit(t);
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the build path is returned.
    std::ofstream(dir / "templates/level-ui.json") << templates.dump(2);
    return dir / "build.json";
}

// The entry named `name` of the list `list` of `holder` (its "children", a scene's "objects").
OJson& named(OJson& holder, const char* list, const std::string& name) {
    // The returned reference points into the document itself, which is how callers rename or
    // change an entry in place. An entry without a "name" reads as "" and is passed over. A
    // missing list is treated as having no entries.
    for (OJson& c : holder[list])
        if (c.value("name", "") == name) return c;
    // ADD_FAILURE marks the test as failed but lets it go on, so a valid reference must still be
    // returned; `holder` serves for that.
    ADD_FAILURE() << "no " << name << " in " << list;
    return holder;
}

// Calls nest to walk down a path: child(child(canvas, "UpgradePanel"), "Upgrade1") is the entry at
// UpgradePanel/Upgrade1.
OJson& child(OJson& object, const std::string& name) {
    return named(object, "children", name);
}

struct Checked {
    int code;
    std::string out, err;
};

// Runs the check in this process with string streams. Errors and warnings both arrive in `err`,
// while the summary goes to `out`, so an empty `err` means no warnings either.
Checked check(const fs::path& build) {
    std::ostringstream out, err;
    const int code = runCheck(build.string(), out, err);
    return {code, out.str(), err.str()};
}

TEST(ContentCheckTest, WhatComponentsLookUpAtRunTimeIsCheckedFirst) {
    struct Case {
        const char* what;
        std::function<void(OJson&)> edit;
        const char* line; // a part of the error, after the scene file
    };
    // Each case breaks one thing a component looks up by name or type, and the expected line names
    // the object that holds the component, the component and the child it needs.
    const Case cases[] = {
        {"an upgrade button's image renamed",
         [](OJson& canvas) {
             child(child(child(canvas, "UpgradePanel"), "Upgrade1"), "Image")["name"] = "Picture";
         },
         "level-01.json: Canvas/UpgradePanel: UpgradeSystemManager needs a child \"Upgrade1/Image\" with an "
         "Image"},
        {"an upgrade button without its Button",
         [](OJson& canvas) {
             OJson& button = child(child(canvas, "UpgradePanel"), "Upgrade2");
             // Removes the third component by position, so this case depends on the Button
             // standing third in the template's list.
             button["components"].erase(2);
         },
         "level-01.json: Canvas/UpgradePanel: UpgradeSystemManager needs a Button on its child \"Upgrade2\""},
        {"the overlay's start button renamed",
         [](OJson& canvas) { child(canvas, "FullscreenButton")["name"] = "StartButton"; },
         "level-01.json: Canvas: UIManager needs a child \"FullscreenButton\" with a Button"},
        {"the tutorial hint gone",
         [](OJson& canvas) { child(canvas, "TutorialUI")["children"] = OJson::array(); },
         "level-01.json: Canvas: UIManager needs a child \"TutorialUI/TapTap\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Checked r = check(shippedWithOverlay("needs", c.edit));
        EXPECT_EQ(r.code, 1);
        // The failure message shows just the first 1500 characters, enough to read without
        // flooding the log.
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err.substr(0, 1500);
    }
    // The unedited build must pass, which shows that the errors above come from the edits and not
    // from the content they started with.
    const Checked shipped = check(SAWFIELD_SOURCE_DIR "/content/build.json");
    EXPECT_EQ(shipped.code, 0) << shipped.err;
    EXPECT_EQ(shipped.err, "") << "the shipped content binds nothing twice";
}

TEST(ContentCheckTest, BindingAHandlerTheOverlayCallsItselfIsAWarning) {
    const fs::path build = shippedWithOverlay("double", [](OJson& canvas) {
        // The two bindings are written differently: this one names only the target and the method,
        // the second names the component UIManager too. Both must be recognised as the overlay's
        // own handler.
        OJson& start = child(canvas, "FullscreenButton");
        // Finds the Button by type, so the order of the components does not matter here. The
        // assignment replaces the whole onClick list.
        for (OJson& c : start["components"])
            if (c["type"] == "Button")
                c["fields"]["onClick"] = OJson::parse(R"([{"target": "Canvas", "method": "TapToStart"}])");
        OJson& next = child(child(canvas, "FullscreenSuccess"), "ContinueButton");
        for (OJson& c : next["components"])
            if (c["type"] == "Button")
                c["fields"]["onClick"] = OJson::parse(
                    R"([{"target": "Canvas", "component": "UIManager", "method": "TapToContinue"}])");
    });
    const Checked r = check(build);
    // Exit code 0 although `err` has text: a double binding is reported but does not fail the
    // build.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(
        r.err.find(
            "level-01.json: Canvas/FullscreenButton: warning: the scene binds UIManager.TapToStart on this "
            "button, and the overlay already calls it"),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("level-01.json: Canvas/FullscreenSuccess/ContinueButton: warning: the scene binds "
                         "UIManager.TapToContinue"),
              std::string::npos)
        << r.err;
    // Warnings leave the build passing, and the summary counts them.
    EXPECT_NE(r.out.find(" warnings"), std::string::npos) << r.out;
}

TEST(ContentCheckTest, TheDocumentedExampleChecksCleanAndEachTapCountsOnce) {
    // Only cleared here; the folder is made when the first documented file is written into it.
    const fs::path dir = processTempDir("sawfield-contentcheck") / "doc";
    fs::remove_all(dir);
    std::ifstream doc(SAWFIELD_SOURCE_DIR "/docs/scene-format.md");
    std::string line, file, text;
    bool inBlock = false;
    // Rebuilds the example's files from the document. `file` holds the path from the latest
    // heading, `inBlock` says whether a JSON block is open, and `text` collects its lines until
    // the closing fence writes them out.
    while (std::getline(doc, line)) {
        // The prefix is 6 characters long and the last backtick ends the path. For a heading that
        // quotes build.json, that backtick is at position 16, so substr(6, 10) gives "build.json".
        if (!inBlock && line.rfind("#### `", 0) == 0)
            file = line.substr(6, line.rfind('`') - 6);
        else if (!inBlock && line == "```json" && !file.empty())
            inBlock = true;
        else if (inBlock && line == "```") {
            // The path may name a subfolder such as scenes, which has to exist before the stream
            // can create the file.
            fs::create_directories((dir / file).parent_path());
            std::ofstream(dir / file) << text;
            inBlock = false;
            // Forgetting the path means a later JSON block without a heading of its own is ignored
            // instead of overwriting this file.
            file.clear();
            text.clear();
        } else if (inBlock)
            text += line + "\n";
    }
    const Checked r = check(dir / "build.json");
    // ASSERT, because the simulation below plays this same build and would only fail in a less
    // clear way.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no warning";

    // One click each on the start, win and continue buttons, in that order and well apart, so the
    // level is started before it is won and won before it is left.
    std::ofstream(dir / "input.json") << R"({"events": [
        {"at": 0.02, "click": "Canvas/FullscreenButton"},
        {"at": 1.0, "click": "Canvas/WinButton"},
        {"at": 2.0, "click": "Canvas/FullscreenSuccess/ContinueButton"}]})";
    SimOptions o;
    o.buildFile = (dir / "build.json").string();
    o.inputFile = (dir / "input.json").string();
    // "-" sends the trace to `out`, where the lines are counted below.
    o.traceFile = "-";
    o.fresh = true;
    o.summary = false;
    // Leaves 1.5 seconds after the last click at 2.0 for its event to reach the trace.
    o.seconds = 3.5;
    std::ostringstream out, err;
    ASSERT_EQ(runSim(o, out, err), 0) << err.str();
    int starts = 0, nexts = 0;
    std::istringstream trace(out.str());
    for (std::string l; std::getline(trace, l);) {
        // The comparison adds 1 for a line that holds the event and 0 otherwise. A tap handled
        // twice would bring the count to 2.
        starts += l.find(R"("name": "OnStart")") != std::string::npos;
        nexts += l.find(R"("name": "OnLoadNextLevel")") != std::string::npos;
    }
    EXPECT_EQ(starts, 1) << out.str();
    EXPECT_EQ(nexts, 1) << out.str();
}

// A build of the shipped launch scene, templates and assets and the given scenes, each a shipped
// scene that `edit` has changed.
fs::path shippedScenes(const std::string& name,
                       const std::vector<std::pair<std::string, std::function<void(OJson&)>>>& scenes) {
    const fs::path dir = processTempDir("sawfield-contentcheck") / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    const std::string source = SAWFIELD_SOURCE_DIR "/content";
    for (const char* sub : {"templates", "assets"})
        fs::copy(source + "/" + sub, dir / sub, fs::copy_options::recursive);
    fs::copy_file(source + "/scenes/launch.json", dir / "scenes/launch.json");
    OJson build = OJson::parse(std::ifstream(source + "/build.json"));
    // Replaces only the scene list; the template and asset lists of the shipped build file stay as
    // they are. Launch keeps index 0, and the given scenes follow from 1 in the order passed.
    build["scenes"] = OJson::array({"scenes/launch.json"});
    for (const auto& [file, edit] : scenes) {
        // Parsed from the shipped file but written to the copy, so the source content is never
        // changed.
        OJson scene = OJson::parse(std::ifstream(source + "/scenes/" + file));
        edit(scene);
        std::ofstream(dir / "scenes" / file) << scene.dump(2);
        build["scenes"].push_back("scenes/" + file);
    }
    std::ofstream(dir / "build.json") << build.dump(2);
    return dir / "build.json";
}

// Looks among a scene's top-level objects, where child() looks among an object's children.
OJson& root(OJson& scene, const std::string& name) {
    return named(scene, "objects", name);
}

TEST(ContentCheckTest, AMechanicNoPlayerCanReachIsAWarning) {
    const fs::path build = shippedScenes(
        "reach",
        {{"runner-01.json",
          [](OJson& s) {
              // Three obstacles around the limits: Beside at x = 8 is wholly outside the 4.5 lane
              // and Beyond at z = 190 is past the finish line. Edge at x = 5.5 has its centre
              // outside the lane too, yet must not be reported, because its width and half a piece
              // of the chain are allowed for.
              OJson& items = root(s, "Items")["children"];
              for (const auto& [name, x, z] :
                   {std::tuple{"Beside", 8.0, 60.0}, std::tuple{"Beyond", 0.0, 190.0},
                    std::tuple{"Edge", 5.5, 100.0}})
                  items.push_back({{"template", "RunnerObstacle2"}, {"name", name}, {"position", {x, 0, z}}});
              // Empties the targets of the canvas's first child, picked by position; the warning
              // below names it Canvas/DoorPointer.
              root(s, "Canvas")["children"][0]["overrides"]["ItemPointer"]["targets"] = OJson::array();
          }},
         {"level-02.json",
          [](OJson& s) {
              // High keeps z = 0 and fails by height alone, while Behind has an ordinary height
              // and fails by its depth of 3. Near, at y = 9 and z = 0, breaks neither rule and is
              // the control.
              for (const auto& [name, y, z] : {std::tuple{"High", 27.0, 0.0}, std::tuple{"Behind", 8.0, 3.0},
                                               std::tuple{"Near", 9.0, 0.0}})
                  s["objects"].push_back(
                      {{"template", "ColorDoor"}, {"name", name}, {"position", {4.0, y, z}}});
          }},
         {"level-36.json",
          [](OJson& s) {
              // The same two faults for doors that bounce saws: one is moved up to y = 27 within
              // the plane, the other is set 5 off the plane at a height of 10.8.
              root(s, "ObjectDoor")["position"] = {4.3, 27.0, 0.0};
              root(s, "WallDoor")["position"] = {-4.3, 10.8, 5.0};
          }},
         {"level-37.json", [](OJson&) {}}});
    const Checked r = check(build);
    // All of these are warnings, so the check still returns 0.
    EXPECT_EQ(r.code, 0) << r.err;
    const char* expected[] = {
        "runner-01.json: Items/Beside: warning: the runner's chain can never touch this: it stands wholly "
        "beside the lane the runner keeps to (|x| within clampingBoundaryInX 4.5, pieces half a piece wider)",
        "runner-01.json: Items/Beyond: warning: the runner's chain can never touch this: it stands beyond "
        "the "
        "finish line",
        "runner-01.json: Canvas/DoorPointer: warning: the item pointer has no target",
        "level-02.json: High: warning: no saw can reach this colour door: its bubble lies",
        "level-02.json: Behind: warning: no saw can reach this colour door: its bubble stands off the saws' "
        "plane z = 0",
        "level-36.json: ObjectDoor: warning: no saw can bounce off this object door: its look lies outside "
        "the play area",
        "level-36.json: WallDoor: warning: no saw can bounce off this wall door: its look stands off the "
        "saws' plane z = 0",
    };
    for (const char* line : expected)
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    // What a player can reach is no warning: an obstacle at the lane's edge, doors within the area.
    EXPECT_EQ(r.err.find("Items/Edge"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("level-02.json: Near"), std::string::npos) << r.err;
    // This scene went in with an edit that does nothing, so its name must not appear in the output
    // at all.
    EXPECT_EQ(r.err.find("level-37.json"), std::string::npos) << r.err;
}

} // namespace
} // namespace sf
