// The autoplayer: plays the build's scenes as a sensible player would, through the same pointer
// a player uses. It runs the flow every scene shares (taps to start, looks at the end panel,
// presses continue after a success and retry after a failure, gives up a level after a time
// limit, stops after a number of won levels) and hands the play in between to the player of
// the scene's kind, which each game folder provides. After each level it writes one readable
// line and records it in the trace ("level_done"). It is the designers' balancing tool as much
// as a test driver.
#pragma once

#include "frame/ScenePlayer.h"
#include "platform/services/Trace.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sf {

class World;

struct AutoplaySettings {
    int levels = 1;                 // stop after this many won levels
    double levelSecondsLimit = 900; // give up a level after this much game time
    // The player who taps to start and then does nothing: a scene it wins has no stakes. Its
    // first lost level ends the run (it would lose every retry the same way), and it gives up
    // sooner: what no input has not won in two minutes it never wins.
    bool idle = false;
    static constexpr double kIdleSecondsLimit = 120;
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
    bool clickIfActive(World& world, const char* path);
    void endLevel(World& world, bool won);

    AutoplaySettings settings_;
    std::optional<AutoplayPointer> pointer_;
    int waitFrames_ = 0;
    bool finished_ = false;
    bool gaveUp_ = false;
    int won_ = 0;
    // The scene being played and the player of its kind (made once its objects exist).
    std::unique_ptr<ScenePlayer> player_;
    bool playerDue_ = false;
    bool inLevel_ = false;
    int sceneIndex_ = -1;
    std::string sceneName_;
    double levelStart_ = 0;
    // The hand and the wallet during the level: inputs at its start, and every rise and fall of
    // the stored money since (what any kind of scene earns and spends).
    int inputsAtStart_ = 0;
    float money_ = 0;
    double moneyUp_ = 0, moneyDown_ = 0;
    double panelSeen_ = -1;
};

} // namespace sf
