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

SceneObject& EffectPool::show(World& world, const Template& tpl, const Vec3& position, const Quat& rotation,
                              double seconds) {
    const double now = world.time() + kTimeEpsilon;
    SceneObject* o = nullptr;
    // The earliest due of this template; a refused pose is left to the world's warning.
    if (finite(position, rotation))
        for (auto it = shown_.begin(); it != shown_.end() && now >= it->until;) {
            SceneObject* due = it->object.get();
            if (!due) {
                it = shown_.erase(it);
                continue;
            }
            if (it->tpl == &tpl) {
                o = due;
                shown_.erase(it);
                break;
            }
            ++it;
        }
    if (o) {
        o->setActive(false); // a showing of its own
        o->transform().setPositionAndRotation(position, rotation);
        o->setActive(true);
    } else {
        o = &world.instantiate(tpl, position, rotation);
    }
    const double until = world.time() + std::max(seconds, 0.0);
    Shown entry{Ref<SceneObject>(o), &tpl, until};
    if (shown_.empty() || shown_.back().until <= until)
        shown_.push_back(std::move(entry));
    else
        shown_.insert(std::upper_bound(shown_.begin(), shown_.end(), until,
                                       [](double t, const Shown& s) { return t < s.until; }),
                      std::move(entry));
    return *o;
}

void EffectPool::expire(World& world) {
    const double now = world.time() + kTimeEpsilon;
    for (; !shown_.empty() && now >= shown_.front().until; shown_.pop_front())
        if (SceneObject* o = shown_.front().object.get()) world.destroy(*o);
}

} // namespace sf
