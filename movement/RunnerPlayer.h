// The autoplayer's part on a runner track. It steers by dragging the pointer as a thumb would:
// each frame it picks the sideways place on the track that collects the loose pieces ahead of
// the chain and keeps the chain clear of the obstacles it is about to meet or passes now (the
// pieces trail sideways behind the character, the front ones most), then drags towards it, and
// takes the thumb off before the finish line so that the end panel's button takes its tap.
#pragma once

#include "frame/ScenePlayer.h"
#include "platform/core/Handle.h"

#include <vector>

namespace sf {

class PathMover;
class SceneObject;

class RunnerPlayer : public ScenePlayer {
public:
    // The player for a scene with a RunnerLevel, else nullptr.
    static std::unique_ptr<ScenePlayer> makeFor(World& world);

    int play(World& world, AutoplayPointer& pointer) override;
    void observe(World& world, const TraceEvent& e) override;
    void levelStarted(World& world) override;
    std::string describe(double seconds) const override;
    Json fields(double seconds) const override;

private:
    // Something on the track a piece should not touch: its place along the track, its sideways
    // centre and half-width, and what touching it costs.
    struct Hazard {
        float along = 0, lateral = 0, halfWidth = 0, cost = 0;
    };
    void survey(World& world);
    void track(const Vec3& at, float& along, float& lateral) const;
    float chooseLateral(World& world, float playerAlong, float frontAlong, float lateral, int chain) const;

    Ref<PathMover> carrier_; // none on a track in normal mode
    std::vector<Hazard> hazards_;
    float finishAlong_ = 1e9f;
    bool surveyed_ = false;
    float finger_ = 540; // the thumb's x on the screen, pixels
    int picked_ = 0, thrown_ = 0, doors_ = 0, deleted_ = 0, atFinish_ = 0;
};

void registerRunnerPlayers(ScenePlayers& players);

} // namespace sf
