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
    fired_ = true;
    onEnter.invoke(o);
}

} // namespace sf
