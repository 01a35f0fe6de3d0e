/*
 * Composes world poses by walking up the parents on each read, and turns world-space writes into
 * local values through the parent's inverse. Only local values are stored, so the setters end in
 * changed(), which bumps versions down the subtree and reports live transforms to the world.
 * Reparenting detaches first and attaches second, so a transform sits in at most one list: its
 * parent's children or the world's roots.
 */
#include "platform/scene/Transform.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace sf {

void Transform::changed() {
    ++version_;
    // Raw slots are walked, holes skipped, so nothing is compacted here; children report to the
    // world before their parent.
    for (Transform* c : children_.raw())
        if (c) c->changed();
    // Physics follows live objects only; one being built is placed where it stands when it wakes.
    if (object_ && object_->live_ && !isDestroyed()) object().world().transformChanged(*this);
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    changed();
}
void Transform::setLocalRotation(const Quat& q) {
    // Kept at unit length: transformPoint rotates by it directly, and another length would distort
    // the result.
    localRotation_ = glm::normalize(q);
    changed();
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    changed();
}

Vec3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

Vec3 Transform::lossyScale() const {
    // A product per axis that ignores rotation: under a parent scaled (2,1,1), a child turned 90
    // degrees about z still reports 2 on x, though its x axis is not stretched.
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    // Scale, then rotate, then move: (1,0,0) with scale 2, a 90 degree turn about z and position
    // (5,0,0) gives (5,2,0).
    const Vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ ? parent_->transformPoint(p) : p;
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    // The ancestors are undone first, from the root down, then this transform's own steps in
    // reverse; an axis of zero scale yields 0 instead of a division by zero.
    const Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    const Vec3 unrotated = glm::inverse(localRotation_) * (p - localPosition_);
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
            safeDiv(unrotated.z, localScale_.z)};
}

void Transform::setPosition(const Vec3& worldPosition) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(worldPosition) : worldPosition;
    changed();
}

void Transform::setRotation(const Quat& worldRotation) {
    localRotation_ =
        glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * worldRotation : worldRotation);
    changed();
}

void Transform::setPositionAndRotation(const Vec3& worldPosition, const Quat& worldRotation) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(worldPosition) : worldPosition;
    localRotation_ =
        glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * worldRotation : worldRotation);
    // Called once for both values, so the subtree is marked once.
    changed();
}

Transform* Transform::child(int index) const {
    return index >= 0 ? children_.at(static_cast<std::size_t>(index)) : nullptr;
}

Transform* Transform::find(std::string_view name) const {
    for (Transform* c : children_.raw())
        if (c && c->object().name() == name) return c;
    return nullptr;
}

int Transform::siblingIndex() const {
    if (parent_) return static_cast<int>(parent_->children_.indexOf(*this));
    // A detached object keeps its old slot number, so membership is checked before the index is
    // read.
    const auto& roots = object().world().roots_;
    return roots.contains(object()) ? static_cast<int>(roots.indexOf(object())) : -1;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
    // The walk starts at this transform, so it counts as its own child; setParent relies on that
    // to refuse itself as parent.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::detachFromParent() {
    World& w = object().world();
    if (parent_) {
        // True only for the list's first hole, which keeps later removals from queuing the parent
        // again before compaction.
        if (parent_->children_.remove(*this)) w.holedTransforms_.push_back(parent_);
        parent_ = nullptr;
    } else if (w.roots_.contains(object())) {
        w.roots_.remove(object());
    }
}

void Transform::attachTo(Transform* parent) {
    parent_ = parent;
    if (parent)
        parent->children_.push(this);
    else
        object().world().roots_.push(&object());
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->isChildOf(*this)) return; // would make a cycle
    // Read before detaching, while the old parent still defines the world pose.
    const Vec3 worldPos = worldPositionStays ? position() : Vec3(0);
    const Quat worldRot = worldPositionStays ? rotation() : identityQuat();
    const Vec3 worldScale = worldPositionStays ? lossyScale() : Vec3(1);
    detachFromParent();
    attachTo(newParent);
    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->inverseTransformPoint(worldPos) : worldPos;
        localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * worldRot : worldRot);
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        // World scale 6 under a parent scale of 2 gives local 3; under 0 it stays 6.
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }
    // The whole subtree takes its state from the new parent; lifecycle calls only once it is live.
    SceneObject& o = object();
    // Runs after the pose is settled, because it may call enable or disable handlers that read it;
    // a root counts as having an active parent.
    o.world().refreshActive(o, parent_ ? parent_->object().activeInHierarchy() : true);
    changed();
}

} // namespace sf
