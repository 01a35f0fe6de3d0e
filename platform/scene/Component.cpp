#include "platform/scene/Component.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/schedule/Scheduler.h"

namespace sf {

Component::~Component() = default;

Transform& Component::transform() const {
    return object_->transform();
}
World& Component::world() const {
    return object_->world();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on || destroyed_) return;
    enabled_ = on;
    world().setComponentEnabled(*this, on);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_->activeInHierarchy() && !object_->isDestroyed();
}

} // namespace sf
