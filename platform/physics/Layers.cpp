/*
 * Keeps one table of 32 layer names for the whole program, searched by name or read by number, and
 * turns lists of names into bit masks.
 */
#include "platform/physics/Layers.h"

#include <array>

namespace sf {

namespace {
std::array<std::string, 32>& layerNames() {
    // Built at the first call, so it is ready even for callers that run before main.
    static std::array<std::string, 32> names = {"Default", "TransparentFX", "Ignore Raycast",
                                                "",        "Water",         "UI"};
    return names;
}
} // namespace

int Layers::index(std::string_view name) {
    if (name.empty()) return -1;
    const auto& names = layerNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

std::string Layers::name(int index) {
    return index >= 0 && index < 32 ? layerNames()[static_cast<std::size_t>(index)] : "";
}

void Layers::define(int index, std::string name) {
    if (index >= 0 && index < 32) layerNames()[static_cast<std::size_t>(index)] = std::move(name);
}

unsigned Layers::mask(std::initializer_list<std::string_view> names) {
    unsigned m = 0;
    for (std::string_view n : names)
        if (const int i = index(n); i >= 0) m |= 1u << i;
    // With the built-in names, Water (4) and UI (5) give 16 | 32 = 48.
    return m;
}

} // namespace sf
