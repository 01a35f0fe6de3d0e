/*
 * Works on scene descriptions already read from JSON: it layers placements, folds long rows of
 * like template instances into compact runs, looks up layers and assets by name, and spells the
 * places used in error lines. Folding goes bottom-up through an object's children and writes
 * positions and scales into one flat float array, which InstanceRun::placement later reads back
 * with the same layout. Folding compares linked template pointers, so it has to come after
 * templates are linked. Layer lookups read the build's own names first and fall back to the global
 * Layers table.
 */
#include "platform/files/SceneFileModel.h"

#include "platform/physics/Physics.h"

#include <charconv>

namespace sf {

// Each field is decided by itself: a value set in `over` replaces the one below, an unset one lets
// it through. With a position in `under` and a scale in `over`, the result has both.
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

Placement InstanceRun::placement(std::size_t i) const {
    Placement p;
    // The stride depends on what the run stores: with position and scale it is 6 floats, so
    // instance 2 starts at 12; with one of them it is 3. The caller keeps i below count, as
    // nothing here checks it.
    const float* v = values.data() + i * ((position ? 3 : 0) + (scale ? 3 : 0));
    if (position) {
        p.position = Vec3(v[0], v[1], v[2]);
        v += 3;
    }
    if (scale) p.scale = Vec3(v[0], v[1], v[2]);
    return p;
}

namespace {

// An instance that sets nothing but where it stands.
bool placedOnly(const ObjectSpec& s) {
    // Anything a run cannot store disqualifies the instance, an unlinked template included. A spec
    // that already carries a run is refused too, so folding again leaves it alone.
    const Placement& p = s.placement;
    return s.templateName && s.instanceOf && !s.run && !s.id && s.components.empty() && s.children.empty() &&
           s.overrides.empty() && !p.name && !p.tag && !p.layer && !p.active && !p.rotation;
}

bool sameRun(const ObjectSpec& a, const ObjectSpec& b) {
    // Both must give the same parts, since one stride serves the whole run. Only `b` is tested
    // with placedOnly; the caller has tested `a`.
    return placedOnly(b) && b.instanceOf == a.instanceOf && b.templateName == a.templateName &&
           b.placement.position.has_value() == a.placement.position.has_value() &&
           b.placement.scale.has_value() == a.placement.scale.has_value();
}

void gather(ObjectSpec& spec) {
    for (ObjectSpec& c : spec.children)
        gather(c);
    const std::size_t n = spec.children.size();
    if (n < kMinInstanceRun) return;
    ThinList<ObjectSpec> kept;
    // Order among the children is kept. With 3 plain objects, 10 equal pieces and 7 equal pieces
    // of another template, the result is 3 objects, one run of 10, and the 7 as they were, being
    // under the minimum of 8.
    for (std::size_t i = 0; i < n;) {
        ObjectSpec& first = spec.children[i];
        std::size_t end = i + 1;
        if (placedOnly(first))
            while (end < n && sameRun(first, spec.children[end]))
                ++end;
        if (end - i < kMinInstanceRun) {
            for (; i < end; ++i)
                kept.push_back(std::move(spec.children[i]));
            continue;
        }
        auto run = std::make_shared<InstanceRun>();
        run->count = static_cast<std::uint32_t>(end - i);
        run->position = first.placement.position.has_value();
        run->scale = first.placement.scale.has_value();
        run->values.reserve(run->count * ((run->position ? 3 : 0) + (run->scale ? 3 : 0)));
        for (std::size_t k = i; k < end; ++k) {
            const Placement& p = spec.children[k].placement;
            if (p.position)
                run->values.insert(run->values.end(), {p.position->x, p.position->y, p.position->z});
            if (p.scale) run->values.insert(run->values.end(), {p.scale->x, p.scale->y, p.scale->z});
        }
        ObjectSpec head;
        head.templateName = first.templateName;
        head.instanceOf = first.instanceOf;
        head.run = std::move(run);
        kept.push_back(std::move(head));
        i = end;
    }
    spec.children = std::move(kept);
}

} // namespace

void gatherInstanceRuns(SceneSpec& scene) {
    // The scene's top-level objects are not folded themselves, only what lies below them.
    for (ObjectSpec& o : scene.objects)
        gather(o);
}

std::string LayerNames::name(int index) const {
    auto it = defined_.find(index);
    return it != defined_.end() ? it->second : Layers::name(index);
}

int LayerNames::index(std::string_view name) const {
    // Unnamed layers have the name "", so an empty query would otherwise match the first of them.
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
    // to_chars writes no terminator, so `end` marks the length; 24 characters hold the 20 digits
    // of the largest 64-bit index. `place` is cleared before `list` is read, so the two must be
    // different strings.
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    place.clear();
    place.reserve(list.size() + 2 + static_cast<std::size_t>(end - digits));
    place.append(list).append(1, '[').append(digits, end).append(1, ']');
}

} // namespace sf
