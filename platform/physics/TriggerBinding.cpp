#include "platform/physics/TriggerBinding.h"

#include "platform/physics/Collider.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"

namespace sf {

void TriggerBinding::describe(Fields& f) {
    f.field("tag", tag);
    f.field("onEnter", onEnter.calls());
    f.field("once", once);
    f.method("Rearm", [this] { Rearm(); });
}

void TriggerBinding::onTriggerEnter(Collider& other) {
    if (once && fired_) return;
    SceneObject& o = other.object();
    if (!tag.empty() && !o.compareTag(tag)) return;
    // A collider that none of the calls could reach (a character passing a door meant for its
    // pieces) leaves a `once` binding armed.
    if (onEnter.invoke(o) > 0) fired_ = true;
}

} // namespace sf
