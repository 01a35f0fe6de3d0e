// Calls bound in a scene to a contact: when something touches a trigger, a named method of a
// named component is called, on the object that touched it or on a named object of the scene.
// The scene file names the component by its registered type and the method by the name the
// component describes (describe()'s method list), as a button's click listeners do; `check`
// refuses a type or a method that does not exist.
//
//   "onEnter": [{"component": "PlatformManager", "method": "ThrowPlatforms"},
//               {"target": "Level", "component": "RunnerLevel", "method": "Finish"}]
#pragma once

#include "platform/core/Handle.h"

#include <string>
#include <vector>

namespace sf {

class SceneObject;

struct ContactCall {
    std::string component; // registered type name
    std::string method;
    Ref<SceneObject> target; // used when hasTarget; else the call goes to the touching object
    bool hasTarget = false;
    // Calls the method on the first component of that type; false when the object is gone or
    // holds no such component (a touching object of another kind is no error).
    bool invoke(SceneObject* touching) const;
};

class ContactEvent {
public:
    std::vector<ContactCall>& calls() { return calls_; }
    const std::vector<ContactCall>& calls() const { return calls_; }
    // Every call in order, on a copy, so that a call may change the bindings. Returns how many
    // found their method.
    int invoke(SceneObject& touching) const;

private:
    std::vector<ContactCall> calls_;
};

} // namespace sf
