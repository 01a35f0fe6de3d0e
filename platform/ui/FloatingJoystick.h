// An on-screen joystick that appears where the pointer goes down: while the pointer is held,
// its value is the drag from the press point over handleRange pixels, inside the unit
// circle; it returns to zero on release. The UiSystem moves it at the top of every frame, so
// every frame handler reads this frame's value. A value set by code (the headless runner's
// input script) replaces the pointer for good: it stays until it is set again.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace sf {

class Input;

class FloatingJoystick : public Component {
public:
    void describe(Fields& f) override; // handleRange, deadZone
    void onCreate() override;          // makes itself known to the UiSystem
    void onSceneStart() override;      // reports a handle range that cannot work
    void onDisable() override;         // lets go of a drag in progress

    float horizontal() const { return value_.x; }
    float vertical() const { return value_.y; }
    Vec2 direction() const { return value_; }
    void setValue(Vec2 v); // clamped to the unit circle; from now on the pointer is ignored
    // Called by the UiSystem once a frame, after input is sampled.
    void followPointer(const Input& input);

    float handleRange = 100; // pixels of drag for a full deflection
    float deadZone = 0;      // a deflection shorter than this (0 to 1) reads as zero

private:
    Vec2 value_{0};
    Vec2 origin_{0};
    bool dragging_ = false;
    bool scripted_ = false;
};

} // namespace sf
