// The autoplayer's part for one kind of scene. The app's autoplayer runs the flow every scene
// shares (the start tap, a look at the end panel, continue or retry, one line per level, giving
// up after a time limit); between the start and the end it hands each frame to the player of the
// scene's kind, which plays as a sensible player would through the same pointer and joystick a
// player uses. Each game folder offers the player of its kind beside its components, so the app
// never names the kinds.
#pragma once

#include "platform/core/Json.h"
#include "platform/core/Math.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sf {

class World;
struct TraceEvent;

// The pointer and joystick as the autoplayer works them. A tap goes down now, lifts one frame
// later, and then leaves two idle frames, as a finger would.
class AutoplayPointer {
public:
    explicit AutoplayPointer(World& world) : world_(world) {}
    void tap(Vec2 pixels);
    // A drag: down, moves while held, up.
    void down(Vec2 pixels);
    void move(Vec2 pixels);
    void up(Vec2 pixels);
    // The floating joystick's values from now on (a warning when the scene has none).
    void joystick(Vec2 value);
    bool held() const { return held_; }
    // What a player's hand did so far: presses (a tap or the start of a drag), turns of a held
    // drag (a sideways sweep back after one of at least kSwipePixels the other way) and pushes
    // of the joystick from rest.
    int inputs() const { return inputs_; }
    static constexpr float kSwipePixels = 40;
    // Called by the autoplayer before every frame: lifts a tap. True while the pointer is busy
    // (a tap lifting or its idle frames), when nobody else may act this frame.
    bool beforeFrame();

private:
    World& world_;
    Vec2 at_{0};
    bool held_ = false;
    bool releaseDue_ = false;
    int idleFrames_ = 0;
    int inputs_ = 0;
    float swipeFrom_ = 0;    // x where the drag's current sweep was last seen going on
    int swipeDirection_ = 0; // of that sweep: -1 left, 1 right, 0 none yet
    Vec2 stick_{0};
};

class ScenePlayer {
public:
    virtual ~ScenePlayer() = default;
    // One frame of play, after the start tap and before an end panel shows. Returns how many
    // frames to wait before the next call (0: the next frame).
    virtual int play(World& world, AutoplayPointer& pointer) = 0;
    // Every trace event of the run while this scene is loaded.
    virtual void observe(World& world, const TraceEvent& e) {}
    // The level started (counters start again) and the level ended (a last count).
    virtual void levelStarted(World& world) {}
    virtual void levelEnded(World& world) {}
    // The middle of the level's line ("12 throws, 34.5 s, 210 pieces cut") and its fields in the
    // "level_done" event, both given the level's game seconds.
    virtual std::string describe(double seconds) const = 0;
    virtual Json fields(double seconds) const = 0;
};

// Makes the player for a loaded scene, or nullptr when the scene is not of its kind.
using ScenePlayerFactory = std::function<std::unique_ptr<ScenePlayer>(World& world)>;

class ScenePlayers {
public:
    void add(ScenePlayerFactory factory) { factories_.push_back(std::move(factory)); }
    // The first kind that claims the scene, or nullptr.
    std::unique_ptr<ScenePlayer> playerFor(World& world) const;

private:
    std::vector<ScenePlayerFactory> factories_;
};

} // namespace sf
