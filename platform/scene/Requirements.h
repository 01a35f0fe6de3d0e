// What a component looks up by name at run time (children of its object, components on
// them, a component somewhere in the scene), declared so that `sawfield check` finds a
// scene that lacks it before play does. A component lists its needs in
// Component::requirements(); the scene loader's dry run checks them on every built scene
// and reports each one missing as an error naming the file, the object and what it expected.
#pragma once

#include "platform/scene/SceneObject.h"

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace sf {

class Requirements {
public:
    enum class Where { On, OnOrBelow, InScene };
    struct Need {
        std::string path; // below the component's object, names joined by "/"; "" is the object
        const std::type_info* type = nullptr; // a component wanted there; nullptr for the object alone
        std::function<bool(const SceneObject&)> holds;
        Where where = Where::On;
        std::string what; // for an object wanted by name: how to say it
    };

    // The object at `path` must exist.
    void child(std::string path) { needs_.push_back({std::move(path), nullptr, nullptr, Where::On}); }
    // The object at `path` ("" for the component's own) must exist and hold a T, on it or below it.
    template <class T> void component(std::string path, Where where = Where::On) {
        needs_.push_back({std::move(path), &typeid(T),
                          [where](const SceneObject& o) {
                              return where == Where::On ? o.getComponent<T>() != nullptr
                                                        : o.getComponentInChildren<T>() != nullptr;
                          },
                          where});
    }
    // Some object of the scene must hold a T.
    template <class T> void inScene() {
        needs_.push_back({"", &typeid(T), [](const SceneObject& o) { return o.getComponent<T>() != nullptr; },
                          Where::InScene});
    }

    // Some object of the scene must be named `name` (found by name at run time).
    void objectNamed(std::string name) {
        needs_.push_back({"", nullptr, [name](const SceneObject& o) { return o.name() == name; },
                          Where::InScene, "an object named \"" + name + "\""});
    }

    const std::vector<Need>& needs() const { return needs_; }

private:
    std::vector<Need> needs_;
};

} // namespace sf
