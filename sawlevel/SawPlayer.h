// The autoplayer's part in a saw-cutting level: buys the cheapest upgrade that acts in play
// whenever it can afford one, and aims each saw where its path would cut the most pieces of its
// colour (a ballistic estimate over a coarse grid of the field), else at the nearest piece of
// its colour.
#pragma once

#include "frame/ScenePlayer.h"
#include "platform/core/Handle.h"

namespace sf {

class GManager;
class PlayerTrigger;

class SawPlayer : public ScenePlayer {
public:
    // The player for a scene with a level controller, else nullptr.
    static std::unique_ptr<ScenePlayer> makeFor(World& world);

    int play(World& world, AutoplayPointer& pointer) override;
    void observe(World& world, const TraceEvent& e) override;
    void levelStarted(World& world) override;
    void levelEnded(World& world) override;
    std::string describe(double seconds) const override;
    Json fields(double seconds) const override;

private:
    bool buyUpgrade(World& world, AutoplayPointer& pointer);
    bool aim(World& world, AutoplayPointer& pointer, PlayerTrigger& saw);

    int throws_ = 0;
    int cut_ = 0;
    int wrong_ = 0;          // wrong-colour contacts of all saws
    int upgrades_ = 0;       // upgrades bought
    double moneyEarned_ = 0; // every rise of the wallet, before anything is spent
    double lastMoney_ = 0;
    double startedAt_ = 0;
    double skippableAt_ = -1; // level seconds when the next-level button first showed, or -1
    Ref<GManager> controller_;
};

void registerSawlevelPlayers(ScenePlayers& players);

} // namespace sf
