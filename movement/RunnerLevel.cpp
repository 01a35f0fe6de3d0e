/*
 * Starts and stops a run and decides its result. setGameRunning keeps the carrier's motion in step
 * with the running flag, and Finish ends the run once, switches steering off, counts the chain and
 * hands the outcome to the screen overlay.
 */
#include "movement/RunnerLevel.h"

#include "frame/UIManager.h"
#include "movement/MainPlatformManager.h"
#include "movement/SwerveInput.h"
#include "platform/motion/PathMover.h"
#include "platform/scene/Fields.h"
#include "platform/scene/World.h"

#include <algorithm>

namespace sf {

void RunnerLevel::describe(Fields& f) {
    f.field("FirstMoney", FirstMoney);
    f.field("PiecesToWin", PiecesToWin);
    f.field("carrier", carrier);
    f.method("Finish", [this] { Finish(); });
}

void RunnerLevel::setGameRunning(bool running) {
    IsGameRunning = running;
    // After the finish the carrier stays stopped, even if the level is set running again.
    if (PathMover* c = carrier.get()) {
        if (running && !finished_)
            c->Play();
        else
            c->Stop();
    }
}

void RunnerLevel::Finish() {
    // Only the first call during a run counts, so touching the line twice cannot end the level
    // twice.
    if (finished_ || !IsGameRunning) return;
    finished_ = true;
    IsGameRunning = false;
    if (PathMover* c = carrier.get()) c->Stop();
    for (SwerveInput* s : world().findComponents<SwerveInput>())
        s->setEnabled(false);
    const auto* chain = world().findComponent<MainPlatformManager>();
    const int pieces = chain ? chain->pieceCount() : 0;
    // At least one piece is always needed: PiecesToWin 0 still loses with an empty chain.
    const int needed = std::max(1, PiecesToWin);
    const bool won = pieces >= needed;
    // Emitted before the overlay is looked up, so the result is traced even without one.
    world().trace().emit("runner_finish", {{"pieces", pieces}, {"needed", needed}, {"won", won}});
    UIBaseManager* ui = UIManager::Instance();
    if (!ui) {
        world().log().warning(object().path() + ": no screen overlay to end the level on");
        return;
    }
    if (won)
        ui->SuccesGame();
    else
        ui->FailGame();
}

} // namespace sf
