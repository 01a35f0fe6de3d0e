#include "platform/motion/ParentConstraint.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

#include <algorithm>

namespace sf {

namespace {
Ref<Transform> transformOf(const Ref<SceneObject>& object) {
    SceneObject* o = object.get();
    return o ? &o->transform() : nullptr;
}
} // namespace

void ParentConstraint::describe(Fields& f) {
    // Files name the source objects; the constraint keeps their transforms.
    sceneSources_.clear();
    std::vector<float> weights;
    for (const Source& s : sources) {
        Transform* t = s.transform.get();
        sceneSources_.emplace_back(t ? &t->object() : nullptr);
        weights.push_back(s.weight);
    }
    f.field("sources", sceneSources_);
    f.field("weights", weights);
    sources.resize(sceneSources_.size());
    for (std::size_t i = 0; i < sources.size(); ++i)
        sources[i] = {transformOf(sceneSources_[i]), i < weights.size() ? weights[i] : 1.0f};
    f.field("translationOffsets", translationOffsets);
    f.field("constraintActive", constraintActive);
    f.field("weight", weight);
    f.field("translateX", translateX);
    f.field("translateY", translateY);
    f.field("translateZ", translateZ);
    f.field("rotateX", rotateX);
    f.field("rotateY", rotateY);
    f.field("rotateZ", rotateZ);
}

void ParentConstraint::onCreate() {
    // A loader resolves the objects after describe() returned: fill the sources still unset.
    for (std::size_t i = 0; i < sources.size() && i < sceneSources_.size(); ++i)
        if (!sources[i].transform) sources[i].transform = transformOf(sceneSources_[i]);
}

Quat ParentConstraint::maskRotation(const Quat& own, const Quat& constrained) const {
    if (rotateX && rotateY && rotateZ) return constrained;
    if (!rotateX && !rotateY && !rotateZ) return own;
    const Vec3 a = eulerFromQuat(own), b = eulerFromQuat(constrained);
    return quatFromEuler({rotateX ? b.x : a.x, rotateY ? b.y : a.y, rotateZ ? b.z : a.z});
}

void ParentConstraint::onLateFrame() {
    solve();
}

void ParentConstraint::solve() {
    const long frame = world().frameCount();
    if (solvedFrame_ == frame || solving_) return;
    // Depth first, every source's constraint before the one it drives, on a stack of our own:
    // a chain of any length costs no call depth. A constraint on the stack (`solving_`) is
    // part of a cycle and is not entered again; the cycle is cut there.
    struct Visit {
        ParentConstraint* constraint;
        std::size_t next; // the source to look at next
    };
    thread_local std::vector<Visit> stack;
    const std::size_t base = stack.size();
    solving_ = true;
    stack.push_back({this, 0});
    while (stack.size() > base) {
        Visit& top = stack.back();
        ParentConstraint& c = *top.constraint;
        if (top.next < c.sources.size()) {
            const Transform* t = c.sources[top.next++].transform.get();
            ParentConstraint* upstream = t ? t->object().getComponent<ParentConstraint>() : nullptr;
            if (upstream && upstream->isActiveAndEnabled() && upstream->solvedFrame_ != frame &&
                !upstream->solving_) {
                upstream->solving_ = true;
                stack.push_back({upstream, 0}); // `top` is not used after this
            }
            continue;
        }
        stack.pop_back();
        c.solving_ = false;
        c.solvedFrame_ = frame;
        c.apply();
    }
}

void ParentConstraint::apply() {
    if (!constraintActive) return;
    Vec3 position(0);
    Quat rotation(0, 0, 0, 0);
    float total = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Transform* s = sources[i].transform.get();
        const float w = sources[i].weight;
        if (!s || w <= 0) continue;
        const Vec3 offset = i < translationOffsets.size() ? translationOffsets[i] : Vec3(0);
        const Quat q = s->rotation();
        position += w * (s->position() + q * offset);
        // q and -q are the same turn: blend in the hemisphere of the first source.
        rotation += (total > 0 && glm::dot(rotation, q) < 0 ? -w : w) * q;
        total += w;
    }
    const float strength = std::clamp(weight, 0.0f, 1.0f);
    if (total <= 0 || strength <= 0) return;
    Transform& t = transform();
    const Vec3 ownPosition = t.position();
    const Quat ownRotation = t.rotation();
    position /= total;
    if (!translateX) position.x = ownPosition.x;
    if (!translateY) position.y = ownPosition.y;
    if (!translateZ) position.z = ownPosition.z;
    // Opposite turns of equal weight cancel out: keep the object's own rotation then.
    const Quat blended =
        maskRotation(ownRotation, glm::length(rotation) > 1e-6f ? glm::normalize(rotation) : ownRotation);
    if (strength >= 1)
        t.setPositionAndRotation(position, blended);
    else
        t.setPositionAndRotation(glm::mix(ownPosition, position, strength),
                                 slerp(ownRotation, blended, strength));
}

} // namespace sf
