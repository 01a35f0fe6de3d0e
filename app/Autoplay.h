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
    int levels = 1; // stop after this many won levels
    // Give up after this much game time without a win, in a level or not: a level that is never
    // won, a retry that loads nothing, a scene in which no level starts.
    double levelSecondsLimit = 900;
    // Out of a level (after a scene load or a level's end) for this long, it gives up sooner: a
    // retry or a scene that starts nothing is not waited for all that time. A run that never
    // sees a level start can never count a win, so this only ends sooner what would not win.
    double idleSecondsLimit = 30;
    // The player who taps to start and then does nothing: a scene it wins has no stakes. Its
    // first lost level ends the run (it would lose every retry the same way), and it gives up
    // sooner: what no input has not won in two minutes it never wins.
    bool noInput = false;
    static constexpr double kNoInputSecondsLimit = 120;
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
    // Why it gave up, one line ("gave up after 900 s of game time without a win: ..."); empty
    // while it has not.
    const std::string& gaveUpWhy() const { return gaveUpWhy_; }
    int levelsWon() const { return won_; }
    // One readable line per finished level.
    std::function<void(const std::string&)> onLine;

private:
    bool clickIfActive(World& world, const char* path);
    void endLevel(World& world, bool won);
    void giveUp(World& world, bool idle);

    AutoplaySettings settings_;
    std::optional<AutoplayPointer> pointer_;
    int waitFrames_ = 0;
    bool finished_ = false;
    bool gaveUp_ = false;
    std::string gaveUpWhy_;
    int won_ = 0;
    // The scene being played and the player of its kind (made once its objects exist).
    std::unique_ptr<ScenePlayer> player_;
    bool playerDue_ = false;
    bool inLevel_ = false;
    int sceneIndex_ = -1;
    std::string sceneName_;
    double levelStart_ = 0;
    double lastWin_ = -1;  // game time of the last win, or of the first frame
    double outSince_ = 0;  // game time of the last scene load or level end
    int lostSinceWin_ = 0; // levels lost since the last win
    // The hand and the wallet during the level: inputs at its start, and every rise and fall of
    // the stored money since (what any kind of scene earns and spends).
    int inputsAtStart_ = 0;
    float money_ = 0;
    double moneyUp_ = 0, moneyDown_ = 0;
    double panelSeen_ = -1;
};

} // namespace sf
