// Swerve movement of a runner: the character runs forward by itself and horizontal drags of
// the pointer steer it sideways. Each frame the pointer's horizontal movement (pixels) becomes
// a sideways step of swerve amount × speedInXAxis × the physics step time, so the sideways
// speed follows the finger's speed whatever the frame rate. In normal mode the character
// controller moves sideways, vertically (gravity) and forward along world z; in path-follower
// mode a carrier (a PathMover on an ancestor) does the forward motion and the object only
// shifts its local y, smoothed. Optional: turning towards the drag, a clamp to the track's
// half-width, gravity. Trace: "character_turn" (towards: left or right) when a turning
// character starts turning the other way.
//
// The scene places it disabled; the start status event enables it (GameStarted), and its first
// run opens the "Swerve" hint for 4 seconds. The object also carries a CharacterController
// (`check` refuses one without).
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace sf {

class CharacterController;

class SwerveInput : public Component {
public:
    // isRotate, isClampX, clampingBoundaryInX, speedInXAxis, speedInYAxis, speedInZAxis,
    // applyGravity, isPathFollower; GameStarted
    void describe(Fields& f) override;
    void onCreate() override;     // finds the controller, subscribes GameStarted to OnStart
    void onSceneStart() override; // the "Swerve" hint
    void onFrame() override;

    // The frame's swerve amount in pixels (the x of swerveAmount).
    float SwerveAmount() const { return swerveAmount.x; }
    // OnStart: enables the first SwerveInput of the scene.
    void GameStarted();

    Ref<CharacterController> characterController;
    float lastFrameFingerPositionX = 0;
    float moveInX = 0;
    Vec3 swerveAmount{0};
    bool isRotate = false;
    bool isClampX = false;
    float clampingBoundaryInX = 0; // b: the sideways coordinate stays in [-b, b]
    float speedInXAxis = 0;
    float speedInYAxis = 0; // vertical speed taken while grounded
    float speedInZAxis = 0; // forward, units per second
    bool applyGravity = false;
    float gravity = 9.8f;
    float verticalSpeed = 0;
    bool isPathFollower = false;
    Vec3 velocity{0}; // sideways smoothing state in path-follower mode

private:
    void SwerveHandler();
    void RotateToFinger();
    void RotateToZero();
    void ClampPosition();
    void ApplyGravity();
    void turnTowards(const Vec3& direction);

    int turnSide_ = 0; // the way the character last turned: -1 left, 1 right, 0 not yet
};

} // namespace sf
