/*
 * Turns the pointer's horizontal drag into sideways movement of the character. Each frame
 * SwerveHandler reads the drag in pixels, and onFrame applies it either to the character
 * controller, together with forward and vertical speed, or to the local y of an object whose
 * forward motion comes from elsewhere. Turning, clamping to the lane and gravity follow as
 * options. GameStarted enables the component, and RunnerLevel::Finish disables it.
 */
#include "movement/SwerveInput.h"

#include "frame/TutorialManager.h"
#include "frame/TutorialTypes.h"
#include "frame/UIManager.h"
#include "platform/physics/CharacterController.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/services/Trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sf {

namespace {
constexpr float kPathSmoothSeconds = 0.3f;
constexpr float kTurnRate = 5; // per second, of the way to the wanted heading
} // namespace

void SwerveInput::describe(Fields& f) {
    f.field("isRotate", isRotate);
    f.field("isClampX", isClampX);
    f.field("clampingBoundaryInX", clampingBoundaryInX);
    f.field("speedInXAxis", speedInXAxis);
    f.field("speedInYAxis", speedInYAxis);
    f.field("speedInZAxis", speedInZAxis);
    f.field("applyGravity", applyGravity);
    f.field("isPathFollower", isPathFollower);
    f.method("GameStarted", [this] { GameStarted(); });
}

void SwerveInput::onCreate() {
    characterController = getComponent<CharacterController>();
    // Only a warning: in normal mode onFrame then skips the move, while path-follower mode does
    // not use the controller.
    if (!characterController)
        world().log().warning(object().path() + ": SwerveInput needs a CharacterController");
    UIManager::OnStart.subscribe(GameStatus(this, &SwerveInput::GameStarted));
}

void SwerveInput::onSceneStart() {
    if (TutorialManager* tutorial = TutorialManager::Instance())
        tutorial->OpenTutorial(TutorialTypes::Swerve, 4, 0);
}

void SwerveInput::GameStarted() {
    // Enables the first SwerveInput the world finds, which need not be the one that was called.
    if (auto* first = world().findComponent<SwerveInput>()) first->setEnabled(true);
}

void SwerveInput::onFrame() {
    // The order matters: the drag is read before it is used, and the clamp comes after the move so
    // the frame ends inside the lane. Gravity comes last, so the vertical speed it sets takes
    // effect in the next frame's move.
    SwerveHandler();
    const float s = swerveAmount.x;
    const float step = static_cast<float>(world().fixedDeltaTime());
    const float dt = static_cast<float>(world().deltaTime());
    if (isPathFollower) {
        Transform& t = transform();
        const Vec3 local = t.localPosition();
        // The target is set from the current place each frame, so it leads by the drag alone: 10
        // pixels at speedInXAxis 0.5 and a step of 0.02 lead by 0.1 units. velocity carries the
        // smoothing from frame to frame.
        const Vec3 target(local.x, local.y + s * speedInXAxis * step, local.z);
        t.setLocalPosition(smoothDamp(local, target, velocity, kPathSmoothSeconds,
                                      std::numeric_limits<float>::infinity(), dt));
    } else if (CharacterController* cc = characterController.get()) {
        // s is already the distance dragged this frame, so it takes the fixed step and not dt; the
        // other two are speeds and take dt.
        cc->move({s * speedInXAxis * step, verticalSpeed * dt, speedInZAxis * dt});
    }
    if (isRotate) {
        if (s == 0)
            RotateToZero();
        else
            RotateToFinger();
    }
    if (isClampX) ClampPosition();
    if (applyGravity) ApplyGravity();
}

void SwerveInput::SwerveHandler() {
    const Input& in = world().input();
    const float x = in.pointerPosition().x;
    if (in.pointerDown()) {
        // Recording the position keeps the jump from the previous touch out of the drag. Pressed
        // at 300 and moved to 312 gives 12; held still at 312 gives 0 in the next frame.
        lastFrameFingerPositionX = x; // the amount keeps its value: 0 after a release
    } else if (in.pointerHeld()) {
        moveInX = x - lastFrameFingerPositionX;
        lastFrameFingerPositionX = x;
    } else if (in.pointerUp()) {
        moveInX = 0;
    }
    swerveAmount.x = moveInX;
}

void SwerveInput::turnTowards(const Vec3& direction) {
    // At 0.02 s a frame turns a tenth of the remaining way. Frames longer than 0.2 s would exceed
    // 1, so the factor is clamped to keep the turn from overshooting.
    const float factor = std::clamp(static_cast<float>(world().deltaTime()) * kTurnRate, 0.0f, 1.0f);
    Transform& t = transform();
    t.setRotation(slerp(t.rotation(), lookRotation(direction), factor));
}

void SwerveInput::RotateToFinger() {
    // Traced when the character starts turning the other way, not every frame it turns.
    const int side = swerveAmount.x > 0 ? 1 : -1;
    // turnSide_ survives pauses and RotateToZero, so dragging right, stopping and dragging right
    // again is traced once.
    if (side != turnSide_) {
        turnSide_ = side;
        world().trace().emit("character_turn", {{"towards", side > 0 ? "right" : "left"}});
    }
    // The pixel amount stands for a world x of the look target, as the designers tuned it.
    const Vec3 p = transform().position();
    turnTowards(Vec3(swerveAmount.x, p.y, p.z + 1) - p);
}

void SwerveInput::RotateToZero() {
    turnTowards({0, 0, 1});
}

void SwerveInput::ClampPosition() {
    // std::clamp needs its low bound not above its high one, so a negative boundary is taken as
    // positive.
    const float b = std::abs(clampingBoundaryInX);
    Transform& t = transform();
    if (isPathFollower) {
        Vec3 local = t.localPosition();
        const float y = std::clamp(local.y, -b, b);
        if (y != local.y) t.setLocalPosition({local.x, y, local.z});
    } else {
        const Vec3 p = t.position();
        const float x = std::clamp(p.x, -b, b);
        if (x != p.x) t.setPosition({x, p.y, p.z});
    }
}

void SwerveInput::ApplyGravity() {
    const CharacterController* cc = characterController.get();
    // On the ground the speed is reset to speedInYAxis, so no fall speed builds up; otherwise it
    // drops by a fixed amount each frame, also when there is no controller.
    if (cc && cc->isGrounded())
        verticalSpeed = speedInYAxis;
    else
        verticalSpeed -= gravity * static_cast<float>(world().fixedDeltaTime());
}

} // namespace sf
