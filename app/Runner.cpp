#include "app/Runner.h"

#include "app/Autoplay.h"
#include "app/Content.h"
#include "platform/ui/Ui.h"
#include "platform/scene/World.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace sf {

std::string bundledBuildFile() {
    if (const char* dir = std::getenv("SAWFIELD_CONTENT")) return std::string(dir) + "/build.json";
    return std::string(SAWFIELD_CONTENT_DIR) + "/build.json";
}

namespace {

// A readable account of the run, built from the trace as it happens.
class Summary {
public:
    void take(const TraceEvent& e) {
        const Json& f = e.fields;
        std::string what;
        if (e.event == "scene") {
            what = "scene " + f["index"].dump() + " " + f["name"].dump();
            ++scenes_;
        } else if (e.event == "status") {
            what = f["name"].get<std::string>();
        } else if (e.event == "analytics") {
            what = "analytics " + f["name"].get<std::string>();
            if (f.contains("level")) what += " (level " + f["level"].dump() + ")";
            const std::string name = f["name"].get<std::string>();
            if (name == "level_completed") ++won_;
            if (name == "level_failed") ++lost_;
        } else if (e.event == "log" && f["level"] == "warning") {
            what = "warning: " + f["message"].get<std::string>();
        } else if (e.event == "setting") {
            settings_[f["key"].get<std::string>()] = f["value"].dump();
        } else if (e.event == "level_done") {
            what = f["line"].get<std::string>();
        } else if (e.event == "input" && f.contains("missed")) {
            what = "input missed: " + f["missed"].get<std::string>();
        }
        if (what.empty()) return;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%8.3f s  ", e.t);
        lines_ << stamp << what << '\n';
    }
    void print(std::ostream& out, double seconds, long frames) const {
        out << lines_.str();
        out << "Ran " << frames << " frames (" << seconds << " s of game time): " << scenes_
            << (scenes_ == 1 ? " scene load, " : " scene loads, ") << won_ << (won_ == 1 ? " level won, " : " levels won, ")
            << lost_ << " lost.\n";
        if (!settings_.empty()) {
            out << "Settings written:";
            for (auto& [k, v] : settings_) out << ' ' << k << '=' << v;
            out << '\n';
        }
    }

private:
    std::ostringstream lines_;
    std::map<std::string, std::string> settings_;
    int scenes_ = 0, won_ = 0, lost_ = 0;
};

// Feeds the script into the pointer, frame by frame.
class ScriptPlayer {
public:
    explicit ScriptPlayer(const InputScript* script) : script_(script) {}

    void beforeFrame(World& world, double frameTime) {
        Input& input = world.input();
        if (releaseDue_) { // a click or tap lifts one frame after it went down
            held_ = false;
            input.feed(false, position_);
            releaseDue_ = false;
        }
        if (!script_) return;
        // What the script does is stamped with the frame it applies in.
        world.trace().setClock(frameTime, world.frameCount() + 1);
        while (next_ < script_->events.size() && script_->events[next_].at <= frameTime + 1e-9)
            apply(world, script_->events[next_++]);
    }

private:
    void apply(World& world, const InputEvent& e) {
        Input& input = world.input();
        switch (e.action) {
        case InputEvent::Action::Click: {
            SceneObject* o = world.find(e.target);
            if (!o) {
                world.trace().emit("input", {{"missed", "no active object \"" + e.target + "\" to click"}});
                world.log().warning("input: no active object \"" + e.target + "\" to click");
                return;
            }
            position_ = UiSystem::centerOf(*o);
            world.trace().emit("input", {{"click", e.target}});
            press(input);
            break;
        }
        case InputEvent::Action::Tap:
            position_ = e.value;
            world.trace().emit("input", {{"tap", {e.value.x, e.value.y}}});
            press(input);
            break;
        case InputEvent::Action::Down:
            position_ = e.value;
            held_ = true;
            input.feed(true, position_);
            break;
        case InputEvent::Action::Move:
            position_ = e.value;
            input.feed(held_, position_);
            break;
        case InputEvent::Action::Up:
            position_ = e.value;
            held_ = false;
            input.feed(false, position_);
            break;
        case InputEvent::Action::Joystick:
            if (auto* stick = world.findComponent<FloatingJoystick>()) stick->setValue(e.value);
            else world.log().warning("input: the scene has no joystick to set");
            break;
        }
    }
    void press(Input& input) {
        held_ = true;
        input.feed(true, position_);
        releaseDue_ = true;
    }

    const InputScript* script_;
    std::size_t next_ = 0;
    bool held_ = false;
    bool releaseDue_ = false;
    Vec2 position_{0};
};

} // namespace

int runSim(const SimOptions& o, std::ostream& out, std::ostream& err) {
    const std::string buildFile = o.buildFile.empty() ? bundledBuildFile() : o.buildFile;
    std::vector<std::string> errors;
    std::shared_ptr<const Build> build = loadGameBuild(buildFile, errors);
    if (!build) {
        for (auto& e : errors) err << e << '\n';
        return 1;
    }
    if (build->sceneCount() < 2) {
        err << buildFile << ": scenes: expected a launch scene and at least one level scene, got "
            << build->sceneCount() << '\n';
        return 1;
    }
    if (o.scene && (*o.scene < 0 || *o.scene >= build->sceneCount())) {
        err << "--scene " << *o.scene << ": the build has scenes 0 to " << build->sceneCount() - 1 << '\n';
        return 1;
    }
    if (o.fps <= 0 || o.fps > 1000) {
        err << "--fps " << o.fps << ": expected 1 to 1000 frames per second\n";
        return 1;
    }
    std::optional<InputScript> script;
    if (!o.inputFile.empty()) {
        std::string error;
        script = InputScript::load(o.inputFile, error);
        if (!script) {
            err << error << '\n';
            return 1;
        }
    }
    std::unique_ptr<SettingsStore> store;
    std::string dataDir;
    try {
        if (o.fresh) {
            store = SettingsStore::inMemory();
        } else {
            const std::string path = o.storeFile.empty() ? SettingsStore::defaultPath() : o.storeFile;
            store = SettingsStore::openFile(path);
            dataDir = std::filesystem::path(path).parent_path().string();
        }
    } catch (const StoreError& e) {
        err << e.what() << '\n';
        return 1;
    }

    WorldSettings ws;
    ws.seed = o.seed;
    if (script && script->screenWidth) {
        ws.screenWidth = *script->screenWidth;
        ws.screenHeight = *script->screenHeight;
    }
    // Declared before the world: the world's teardown still emits trace events it observes.
    std::unique_ptr<Autoplayer> autoplayer;
    World world(ws, std::move(store));
    std::ofstream traceFile;
    if (o.traceFile == "-") {
        world.trace().writeTo(&out);
    } else if (!o.traceFile.empty()) {
        traceFile.open(o.traceFile);
        if (!traceFile) {
            err << o.traceFile << ": cannot write the trace\n";
            return 1;
        }
        world.trace().writeTo(&traceFile);
    }
    if (!dataDir.empty()) {
        auto analytics = std::make_unique<TraceAnalytics>(world.trace());
        try {
            analytics->appendTo(dataDir + "/analytics.jsonl");
        } catch (const std::exception& e) {
            err << e.what() << '\n';
            return 1;
        }
        world.setAnalytics(std::move(analytics));
    }
    const bool printSummary = o.summary && o.traceFile != "-";
    Summary summary;
    if (printSummary) world.trace().addSink([&summary](const TraceEvent& e) { summary.take(e); });

    world.setBuild(build);
    world.loadScene(o.scene.value_or(0));
    world.loadPending();

    if (o.autoplay) {
        autoplayer = std::make_unique<Autoplayer>(AutoplaySettings{.levels = o.levels});
        std::ostream& lines = o.traceFile == "-" ? err : out;
        autoplayer->onLine = [&lines](const std::string& line) { lines << line << '\n' << std::flush; };
        world.trace().addSink([&world, p = autoplayer.get()](const TraceEvent& e) { p->observe(world, e); });
    }
    const double defaultSeconds = o.autoplay ? 1e9 : (script ? script->lastEventTime() : 0.0) + 5.0;
    const double seconds = o.seconds ? *o.seconds : defaultSeconds;
    const double dt = 1.0 / o.fps;
    const long frames = std::lround(std::min(seconds * o.fps, 9e15));
    ScriptPlayer player(script ? &*script : nullptr);
    long f = 1;
    try {
        for (; f <= frames; ++f) {
            if (autoplayer) {
                if (autoplayer->finished() || autoplayer->gaveUp()) break;
                autoplayer->beforeFrame(world);
            }
            player.beforeFrame(world, world.time() + dt);
            world.frame(dt);
        }
    } catch (const StoreError& e) { // the settings file refused a write: say so rather than abort
        err << e.what() << '\n';
        return 1;
    }
    if (printSummary) summary.print(out, world.time(), f - 1);
    if (autoplayer && !autoplayer->finished()) {
        err << "autoplay: won " << autoplayer->levelsWon() << " of " << o.levels << " levels"
            << (autoplayer->gaveUp() ? " (gave up a level)" : " before the time ran out") << '\n';
        return 1;
    }
    return 0;
}

} // namespace sf
