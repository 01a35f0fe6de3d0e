/*
 * Turns autoplay gestures into input fed to the world, counts them as a hand's actions, and picks
 * the player for a scene. Presses, moves and releases are fed at once, but a tap only presses: its
 * release waits for the next beforeFrame, so that call has to come every frame.
 */
#include "frame/ScenePlayer.h"

#include "platform/scene/World.h"
#include "platform/ui/FloatingJoystick.h"

namespace sf {

void AutoplayPointer::tap(Vec2 pixels) {
    down(pixels);
    releaseDue_ = true;
}

void AutoplayPointer::down(Vec2 pixels) {
    ++inputs_;
    swipeFrom_ = pixels.x;
    swipeDirection_ = 0;
    at_ = pixels;
    held_ = true;
    world_.input().feed(true, pixels);
}

void AutoplayPointer::move(Vec2 pixels) {
    if (held_) {
        // A held drag that turns back is a new swipe, as a thumb sweeping left and right makes
        // one; wobbles smaller than kSwipePixels are none.
        const float dx = pixels.x - swipeFrom_;
        const int direction = dx > kSwipePixels ? 1 : dx < -kSwipePixels ? -1 : 0;
        if (direction != 0) {
            // Pressed at x 100, a move to 150 sets direction 1 and the new origin 150. Moving on
            // to 120 is only -30 and changes nothing; 105 is -45, a turn, and counts one more
            // input.
            if (swipeDirection_ != 0 && direction != swipeDirection_) ++inputs_;
            swipeDirection_ = direction;
            swipeFrom_ = pixels.x;
        }
    }
    at_ = pixels;
    world_.input().feed(held_, pixels);
}

void AutoplayPointer::up(Vec2 pixels) {
    at_ = pixels;
    held_ = false;
    world_.input().feed(false, pixels);
}

void AutoplayPointer::joystick(Vec2 value) {
    if (stick_ == Vec2(0) && value != Vec2(0)) ++inputs_;
    stick_ = value;
    if (auto* stick = world_.findComponent<FloatingJoystick>())
        stick->setValue(value);
    else
        world_.log().warning("autoplay: the scene has no joystick to set");
}

bool AutoplayPointer::beforeFrame() {
    // After a tap the first call releases and sets two idle frames, the next two count them down,
    // and the fourth returns false.
    if (releaseDue_) {
        up(at_);
        releaseDue_ = false;
        idleFrames_ = 2;
        return true;
    }
    if (idleFrames_ > 0) {
        --idleFrames_;
        return true;
    }
    return false;
}

std::unique_ptr<ScenePlayer> ScenePlayers::playerFor(World& world) const {
    for (const ScenePlayerFactory& make : factories_)
        if (auto player = make(world)) return player;
    return nullptr;
}

} // namespace sf
