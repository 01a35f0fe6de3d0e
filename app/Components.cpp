/*
 * Gathers what the platform and the game folders register into three tables: component types,
 * scene players and scene checks. Each table is filled on first use and then handed out as the
 * same const object.
 */
#include "app/Components.h"

#include "economy/Register.h"
#include "frame/Register.h"
#include "movement/HubPlayer.h"
#include "movement/Register.h"
#include "movement/RunnerPlayer.h"
#include "sawlevel/Register.h"
#include "sawlevel/SawPlayer.h"

namespace sf {

const Registry& gameRegistry() {
    // A function-local static is built once, even if threads race for the first call. The lambda
    // fills a local registry first, so callers only ever see the finished one.
    static const Registry registry = [] {
        Registry r;
        registerPlatform(r);
        registerFrame(r);
        registerSawlevel(r);
        registerEconomy(r);
        registerMovement(r);
        return r;
    }();
    return registry;
}

const ScenePlayers& gamePlayers() {
    static const ScenePlayers players = [] {
        ScenePlayers p;
        registerSawlevelPlayers(p);
        registerRunnerPlayers(p);
        registerHubPlayers(p);
        return p;
    }();
    return players;
}

const SceneChecks& gameChecks() {
    static const SceneChecks checks = [] {
        SceneChecks c;
        registerFrameChecks(c);
        registerSawlevelChecks(c);
        registerEconomyChecks(c);
        registerMovementChecks(c);
        return c;
    }();
    return checks;
}

} // namespace sf
