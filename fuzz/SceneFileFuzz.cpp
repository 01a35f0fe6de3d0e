// Fuzzes the scene-file reader: each input is one scene file of a build that holds the
// shipped templates and assets, read, built in a scratch world and checked as `check` does.
// Any error line is a sound answer; a crash, a sanitizer report or a hang is a fault, and so is
// a document the reader takes that nlohmann's parser would read otherwise or not at all.
#include "SceneFuzz.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    const std::optional<sf::Json> doc = sf::parseJson(text, "fuzz.json", errors);
    if (!doc) return 0;
    // What the reader accepts, nlohmann's own parser must accept as the very same tree.
    const sf::Json reference = sf::Json::parse(text, nullptr, false);
    if (reference.is_discarded() || reference.dump() != doc->dump()) __builtin_trap();
    sf::fuzz::checkAndPlay(*doc, 0);
    return 0;
}
