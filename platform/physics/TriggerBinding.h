// A trigger volume that calls scene-bound methods when a collider of a given tag enters it:
// an obstacle that throws the runner's pieces off, a toll door that takes one, a finish line
// that ends the level. The object needs a trigger collider of its own; what enters is the
// touching object the calls go to (unless a call names its target).
#pragma once

#include "platform/physics/ContactEvent.h"
#include "platform/scene/Component.h"

#include <string>

namespace sf {

class TriggerBinding : public Component {
public:
    // tag, onEnter, once; Rearm
    void describe(Fields& f) override;
    void onTriggerEnter(Collider& other) override;
    // Takes contacts again after a `once` binding has fired.
    void Rearm() { fired_ = false; }
    bool fired() const { return fired_; }

    std::string tag; // "" takes every collider
    ContactEvent onEnter;
    bool once = false; // fire for the first matching collider whose calls find their method

private:
    bool fired_ = false;
};

} // namespace sf
