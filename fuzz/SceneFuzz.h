// What the scene fuzz targets share: the shipped build's templates and assets, read once, and a
// scene read, built and checked as `check` does. A hub or a runner scene that checks clean is
// then played for a few seconds by the autoplayer, so that what its components do in play (zones
// paying, pickups, the chain of pieces) meets the fuzzed values too. Any error line, or a store
// that refuses a value, is a sound answer; a crash, a sanitizer report or a hang is a fault.
#pragma once

#include "app/Autoplay.h"
#include "app/Components.h"
#include "app/Content.h"
#include "platform/files/SceneFile.h"
#include "platform/files/SceneFileParser.h"
#include "platform/scene/World.h"
#include "platform/store/SettingsStore.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sf::fuzz {

inline const BuildContent& shippedContent() {
    static const std::unique_ptr<BuildContent> content = [] {
        std::vector<std::string> errors;
        auto c = readBuildContent(SAWFIELD_CONTENT_DIR "/build.json", gameRegistry(), errors, false);
        if (!c || !errors.empty()) __builtin_trap(); // the shipped build must read cleanly
        c->layers.publish();
        return c;
    }();
    return *content;
}

// A shipped scene as a document, for the targets that add to it.
inline const Json& shippedScene(const std::string& file) {
    static std::map<std::string, Json> scenes;
    auto it = scenes.find(file);
    if (it == scenes.end()) {
        std::vector<std::string> errors;
        auto doc = readJsonFile(SAWFIELD_CONTENT_DIR "/scenes/" + file, errors);
        if (!doc) __builtin_trap(); // a shipped scene must read cleanly
        it = scenes.emplace(file, std::move(*doc)).first;
    }
    return it->second;
}

// Reads `scene` as the scene file "fuzz.json" of a build holding the shipped templates and assets
// (shared read-only: the scene only links to them), dry-runs it with the game's checks and, when
// nothing is wrong and `playFrames` > 0, plays it for that many frames of 0.1 s.
inline void checkAndPlay(const Json& scene, int playFrames) {
    const BuildContent& shipped = shippedContent();
    auto content = std::make_unique<BuildContent>();
    content->buildFile = shipped.buildFile;
    content->registry = shipped.registry;
    content->layers = shipped.layers;
    for (auto& [name, t] : shipped.templateByName)
        content->templateByName[name] = t;
    content->materials = shipped.materials;
    content->sprites = shipped.sprites;
    content->physicMaterials = shipped.physicMaterials;
    std::vector<std::string> errors;
    SceneFileParser parser(*content, errors);
    content->scenes.push_back(parser.readScene("fuzz.json", scene));
    dryRun(*content, errors, gameSceneCheck());
    if (!errors.empty() || playFrames <= 0) return;

    const auto build = std::make_shared<const FileBuild>(std::move(content));
    Autoplayer autoplayer({.levels = 1, .levelSecondsLimit = 60}); // outlives the world's teardown
    World world(WorldSettings{}, SettingsStore::inMemory());
    world.trace().addSink([&](const TraceEvent& e) { autoplayer.observe(world, e); });
    try {
        world.setBuild(build);
        world.loadScene(0);
        world.loadPending();
        for (int i = 0; i < playFrames && !autoplayer.finished() && !autoplayer.gaveUp(); ++i) {
            autoplayer.beforeFrame(world);
            world.frame(0.1);
        }
    } catch (const StoreError&) { // refused by the store: sim says so and exits 1
    }
}

// A scene made from the input: a whole scene (an object), or objects (an array) added to the
// shipped scene `base`; nullopt for anything else.
inline std::optional<Json> sceneFromInput(const std::uint8_t* data, std::size_t size, const char* base) {
    std::vector<std::string> errors;
    std::optional<Json> doc =
        parseJson(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", errors);
    if (!doc) return std::nullopt;
    if (doc->is_object()) return doc;
    if (!doc->is_array()) return std::nullopt;
    Json scene = shippedScene(base);
    for (auto& o : *doc)
        scene["objects"].push_back(std::move(o));
    return scene;
}

} // namespace sf::fuzz
