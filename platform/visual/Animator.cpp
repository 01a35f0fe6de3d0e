/*
 * Keeps named bool parameters in a map and reports changes to the trace. Setting an unknown name
 * to false stores it without an event, since it already read as false.
 */
#include "platform/visual/Animator.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace sf {

void Animator::describe(Fields& f) {
    f.field("controller", controller);
    std::vector<std::string> names;
    for (auto& [name, value] : bools_)
        names.push_back(name);
    f.field("bools", names);
    std::map<std::string, bool> declared;
    // Reads the old map, so bools_ is replaced only afterwards: names still listed keep their
    // values, new ones start false, dropped ones go.
    for (auto& name : names)
        declared[name] = getBool(name);
    bools_ = std::move(declared);
}

void Animator::setBool(const std::string& name, bool value) {
    const bool before = getBool(name);
    bools_[name] = value;
    // Only changes: a designer reads Walk / Idle switching, not the same value every frame.
    if (before != value && attached())
        world().trace().emit("animator",
                             {{"object", object().path()}, {"parameter", name}, {"value", value}});
}

bool Animator::getBool(const std::string& name) const {
    const auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

} // namespace sf
