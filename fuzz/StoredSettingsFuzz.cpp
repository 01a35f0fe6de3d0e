// Fuzzes what the game reads from the settings store: each input chooses a scene of the shipped
// build and puts, under any of the keys that scene reads (the level, the money, the upgrade
// panel's levels and prices, the saw upgrades, every key of its zones), any value a file could
// hold: any 64-bit int, any double (infinities, not-a-number, beyond the float range), and the
// edges of each first. The scene is then played for two seconds by the autoplayer, with every
// zone and upgrade button tried each frame. Any warning is a sound answer; a crash, a sanitizer
// report or a hang is a fault, and so is a write the file store would refuse (not a number), a
// wallet that holds no finite amount, or one that gains more than play can earn.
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
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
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

// The keys every scene may read, and per scene of the build the keys of its zones.
struct GameKeys {
    std::vector<std::string> common;
    std::vector<std::vector<std::string>> perScene;
    std::vector<int> zoneScenes; // the build indices of the scenes holding zones (the hubs)
};

const GameKeys& gameKeys() {
    static const GameKeys keys = [] {
        GameKeys k;
        k.common = {sf::Key::Level,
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
        for (const sf::Json& scene : buildList["scenes"]) {
            const sf::Json sceneFile = sf::Json::parse(std::ifstream(dir / scene.get<std::string>()));
            std::vector<std::string> zones;
            zoneNames(sceneFile["objects"], zones);
            if (!zones.empty()) k.zoneScenes.push_back(static_cast<int>(k.perScene.size()));
            std::vector<std::string>& own = k.perScene.emplace_back(k.common);
            for (const std::string& z : zones)
                for (const char* prefix : {"IsBought", "NeedMoneyCount", "Level"})
                    own.push_back(prefix + z);
        }
        return k;
    }();
    return keys;
}

// Values at the edges of what the keys and our types can hold, where faults gather.
constexpr double kEdges[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.5,
                             2147483647.0,
                             -2147483648.0,
                             4294967298.0,
                             3e38,
                             -3e38,
                             1e39,
                             -1e30,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min()};

// The input's choices while it lasts, then a generator seeded from the whole input: every key gets
// a value in every run (most faults need one key at an edge, and a run costs a scene's load),
// while the first choices stay the fuzzer's to steer.
class Choices {
public:
    Choices(const std::uint8_t* data, std::size_t size)
        : in_(data, size),
          rest_(std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), size))) {}
    std::uint64_t below(std::uint64_t n) {
        return in_.remaining_bytes() ? in_.ConsumeIntegralInRange<std::uint64_t>(0, n - 1) : rest_() % n;
    }
    std::uint64_t any() { return in_.remaining_bytes() ? in_.ConsumeIntegral<std::uint64_t>() : rest_(); }

private:
    FuzzedDataProvider in_;
    std::mt19937_64 rest_;
};

void put(Choices& in, RawStore& store, const std::string& key) {
    switch (in.below(7)) {
    case 0: { // an edge, as an int where it is whole and fits a file's integer, else as a double
        const double v = kEdges[in.below(std::size(kEdges))];
        if (in.below(2) && std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9e18)
            store.putInt(key, static_cast<std::int64_t>(v));
        else
            store.putFloat(key, v);
        return;
    }
    case 1:
        store.putInt(key, static_cast<std::int64_t>(in.below(7)) - 3); // the values that mean something
        return;
    case 2:
        store.putInt(key, static_cast<std::int64_t>(in.any()));
        return;
    case 3:
        store.putFloat(key, static_cast<double>(in.below(2'000'001)) / 1000 - 1000);
        return;
    case 4:
        store.putInt(key, std::numeric_limits<std::int64_t>::max() - static_cast<std::int64_t>(in.below(4)));
        return;
    case 5:
        store.putFloat(key, std::bit_cast<double>(in.any())); // any double at all
        return;
    default:
        return; // absent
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
    Choices in(data, size);
    const GameKeys& keys = gameKeys();
    // Half the inputs in a hub, where most keys are read; the saw levels' scenes are slow to build.
    const int scene = in.below(2) && !keys.zoneScenes.empty()
                          ? keys.zoneScenes[in.below(keys.zoneScenes.size())]
                          : static_cast<int>(in.below(static_cast<std::uint64_t>(build->sceneCount())));
    auto store = std::make_unique<RawStore>();
    for (const std::string& key : keys.perScene[static_cast<std::size_t>(scene)])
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
    // Two seconds of play earn far less than this, even at the top income level; a stored value
    // carried into the wallet (a price that pays, a paid part beyond its cost) earns more.
    constexpr double kMostEarned = 1e15;
    std::optional<double> start;
    for (int frame = 0; frame < 120; ++frame) {
        if (const sf::MoneyManager* wallet = sf::MoneyManager::Instance(); wallet && !start)
            start = wallet->money();
        autoplayer.beforeFrame(world);
        tryEverything(world);
        world.frame(1.0 / 60);
        if (const sf::MoneyManager* wallet = sf::MoneyManager::Instance()) {
            if (!std::isfinite(wallet->money())) __builtin_trap();
            if (start && double(wallet->money()) - *start > kMostEarned) __builtin_trap();
        }
    }
    return 0;
}
