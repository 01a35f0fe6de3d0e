// The autoplayer's part in an idle hub: it walks with the joystick as a player would. First it
// fills its ball stack at the shelf, then it buys what it can afford, the cheapest first
// (walking into the zone and standing still until the zone has taken its money), picks up
// money lying on the ground in between, and leaves through the exit once the exit is open and
// nothing affordable is left, or after a while in the hub.
#pragma once

#include "frame/ScenePlayer.h"
#include "platform/core/Handle.h"

#include <vector>

namespace sf {

class SceneObject;
class Zone;

class HubPlayer : public ScenePlayer {
public:
    // The player for a scene with an idle character, else nullptr.
    static std::unique_ptr<ScenePlayer> makeFor(World& world);

    int play(World& world, AutoplayPointer& pointer) override;
    void observe(World& world, const TraceEvent& e) override;
    void levelStarted(World& world) override;
    std::string describe(double seconds) const override;
    Json fields(double seconds) const override;

private:
    struct Goal {
        enum Kind { None, Balls, Zone, Money, Exit, Rest } kind = None;
        Vec2 at{0};
        Ref<sf::Zone> zone;
        Ref<SceneObject> object;
    };
    Goal choose(World& world, Vec2 from);
    bool done(World& world, const Goal& goal) const;
    void steer(AutoplayPointer& pointer, Vec2 stick);

    std::vector<Ref<sf::Zone>> zones_;
    Goal goal_;
    bool standing_ = false; // arrived at the goal, stick released
    double goalSince_ = 0;  // when the goal was chosen
    bool ballsDone_ = false;
    int upgradesThisVisit_ = 0;
    Vec2 stick_{-9};
    double start_ = 0;
    int bought_ = 0, upgrades_ = 0, collected_ = 0, balls_ = 0, refused_ = 0;
    bool refusedNow_ = false;
    int upgradesAtGoal_ = 0;
};

void registerHubPlayers(ScenePlayers& players);

} // namespace sf
