// The zones' view of the idle hub's character. The character and its joystick control live
// in movement/, a later layer that calls the zones, so the zones cannot name them; instead
// the two components derive from these bases and the zones find them on the object named
// "Player" (or, for the instalment zone, the walker by type):
//
//   class IdleCharacter : public HubBuyer { void InstantiateMoney() override; ... };
//   class JoystickControl : public HubWalker { ... };   // isRelase, movSpeed live here
#pragma once

#include "platform/scene/Component.h"

namespace sf {

// Plays the money burst at the character after a paid purchase or upgrade.
class HubBuyer : public Component {
public:
    virtual void InstantiateMoney() = 0;
};

// The joystick-driven walk: whether the stick is released and the walking speed.
class HubWalker : public Component {
public:
    bool isRelase = true; // both joystick values exactly 0 (written once a frame)
    float movSpeed = 0;   // world units per second at full deflection; the speed zone adds 1 per level
};

} // namespace sf
