// Fuzzes the level maker's picture readers (a PNG when the input starts with the PNG
// signature, else a text grid) and turns every picture read into a level scene.
#include "app/LevelMaker.h"
#include "app/Picture.h"
#include "platform/core/Json.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const sf::Json& levelBase() {
    static const sf::Json base = [] {
        std::vector<std::string> errors;
        auto doc = sf::readJsonFile(SAWFIELD_CONTENT_DIR "/levels/base.json", errors);
        if (!doc) __builtin_trap();
        return *doc;
    }();
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const bool png = size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
    const auto picture =
        png ? sf::parsePngPicture(bytes, "fuzz.png", error) : sf::parseTextPicture(bytes, "fuzz.txt", error);
    if (!picture) {
        if (error.empty()) __builtin_trap(); // a refusal always says why
        return 0;
    }
    if (picture->width < 1 || picture->height < 1 || picture->width > sf::kMaxPictureSide ||
        picture->height > sf::kMaxPictureSide)
        __builtin_trap();
    sf::makeLevel(*picture, sf::LevelRecipe{}, levelBase(), error);
    return 0;
}
