// The objects of a built tree listed once, and their components grouped by concrete type, for
// the checks that run on every scene a build loads. A check asking which objects hold a T then
// pays one cast per concrete type in the scene instead of one per component, and walks no tree:
// on a field of ten thousand pieces, each with the same two components, that is the difference
// between tens of thousands of casts per question and a handful.
#pragma once

#include "platform/scene/SceneObject.h"

#include <cstddef>
#include <typeinfo>
#include <vector>

namespace sf {

class SceneIndex {
public:
    // Each root followed by its descendants depth-first, the order of World::visitTree.
    explicit SceneIndex(const std::vector<SceneObject*>& roots);

    const std::vector<SceneObject*>& objects() const { return objects_; }

    // The objects holding a live component of type T (or derived), each once, in objects() order.
    template <class T> std::vector<SceneObject*> holding() const {
        std::vector<SceneObject*> out;
        for (std::size_t at :
             positions([](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }))
            out.push_back(objects_[at]);
        return out;
    }
    // Whether any object holds a live T.
    template <class T> bool anyHolds() const {
        for (const Kind& k : kinds_)
            if (dynamic_cast<const T*>(k.sample)) return true;
        return false;
    }
    // By position in objects(): whether the object holds a live component of any of the types.
    template <class... T> std::vector<bool> marks() const {
        std::vector<bool> out(objects_.size());
        for (std::size_t at :
             positions([](const Component& c) { return ((dynamic_cast<const T*>(&c) != nullptr) || ...); }))
            out[at] = true;
        return out;
    }
    // For a question an object answers by the types of its live components (does it hold a
    // T?): whether any object answers yes. One holder of each concrete type is asked.
    template <class Holds> bool anyHolderAnswers(const Holds& holds) const {
        for (const Kind& k : kinds_)
            if (holds(static_cast<const SceneObject&>(*objects_[k.holders.front()]))) return true;
        return false;
    }

private:
    // One concrete component type: a component of it, and the positions of the objects holding
    // one (ascending, each once).
    struct Kind {
        const std::type_info* type;
        const Component* sample;
        std::vector<std::size_t> holders;
    };
    template <class Is> std::vector<std::size_t> positions(const Is& is) const {
        std::vector<const Kind*> matching;
        for (const Kind& k : kinds_)
            if (is(*k.sample)) matching.push_back(&k);
        return merged(matching);
    }
    // The holders of all the kinds, ascending, each once.
    std::vector<std::size_t> merged(const std::vector<const Kind*>& kinds) const;

    std::vector<SceneObject*> objects_;
    std::vector<Kind> kinds_;
};

} // namespace sf
