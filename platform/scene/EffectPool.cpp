#include "platform/scene/EffectPool.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

#include <algorithm>
#include <cmath>

namespace sf {

namespace {
// As the world's timed destroys count a time as reached.
constexpr double kTimeEpsilon = 1e-9;

bool finite(const Vec3& p, const Quat& q) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.w) &&
           std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}
} // namespace

void EffectPool::dropFront() {
    shown_[head_++].object = {};
    // What went before the front is let go of once it is half the list.
    if (head_ == shown_.size()) {
        shown_.clear();
        head_ = 0;
    } else if (head_ * 2 >= shown_.size()) {
        shown_.erase(shown_.begin(), shown_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

SceneObject* EffectPool::takeKept(const Template& tpl) {
    // The last hidden of the template: nearly always one template, so the back.
    for (std::size_t i = kept_.size(); i-- > 0;) {
        SceneObject* o = kept_[i].object.get();
        if (o && kept_[i].tpl != &tpl) continue;
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
        if (o) return o;
    }
    return nullptr;
}

SceneObject& EffectPool::show(World& world, const Template& tpl, const Vec3& position, const Quat& rotation,
                              double seconds) {
    const double now = world.time() + kTimeEpsilon;
    SceneObject* o = nullptr;
    // The earliest due of this template; a refused pose is left to the world's warning.
    if (finite(position, rotation))
        for (std::size_t i = head_; i < shown_.size() && now >= shown_[i].until;) {
            SceneObject* due = shown_[i].object.get();
            if (due && shown_[i].tpl != &tpl) {
                ++i;
                continue;
            }
            if (i == head_) {
                dropFront();
                i = head_;
            } else {
                shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(i));
            }
            if (due) {
                o = due;
                break;
            }
        }
    if (o) {
        o->setActive(false); // a showing of its own
        o->transform().setPositionAndRotation(position, rotation);
        o->setActive(true);
    } else if (finite(position, rotation) && (o = takeKept(tpl))) {
        o->transform().setPositionAndRotation(position, rotation);
        o->setActive(true);
    } else {
        o = &world.instantiate(tpl, position, rotation);
    }
    const double until = world.time() + std::max(seconds, 0.0);
    Shown entry{Ref<SceneObject>(o), &tpl, until};
    if (shownCount() == 0 || shown_.back().until <= until)
        shown_.push_back(std::move(entry));
    else
        shown_.insert(std::upper_bound(shown_.begin() + static_cast<std::ptrdiff_t>(head_), shown_.end(),
                                       until, [](double t, const Shown& s) { return t < s.until; }),
                      std::move(entry));
    return *o;
}

void EffectPool::expire(World& world) {
    const double now = world.time() + kTimeEpsilon;
    while (shownCount() > 0 && now >= shown_[head_].until) {
        if (SceneObject* o = shown_[head_].object.get()) {
            o->setActive(false);
            kept_.push_back(std::move(shown_[head_]));
        }
        dropFront();
    }
}

} // namespace sf
