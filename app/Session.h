// One session of the game, whatever drives it: the build, the settings store, the services
// and the world, the input script and the autoplayer, and one frame at a time. `sim`, `play`
// and the tests all drive a session; none of them has a game loop of its own.
//
//     auto session = Session::open({.fresh = true}, std::cerr);
//     session->world().trace().writeTo(&std::cout); // outputs first: they see the first scene
//     session->start();
//     while (...) session->tick(1.0 / 60);
#pragma once

#include "app/InputScript.h"
#include "app/ScriptPlayer.h"
#include "platform/core/Math.h"
#include "platform/scene/Build.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace sf {

class Autoplayer;
class FrameStats;
class World;

struct SessionSettings {
    std::string buildFile;    // empty: the bundled build
    std::optional<int> scene; // start here instead of the launch scene
    std::string inputFile;    // empty: no input script
    std::string storeFile;    // empty: the user's data directory
    bool fresh = false;       // a new in-memory store (no analytics file either)
    std::uint64_t seed = 1;
    int screenWidth = 0; // 0: the input script's screen, else the world's default
    int screenHeight = 0;
    bool autoplay = false;      // play the levels through the autoplayer
    int levels = 1;             // with autoplay: stop after this many won levels
    bool noInput = false;       // with autoplay: the player who does nothing (AutoplaySettings::noInput)
    double giveUpSeconds = 900; // with autoplay: give up after this much game time without a win
};

// A pointer as a device reports it: held or not, in screen pixels (origin bottom left).
struct PointerSample {
    bool held = false;
    Vec2 pixels{0};
};

class Session {
public:
    // Loads the build and the input script, opens the store and makes the world; nothing
    // runs yet. Returns null after one line per error on `err`; then `*wrongUsage` (if given)
    // says whether the settings themselves were wrong (a scene outside the build) rather than
    // a file they name.
    static std::unique_ptr<Session> open(const SessionSettings& settings, std::ostream& err,
                                         bool* wrongUsage = nullptr);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    World& world() { return *world_; }
    const World& world() const { return *world_; }
    const Build& build() const { return *build_; }
    const SessionSettings& settings() const { return settings_; }
    const InputScript* script() const { return script_ ? &*script_ : nullptr; }
    // With autoplay: the player (its onLine may be set before start), else null.
    Autoplayer* autoplayer() { return autoplayer_.get(); }
    // The autoplayer finished or gave up: further ticks would do nothing useful.
    bool autoplayDone() const;

    // Loads the first scene. Attach trace outputs before, so that they see its load.
    void start();
    // One frame of `seconds`: the autoplayer and the script press the pointer, then the
    // device's pointer if there is one, then the world runs its frame. A store that refuses
    // a write throws StoreError.
    void tick(double seconds, const std::optional<PointerSample>& device = std::nullopt);
    // From now on every tick times the world's frame into `stats` (null: stop). The autoplayer's
    // own thinking before the frame is left out: a player's device does not run it.
    void measureFrames(FrameStats* stats) { stats_ = stats; }

private:
    Session() = default;

    SessionSettings settings_;
    std::shared_ptr<const Build> build_;
    std::optional<InputScript> script_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Autoplayer> autoplayer_;
    std::unique_ptr<ScriptPlayer> player_;
    FrameStats* stats_ = nullptr;
};

} // namespace sf
