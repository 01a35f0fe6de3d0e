// The layers scene objects are on: numbers 0..31 with names, defined by a build. Layers
// filter queries; every layer collides with every other.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace sf {

// Layers by number 0..31, with names; "Default" is 0, and 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water", 5 "UI" are built in. Layers filter queries; every layer
// collides with every other.
class Layers {
public:
    static int index(std::string_view name); // -1 when unknown
    static std::string name(int index);      // "" when unnamed or out of range
    static void define(int index, std::string name);
    // Unknown names add nothing.
    static unsigned mask(std::initializer_list<std::string_view> names);
    static bool inMask(int layer, unsigned mask) { return layer >= 0 && layer < 32 && (mask >> layer & 1u); }
    static constexpr unsigned kAll = ~0u;
};

} // namespace sf
