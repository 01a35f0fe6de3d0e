/*
 * Feeds a script's events to the world's pointer and joystick. Before a frame runs, beforeFrame
 * lifts the press left by an earlier click or tap, then passes the events that are due to apply.
 * The pointer's position and held state carry over from one event or frame to the next.
 */
#include "app/ScriptPlayer.h"

#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace sf {

void ScriptPlayer::beforeFrame(World& world, double frameTime) {
    Input& input = world.input();
    if (releaseDue_) {
        held_ = false;
        input.feed(false, position_);
        releaseDue_ = false;
    }
    if (!script_) return;
    // What the script does is stamped with the frame it applies in.
    world.trace().setClock(frameTime, world.frameCount() + 1);
    // Events are taken in list order, so one not yet due holds back those after it. The 1e-9
    // absorbs rounding in summed frame times: an event at 0.5 still applies at 0.49999999999.
    while (next_ < script_->events.size() && script_->events[next_].at <= frameTime + 1e-9)
        apply(world, script_->events[next_++]);
}

void ScriptPlayer::apply(World& world, const InputEvent& e) {
    Input& input = world.input();
    switch (e.action) {
    case InputEvent::Action::Click: {
        SceneObject* o = world.find(e.target);
        // The event is already consumed, so a missing target is reported once and not retried.
        if (!o) {
            world.trace().emit("input", {{"missed", "no active object \"" + e.target + "\" to click"}});
            world.log().warning("input: no active object \"" + e.target + "\" to click");
            return;
        }
        position_ = UiSystem::centerOf(*o);
        world.trace().emit("input", {{"click", e.target}});
        press(input);
        break;
    }
    case InputEvent::Action::Tap:
        position_ = e.value;
        world.trace().emit("input", {{"tap", {e.value.x, e.value.y}}});
        press(input);
        break;
    case InputEvent::Action::Down:
        position_ = e.value;
        held_ = true;
        input.feed(true, position_);
        break;
    case InputEvent::Action::Move:
        position_ = e.value;
        // A move leaves the button as it was: a drag after Down, a hover after Up.
        input.feed(held_, position_);
        break;
    case InputEvent::Action::Up:
        position_ = e.value;
        held_ = false;
        input.feed(false, position_);
        break;
    case InputEvent::Action::Joystick:
        if (auto* stick = world.findComponent<FloatingJoystick>())
            stick->setValue(e.value);
        else
            world.log().warning("input: the scene has no joystick to set");
        break;
    }
}

void ScriptPlayer::press(Input& input) {
    held_ = true;
    input.feed(true, position_);
    // The next beforeFrame lifts it at whatever position_ is by then.
    releaseDue_ = true;
}

} // namespace sf
