/*
 * Runs the calls bound to a contact: each picks its object, finds the first live component of the
 * named type and calls the method by name.
 */
#include "platform/physics/ContactEvent.h"

#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"

namespace sf {

bool ContactCall::invoke(SceneObject* touching) const {
    // A bound target that has gone does not fall back to the touching object; the call returns
    // false.
    SceneObject* o = hasTarget ? target.get() : touching;
    if (!o || o->isDestroyed()) return false;
    for (auto& c : o->components())
        if (!c->isDestroyed() && c->typeName() == component) return callMethod(*c, method);
    return false;
}

int ContactEvent::invoke(SceneObject& touching) const {
    const std::vector<ContactCall> calls = calls_;
    // A call may destroy the touching object: hold it weakly between calls.
    const Ref<SceneObject> other(&touching);
    int called = 0;
    for (const ContactCall& call : calls)
        if (call.invoke(other.get())) ++called;
    return called;
}

} // namespace sf
