// The idle hub's walk: every frame it turns the floating joystick's two values into a move of
// the character controller along world x and z (height pinned at 3.2), a turn towards the
// stick's direction, the animator's "Walk" / "Idle" and the released flag `isRelase` that the
// zones and the character read. The scene places it disabled; the start status event
// enables it, and its first run then finds the joystick (tagged "FloatingJoystick"), the
// controller and animator of its own object, the character on "Player", and opens the
// "DragAndMove" hint for 4 seconds.
//
// The released flag is written last in the frame, so the turn and the animation use the
// previous frame's flag: the first frame after a release still walks and turns one step.
#pragma once

#include "economy/HubCharacter.h"
#include "platform/core/Handle.h"

namespace sf {

class Animator;
class CharacterController;
class FloatingJoystick;
class IdleCharacter;

class JoystickControl : public HubWalker {
public:
    void describe(Fields& f) override; // movSpeed, rotSpeed
    void onCreate() override;          // subscribes GameStarted to OnStart
    void onSceneStart() override;      // the first run: lookups and the hint
    void onFrame() override;

    // Enables the scene's first JoystickControl (not necessarily this one).
    void GameStarted();

    static constexpr float kHeight = 3.2f;

    Ref<FloatingJoystick> floatingJoystick;
    Ref<CharacterController> characterController;
    float rotSpeed = 0; // degrees per second
    Ref<Animator> animator;
    Ref<IdleCharacter> idleMoneyManager;

private:
    float horizontal() const;
    float vertical() const;
    void SetPosition();
    void SetRotation();
    void SetAnimation();
    void ConfigureIsRelase();
};

} // namespace sf
