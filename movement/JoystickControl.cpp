/*
 * Moves the hub character from the joystick in a fixed order per frame: position, rotation,
 * animation, then the released flag. That flag is its link to the payments: IdleCharacter asks a
 * zone for payment only while it is true, and writing it false also clears the character's
 * onProcess latch. The components looked up in onSceneStart may be missing; the steps that use
 * them then fall back or do nothing.
 */
#include "movement/JoystickControl.h"

#include "frame/TutorialManager.h"
#include "frame/TutorialTypes.h"
#include "frame/UIManager.h"
#include "movement/IdleCharacter.h"
#include "platform/physics/CharacterController.h"
#include "platform/scene/Fields.h"
#include "platform/scene/World.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/visual/Animator.h"

namespace sf {

void JoystickControl::describe(Fields& f) {
    f.field("movSpeed", movSpeed);
    f.field("rotSpeed", rotSpeed);
    f.method("GameStarted", [this] { GameStarted(); });
}

void JoystickControl::onCreate() {
    // Subscribed at creation because onSceneStart does not run until the component is enabled, and
    // GameStarted is what enables it.
    UIManager::OnStart.subscribe(GameStatus(this, &JoystickControl::GameStarted));
}

void JoystickControl::GameStarted() {
    if (auto* control = world().findComponent<JoystickControl>()) control->setEnabled(true);
}

void JoystickControl::onSceneStart() {
    const std::string at = object().path() + ": JoystickControl: ";
    SceneObject* player = world().find("Player");
    if (player)
        idleMoneyManager = player->getComponent<IdleCharacter>();
    else
        world().log().warning(at + "the scene has no object named \"Player\"");
    animator = getComponent<Animator>();
    if (SceneObject* stick = world().findWithTag("FloatingJoystick"))
        floatingJoystick = stick->getComponent<FloatingJoystick>();
    if (!floatingJoystick)
        world().log().warning(at + "expected an object tagged \"FloatingJoystick\" with a FloatingJoystick; "
                                   "the character stands still");
    characterController = getComponent<CharacterController>();
    if (!characterController)
        world().log().warning(
            at + "expected a CharacterController on the object; the character moves through walls");
    if (!animator)
        world().log().warning(at + "expected an Animator on the object; Walk and Idle are shown nowhere");
    if (TutorialManager* tutorial = TutorialManager::Instance())
        tutorial->OpenTutorial(TutorialTypes::DragAndMove, 4, 0);
}

void JoystickControl::onFrame() {
    SetPosition();
    SetRotation();
    SetAnimation();
    ConfigureIsRelase();
}

float JoystickControl::horizontal() const {
    return floatingJoystick ? floatingJoystick->horizontal() : 0.0f;
}
float JoystickControl::vertical() const {
    return floatingJoystick ? floatingJoystick->vertical() : 0.0f;
}

void JoystickControl::SetPosition() {
    const float dt = static_cast<float>(world().deltaTime());
    // A stick at (0.6, 0.8), movSpeed 5 and a 0.02 s frame give a move of (0.06, 0, 0.08).
    const Vec3 motion = Vec3(horizontal(), 0, vertical()) * movSpeed * dt;
    if (CharacterController* controller = characterController.get())
        controller->move(motion);
    else
        transform().setPosition(transform().position() + motion);
    // Read back after the move, since the controller may have stopped short at an obstacle; only y
    // is then overwritten.
    const Vec3 p = transform().position();
    transform().setPosition({p.x, kHeight, p.z});
}

void JoystickControl::SetRotation() {
    // A released stick has no direction to look along, so the last heading is kept.
    if (isRelase) return;
    const Quat target = lookRotation(Vec3(horizontal(), 0, vertical()));
    const float dt = static_cast<float>(world().deltaTime());
    transform().setRotation(rotateTowards(transform().rotation(), target, rotSpeed * dt));
}

void JoystickControl::SetAnimation() {
    Animator* a = animator.get();
    if (!a) return;
    // In both branches the old state is lowered before the new one is raised, so the switch does
    // not leave both set in between.
    if (isRelase) {
        a->setBool("Walk", false);
        a->setBool("Idle", true);
    } else {
        a->setBool("Idle", false);
        a->setBool("Walk", true);
    }
}

void JoystickControl::ConfigureIsRelase() {
    // Exact comparison: the slightest deflection counts as walking and re-arms the payment latch
    // for the next stop.
    isRelase = vertical() == 0 && horizontal() == 0;
    if (!isRelase)
        if (IdleCharacter* character = idleMoneyManager.get())
            if (character->onProcess) character->onProcess = false;
}

} // namespace sf
