// The level controller of a runner track. Tap to start sets it running, which also starts the
// carrier of a path-follower track (the PathMover that moves the character's ancestor); the
// finish line (a TriggerBinding on the character entering it) calls Finish, which stops the run
// and ends the level through the screen flow: won with at least PiecesToWin pieces in the chain
// (1 by default), lost with fewer. Trace: "runner_finish" (pieces, needed, won).
#pragma once

#include "frame/LevelController.h"
#include "platform/core/Handle.h"
#include "platform/scene/Component.h"

namespace sf {

class PathMover;

class RunnerLevel : public Component, public LevelController {
public:
    void describe(Fields& f) override; // FirstMoney, PiecesToWin, carrier; Finish
    void setGameRunning(bool running) override;
    int firstMoney() const override { return FirstMoney; }
    void Finish();
    bool finished() const { return finished_; }

    bool IsGameRunning = false;
    int FirstMoney = 0;
    int PiecesToWin = 1;    // pieces the chain must bring over the finish line
    Ref<PathMover> carrier; // none on a track in normal mode

private:
    bool finished_ = false;
};

} // namespace sf
