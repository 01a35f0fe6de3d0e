// Short-lived objects made from templates and shown for a time: one whose time is up is
// shown again by the next showing of its template, moved there, instead of being destroyed
// and built anew; what no showing takes is hidden (made inactive) by expire(), which its
// owner calls once a frame, and kept for a later showing of its template. A saw makes an
// effect for every wrong piece in its reach on every step, and the next saw's effects were
// built again after the last saw's had gone: a template build and a destroy for each were a
// tenth of a frame. What is kept is never more than was shown at once.
// A shown-again object's components hear onDisable and onEnable (onCreate only once); what a
// showing changed of it (children, fields) stays. One that something else destroyed is left
// out. The objects are the scene's and go with it.
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

#include <cstddef>
#include <vector>

namespace sf {

class SceneObject;
class Template;
class World;

class EffectPool {
public:
    // An object of `tpl` at the pose given, for `seconds` of game time: one whose time is up
    // shown again, or a new clone (World::instantiate's, which also refuses a pose that is
    // not a finite number).
    SceneObject& show(World& world, const Template& tpl, const Vec3& position, const Quat& rotation,
                      double seconds);
    // Hides the objects whose time is up, kept for the next showings of their templates.
    void expire(World& world);
    std::size_t shownCount() const { return shown_.size() - head_; }
    std::size_t keptCount() const { return kept_.size(); }

private:
    struct Shown {
        Ref<SceneObject> object;
        const Template* tpl;
        double until;
    };
    // In the order their time is up, from head_ on: a saw shows dozens a step and takes as many
    // back from the front, and a deque's blocks came and went with them.
    std::vector<Shown> shown_;
    std::size_t head_ = 0;
    // Hidden, the last hidden at the back.
    std::vector<Shown> kept_;
    void dropFront();
    SceneObject* takeKept(const Template& tpl);
};

} // namespace sf
