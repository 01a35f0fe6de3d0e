#include "platform/files/SceneFileModel.h"

#include "platform/physics/Physics.h"

#include <charconv>

namespace sf {

Placement Placement::merged(const Placement& under, const Placement& over) {
    Placement p = under;
    if (over.name) p.name = over.name;
    if (over.tag) p.tag = over.tag;
    if (over.layer) p.layer = over.layer;
    if (over.active) p.active = over.active;
    if (over.position) p.position = over.position;
    if (over.rotation) p.rotation = over.rotation;
    if (over.scale) p.scale = over.scale;
    return p;
}

std::string LayerNames::name(int index) const {
    auto it = defined_.find(index);
    return it != defined_.end() ? it->second : Layers::name(index);
}

int LayerNames::index(std::string_view name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (this->name(i) == name) return i;
    return -1;
}

std::vector<std::string> LayerNames::names() const {
    std::vector<std::string> out;
    for (int i = 0; i < 32; ++i)
        if (std::string n = name(i); !n.empty()) out.push_back(n);
    return out;
}

void LayerNames::publish() const {
    for (auto& [i, n] : defined_)
        Layers::define(i, n);
}

const FileTemplate* BuildContent::findTemplate(std::string_view name) const {
    auto it = templateByName.find(name);
    return it == templateByName.end() ? nullptr : it->second;
}

const Material* BuildContent::findMaterial(std::string_view name) const {
    auto it = materials.find(name);
    return it == materials.end() ? nullptr : &it->second;
}

const Sprite* BuildContent::findSprite(std::string_view name) const {
    auto it = sprites.find(name);
    return it == sprites.end() ? nullptr : &it->second;
}

const PhysicMaterial* BuildContent::findPhysicMaterial(std::string_view name) const {
    auto it = physicMaterials.find(name);
    return it == physicMaterials.end() ? nullptr : &it->second;
}

std::string errorLine(const std::string& file, const std::string& place, const std::string& what) {
    return place.empty() ? file + ": " + what : file + ": " + place + ": " + what;
}

// Places are made for every object and component a file holds: each in one allocation.
std::string placeOf(const std::string& parent, std::string_view key) {
    if (parent.empty()) return std::string(key);
    std::string place;
    place.reserve(parent.size() + 1 + key.size());
    return place.append(parent).append(1, '.').append(key);
}

std::string placeOf(const std::string& parent, std::size_t index) {
    std::string place;
    placeOfInto(place, parent, index);
    return place;
}

void placeOfInto(std::string& place, const std::string& list, std::size_t index) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    place.clear();
    place.reserve(list.size() + 2 + static_cast<std::size_t>(end - digits));
    place.append(list).append(1, '[').append(digits, end).append(1, ']');
}

} // namespace sf
