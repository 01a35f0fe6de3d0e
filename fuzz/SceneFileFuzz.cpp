// Fuzzes the scene-file reader: each input is one scene file of a build that holds the
// shipped templates and assets, read, built in a scratch world and checked as `check` does.
// Any error line is a sound answer; a crash, a sanitizer report or a hang is a fault, and so is
// a document the reader takes that nlohmann's parser would read otherwise or not at all.
#include "app/Components.h"
#include "app/Content.h"
#include "platform/files/SceneFile.h"
#include "platform/files/SceneFileParser.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

const sf::BuildContent& shippedContent() {
    static const std::unique_ptr<sf::BuildContent> content = [] {
        std::vector<std::string> errors;
        auto c = sf::readBuildContent(SAWFIELD_CONTENT_DIR "/build.json", sf::gameRegistry(), errors, false);
        if (!c || !errors.empty()) __builtin_trap(); // the shipped build must read cleanly
        return c;
    }();
    return *content;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const sf::BuildContent& shipped = shippedContent();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    const std::optional<sf::Json> doc = sf::parseJson(text, "fuzz.json", errors);
    if (!doc) return 0;
    // What the reader accepts, nlohmann's own parser must accept as the very same tree.
    const sf::Json reference = sf::Json::parse(text, nullptr, false);
    if (reference.is_discarded() || reference.dump() != doc->dump()) __builtin_trap();
    sf::BuildContent content;
    content.buildFile = shipped.buildFile;
    content.registry = shipped.registry;
    content.layers = shipped.layers;
    // The templates are shared read-only: the scene only links to them.
    for (auto& [name, t] : shipped.templateByName)
        content.templateByName[name] = t;
    content.materials = shipped.materials;
    content.sprites = shipped.sprites;
    content.physicMaterials = shipped.physicMaterials;
    sf::SceneFileParser parser(content, errors);
    content.scenes.push_back(parser.readScene("fuzz.json", *doc));
    sf::dryRun(content, errors, sf::gameSceneCheck());
    return 0;
}
