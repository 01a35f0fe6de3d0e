/*
 * Assembles a playable world from settings and drives it a frame at a time. open works in stages
 * (build, script, store, world, players) and gives up with null at the first that fails, so a
 * returned session is complete. start then loads the first scene, and each tick gathers input
 * before the world runs its frame.
 */
#include "app/Session.h"

#include "app/Autoplay.h"
#include "app/Content.h"
#include "app/Stats.h"
#include "platform/scene/World.h"

#include <filesystem>
#include <ostream>

namespace sf {

std::unique_ptr<Session> Session::open(const SessionSettings& s, std::ostream& err, bool* wrongUsage) {
    if (wrongUsage) *wrongUsage = false;
    std::unique_ptr<Session> session(new Session());
    session->settings_ = s;
    const std::string buildFile = s.buildFile.empty() ? bundledBuildFile() : s.buildFile;
    std::vector<std::string> errors;
    session->build_ = loadGameBuild(buildFile, errors);
    if (!session->build_) {
        for (auto& e : errors)
            err << e << '\n';
        return nullptr;
    }
    const int scenes = session->build_->sceneCount();
    if (scenes < 2) {
        err << buildFile << ": scenes: expected a launch scene and at least one level scene, got " << scenes
            << '\n';
        return nullptr;
    }
    if (s.scene && (*s.scene < 0 || *s.scene >= scenes)) {
        err << "--scene " << *s.scene << ": the build has scenes 0 to " << scenes - 1 << '\n';
        if (wrongUsage) *wrongUsage = true;
        return nullptr;
    }
    if (!s.inputFile.empty()) {
        std::string error;
        session->script_ = InputScript::load(s.inputFile, error);
        if (!session->script_) {
            err << error << '\n';
            return nullptr;
        }
    }
    std::unique_ptr<SettingsStore> store;
    // Stays empty for an in-memory store, which is what skips the analytics file further down.
    std::string dataDir;
    try {
        if (s.fresh) {
            store = SettingsStore::inMemory();
        } else {
            const std::string path = s.storeFile.empty() ? SettingsStore::defaultPath() : s.storeFile;
            store = SettingsStore::openFile(path);
            dataDir = std::filesystem::path(path).parent_path().string();
        }
    } catch (const StoreError& e) {
        err << e.what() << '\n';
        return nullptr;
    }

    WorldSettings ws;
    ws.seed = s.seed;
    // Both sides must be above 0 for the settings to win: 800 by 0 falls through to the script's
    // screen.
    if (s.screenWidth > 0 && s.screenHeight > 0) {
        ws.screenWidth = s.screenWidth;
        ws.screenHeight = s.screenHeight;
    } else if (session->script_ && session->script_->screenWidth) {
        ws.screenWidth = *session->script_->screenWidth;
        ws.screenHeight = *session->script_->screenHeight;
    }
    session->world_ = std::make_unique<World>(ws, std::move(store));
    World& world = *session->world_;
    if (!dataDir.empty()) {
        auto analytics = std::make_unique<TraceAnalytics>(world.trace());
        try {
            analytics->appendTo(dataDir + "/analytics.jsonl");
        } catch (const std::exception& e) {
            err << e.what() << '\n';
            return nullptr;
        }
        world.setAnalytics(std::move(analytics));
    }
    if (s.autoplay) {
        AutoplaySettings a{.levels = s.levels, .levelSecondsLimit = s.giveUpSeconds, .noInput = s.noInput};
        // The limit can only be lowered here: a giveUpSeconds already below the constant is kept.
        if (s.noInput)
            a.levelSecondsLimit = std::min(a.levelSecondsLimit, AutoplaySettings::kNoInputSecondsLimit);
        session->autoplayer_ = std::make_unique<Autoplayer>(a);
    }
    // The player keeps a pointer into script_, which stays valid because the session lives on the
    // heap and cannot be copied.
    session->player_ = std::make_unique<ScriptPlayer>(session->script());
    return session;
}

// Members are destroyed in reverse order of declaration, so without the reset autoplayer_ would go
// before world_, while the sink added in start still holds a raw pointer to it.
Session::~Session() {
    // The world's teardown still emits trace events that the autoplayer observes.
    world_.reset();
}

// Without an autoplayer this stays false, so a caller's loop needs an end of its own.
bool Session::autoplayDone() const {
    return autoplayer_ && (autoplayer_->finished() || autoplayer_->gaveUp());
}

void Session::start() {
    World& world = *world_;
    // The autoplayer sees the first load too: a run started at a level scene plays it.
    if (autoplayer_)
        world.trace().addSink([&world, p = autoplayer_.get()](const TraceEvent& e) { p->observe(world, e); });
    world.setBuild(build_);
    world.loadScene(settings_.scene.value_or(0));
    world.loadPending();
}

void Session::tick(double seconds, const std::optional<PointerSample>& device) {
    World& world = *world_;
    if (autoplayer_) autoplayer_->beforeFrame(world);
    // The script gets the time at which this frame will end: at 1.0 s with a 0.5 s frame, events
    // up to 1.5 s apply now.
    player_->beforeFrame(world, world.time() + seconds);
    // Comes after the autoplayer and the script, so the device's sample is the last one fed before
    // the frame runs.
    if (device) world.input().feed(device->held, device->pixels);
    if (stats_) stats_->beginFrame();
    world.frame(seconds);
    if (stats_) stats_->endFrame(world);
}

} // namespace sf
