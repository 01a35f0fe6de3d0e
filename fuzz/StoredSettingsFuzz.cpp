// Fuzzes what the game reads from the settings store: each input chooses a scene of the shipped
// build and, for every key the game reads (the level, the money, the upgrade panel's levels and
// prices, the saw upgrades, every zone's keys), nothing or any value a file could hold (any
// 64-bit int, any double: infinities, not-a-number, beyond the float range). The scene is then
// played for two seconds by the autoplayer, with every zone and upgrade button tried each frame.
// Any warning is a sound answer; a crash, a sanitizer report or a hang is a fault, and so is a
// write the file store would refuse (not a number), or a wallet that holds no finite amount.
#include "app/Autoplay.h"
#include "app/Components.h"
#include "app/Content.h"
#include "economy/BuyNewArea.h"
#include "economy/BuyNewThing.h"
#include "economy/MoneyManager.h"
#include "economy/UpgradeArea.h"
#include "economy/UpgradeSystemManager.h"
#include "frame/Key.h"
#include "platform/physics/Collider.h"
#include "platform/scene/World.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// An in-memory store that takes values as a file holds them, beyond our types' range included.
class RawStore : public sf::SettingsStore {
public:
    void putInt(const std::string& key, std::int64_t v) { values_[key] = Value{.isFloat = false, .i = v}; }
    void putFloat(const std::string& key, double v) { values_[key] = Value{.isFloat = true, .f = v}; }
};

const std::string kBuildFile = SAWFIELD_CONTENT_DIR "/build.json";

const std::shared_ptr<const sf::Build>& shippedBuild() {
    static const std::shared_ptr<const sf::Build> build = [] {
        std::vector<std::string> errors;
        auto b = sf::loadGameBuild(kBuildFile, errors);
        if (!b) __builtin_trap(); // the shipped build must load
        return b;
    }();
    return build;
}

// The names of the zones in the build's scene files (their store keys end in them).
void zoneNames(const sf::Json& objects, std::vector<std::string>& out) {
    if (!objects.is_array()) return;
    for (const sf::Json& o : objects) {
        for (const sf::Json& c : o.value("components", sf::Json::array())) {
            const std::string type = c.value("type", "");
            if (type == "BuyNewArea" || type == "UpgradeArea" || type == "BuyNewThing")
                out.push_back(o.value("name", ""));
        }
        zoneNames(o.value("children", sf::Json::array()), out);
    }
}

// Every key the game reads, and the build indices of the scenes holding zones (the hubs).
struct GameKeys {
    std::vector<std::string> keys;
    std::vector<int> zoneScenes;
};

const GameKeys& gameKeys() {
    static const GameKeys keys = [] {
        GameKeys k;
        k.keys = {sf::Key::Level,
                  sf::Key::Money,
                  sf::Key::Button1_Level,
                  sf::Key::Button2_Level,
                  sf::Key::Button3_Level,
                  sf::Key::Button4_Level,
                  sf::Key::Button1_Money,
                  sf::Key::Button2_Money,
                  sf::Key::Button3_Money,
                  sf::Key::Button4_Money,
                  "upg0",
                  "upg1",
                  "upg2"};
        const std::filesystem::path dir = std::filesystem::path(kBuildFile).parent_path();
        const sf::Json buildList = sf::Json::parse(std::ifstream(kBuildFile));
        int index = 0;
        for (const sf::Json& scene : buildList["scenes"]) {
            const sf::Json sceneFile = sf::Json::parse(std::ifstream(dir / scene.get<std::string>()));
            std::vector<std::string> zones;
            zoneNames(sceneFile["objects"], zones);
            if (!zones.empty()) k.zoneScenes.push_back(index);
            for (const std::string& z : zones)
                for (const char* prefix : {"IsBought", "NeedMoneyCount", "Level"})
                    k.keys.push_back(prefix + z);
            ++index;
        }
        return k;
    }();
    return keys;
}

void put(FuzzedDataProvider& in, RawStore& store, const std::string& key) {
    switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
        return; // absent
    case 1:
        store.putInt(key, in.ConsumeIntegralInRange<std::int64_t>(-3, 3)); // the values that mean something
        return;
    case 2:
        store.putInt(key, in.ConsumeIntegral<std::int64_t>());
        return;
    case 3:
        store.putFloat(key, in.ConsumeFloatingPointInRange(-1000.0, 1000.0));
        return;
    default:
        store.putFloat(key, std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>())); // any double at all
    }
}

// Tries every zone and upgrade button, as a player standing in each would.
void tryEverything(sf::World& world) {
    sf::SceneObject* player = world.find("Player");
    sf::Collider* playerCollider = player ? player->getComponent<sf::Collider>() : nullptr;
    for (sf::BuyNewArea* z : world.findComponents<sf::BuyNewArea>())
        z->UnlockNewArea();
    for (sf::UpgradeArea* z : world.findComponents<sf::UpgradeArea>())
        z->SetMoneyToUpgradeArea();
    if (playerCollider)
        for (sf::BuyNewThing* z : world.findComponents<sf::BuyNewThing>())
            z->onTriggerStay(*playerCollider);
    for (sf::UpgradeSystemManager* panel : world.findComponents<sf::UpgradeSystemManager>()) {
        panel->OnClickUpgrade1();
        panel->OnClickUpgrade2();
        panel->OnClickUpgrade3();
        panel->OnClickUpgrade4();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::shared_ptr<const sf::Build>& build = shippedBuild();
    FuzzedDataProvider in(data, size);
    const GameKeys& keys = gameKeys();
    // Half the inputs in a hub, where most keys are read; the saw levels' scenes are slow to build.
    const int scene =
        in.ConsumeBool() && !keys.zoneScenes.empty()
            ? keys.zoneScenes[in.ConsumeIntegralInRange<std::size_t>(0, keys.zoneScenes.size() - 1)]
            : in.ConsumeIntegralInRange(0, build->sceneCount() - 1);
    auto store = std::make_unique<RawStore>();
    for (const std::string& key : keys.keys)
        put(in, *store, key);

    sf::Autoplayer autoplayer(sf::AutoplaySettings{.levels = 1}); // outlives the world, which it observes
    sf::World world(sf::WorldSettings{}, std::move(store));
    world.setLog(std::make_unique<sf::StdLog>(world.trace(), false));
    world.trace().addSink([](const sf::TraceEvent& e) {
        // What the file store would refuse: it cannot hold not-a-number.
        if (e.event == "setting" && e.fields["type"] == "float" && !e.fields["value"].is_number())
            __builtin_trap();
    });
    world.trace().addSink([&world, &autoplayer](const sf::TraceEvent& e) { autoplayer.observe(world, e); });
    world.setBuild(build);
    world.loadScene(scene);
    world.loadPending();
    for (int frame = 0; frame < 120; ++frame) {
        autoplayer.beforeFrame(world);
        tryEverything(world);
        world.frame(1.0 / 60);
        if (const sf::MoneyManager* wallet = sf::MoneyManager::Instance())
            if (!std::isfinite(wallet->money)) __builtin_trap();
    }
    return 0;
}
