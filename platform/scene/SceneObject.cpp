/*
 * Builds each object around a Transform of its own and hands what reaches beyond the object to its
 * World: retagging, active state down the tree and attaching new components. Parents are reached
 * through the Transform, for setActive() as for path().
 */
#include "platform/scene/SceneObject.h"

#include "platform/scene/World.h"

namespace sf {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    t->object_ = this;
    static const ComponentOrigin* const transformOrigin = internedOrigin("Transform", nullptr);
    t->origin_ = transformOrigin;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Released in the destructor's body, while the components still exist and their handles can be
    // read.
    Handles::release(handle_);
    for (auto& c : components_)
        Handles::release(c->handle_);
}

const std::string SceneObject::kUntaggedTag = "Untagged";

void SceneObject::setTag(std::string tag) {
    if (tag == *tag_) return;
    world_->retag(*this, std::move(tag));
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    Transform* p = transform_->parent();
    // A root counts as having an active parent. Under an inactive parent, setActive(true) sets
    // activeSelf_ but passes false on.
    const bool parentActive = !p || p->object().activeInHierarchy();
    world_->refreshActive(*this, parentActive); // the subtree too; lifecycle calls only once live
}

Component& SceneObject::addComponent(std::unique_ptr<Component> component, unsigned hooks,
                                     std::string_view typeName, Component::Maker maker,
                                     const std::function<void(Component&)>& configure) {
    Component& c = *component;
    c.object_ = this;
    c.hooks_ = hooks;
    componentHooks_ |= hooks;
    c.origin_ = internedOrigin(typeName, maker);
    components_.push_back(std::move(component));
    // Runs before attach(), so the world receives the component with its fields already set.
    if (configure) configure(c);
    world_->attach(c);
    return c;
}

std::string SceneObject::path() const {
    const Transform* p = transform_->parent();
    return p ? p->object().path() + "/" + name_ : name_;
}

} // namespace sf
