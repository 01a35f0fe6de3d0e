// The autoplayer: plays saw-cutting levels as a sensible player would, through the same
// pointer a player uses. It taps to start, buys the upgrades it can afford, aims each saw
// where its path would cut the most pieces of its colour, presses continue after a success
// (retry after a failure) and stops after a number of levels. After each level it writes
// one readable line and records it in the trace ("level_done"). It is the designers'
// balancing tool as much as a test driver.
#pragma once

#include "platform/core/Math.h"
#include "platform/services/Trace.h"

#include <functional>
#include <string>

namespace sf {

class World;
class PlayerTrigger;

struct AutoplaySettings {
    int levels = 1;               // stop after this many won levels
    double levelSecondsLimit = 900; // give up a level after this much game time
};

class Autoplayer {
public:
    explicit Autoplayer(AutoplaySettings settings) : settings_(settings) {}

    // Called before every frame: may press or release the pointer.
    void beforeFrame(World& world);
    // Fed every trace event of the run.
    void observe(World& world, const TraceEvent& e);
    bool finished() const { return finished_; }
    bool gaveUp() const { return gaveUp_; }
    int levelsWon() const { return won_; }
    // One readable line per finished level.
    std::function<void(const std::string&)> onLine;

private:
    void press(World& world, Vec2 pixels);
    bool clickIfActive(World& world, const char* path);
    bool buyUpgrade(World& world);
    bool aim(World& world, PlayerTrigger& saw);
    void endLevel(World& world, bool won);

    AutoplaySettings settings_;
    bool releaseDue_ = false;
    Vec2 pointer_{0};
    int waitFrames_ = 0;
    bool finished_ = false;
    bool gaveUp_ = false;
    int won_ = 0;
    // The level being played.
    bool inLevel_ = false;
    int sceneIndex_ = -1;
    std::string sceneName_;
    double levelStart_ = 0;
    int throws_ = 0;
    int cut_ = 0;
    double panelSeen_ = -1;
};

} // namespace sf
