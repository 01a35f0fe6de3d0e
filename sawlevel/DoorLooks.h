// What the three door components share: a door offers several prepared looks, and a model
// belongs to the chosen look when its name contains the name of the chosen type value
// (case-sensitive). The level editor shows the matching models and hides the others; at run
// time the colour and object doors destroy the others.
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Fields.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sf {

class SceneObject;
class World;

template <class E> using TypeNames = std::vector<std::pair<const char*, E>>;

template <class E> std::string_view lookName(const TypeNames<E>& names, E value) {
    for (auto& [n, v] : names)
        if (v == value) return n;
    return {};
}

// Shows the matching models and hides the others; returns the position of the last match, or -1.
int showMatchingModels(const std::vector<Ref<SceneObject>>& models, std::string_view type);
void destroyOtherModels(World& world, const std::vector<Ref<SceneObject>>& models, std::string_view type);

// The "type" field of a door, written in files by the value's name.
template <class E> void describeType(Fields& f, E& value, const TypeNames<E>& names) {
    std::vector<std::pair<std::string, int>> named;
    for (auto& [n, v] : names)
        named.emplace_back(n, static_cast<int>(v));
    int raw = static_cast<int>(value);
    f.enumeration("type", raw, named);
    value = static_cast<E>(raw);
}

} // namespace sf
