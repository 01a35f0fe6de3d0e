#include "app/Components.h"

#include "economy/Register.h"
#include "frame/Register.h"
#include "movement/Register.h"
#include "movement/RunnerPlayer.h"
#include "sawlevel/Register.h"
#include "sawlevel/SawPlayer.h"

namespace sf {

const Registry& gameRegistry() {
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
        return p;
    }();
    return players;
}

} // namespace sf
