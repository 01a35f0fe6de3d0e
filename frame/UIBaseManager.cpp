/*
 * Drives the level overlay from the start tap to the win or fail panel. Scene start looks up the
 * label, buttons and panels by child name and keeps them as handles, then hooks the buttons to the
 * tap operations. Every later step tests its handle first, so a missing or destroyed object drops
 * only its own part of the flow. The win and fail operations share one helper that pairs a panel
 * with its haptic.
 */
#include "frame/UIBaseManager.h"

#include "frame/Key.h"
#include "frame/LevelController.h"
#include "frame/Sounds.h"
#include "frame/TutorialTypes.h"
#include "frame/Vibrations.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Requirements.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

#include <string>

namespace sf {

// The lambdas call the virtual operations on this object, so a scene binding reaches a derived
// class's override too.
void UIBaseManager::describe(Fields& f) {
    f.field("isCpiVideo", isCpiVideo);
    f.method("CPIVideo", [this] { CPIVideo(); });
    f.method("TapToContinue", [this] { TapToContinue(); });
    f.method("TapToRetry", [this] { TapToRetry(); });
    f.method("TapToStart", [this] { TapToStart(); });
    f.method("SuccesGame", [this] { SuccesGame(); });
    f.method("FailGame", [this] { FailGame(); });
}

void UIBaseManager::onSceneStart() {
    CPIVideo();
    InitObjects();
    // Must follow InitObjects: listeners are added only to buttons already found, and a button
    // still null here would never get one.
    AddListeners();
    if (Button* b = tapToStartBtn.get()) b->object().setActive(true); // the scene may hold it hidden
}

void UIBaseManager::CPIVideo() {
    // Nothing here sets alpha back, so clearing the flag later and calling again leaves the hidden
    // groups at 0.
    if (!isCpiVideo) return;
    // Only the direct children: the capture hides whole panels and keeps them clickable.
    for (Transform* c : transform().children())
        if (auto* group = c->object().getComponent<CanvasGroup>()) group->alpha = 0;
}

SceneObject* UIBaseManager::child(std::string_view name, SceneObject* parent) const {
    SceneObject& holder = parent ? *parent : object();
    if (Transform* t = holder.transform().find(name)) return &t->object();
    world().log().warning(holder.path() + ": the screen overlay needs a direct child \"" + std::string(name) +
                          "\"");
    return nullptr;
}

template <class T> T* UIBaseManager::below(SceneObject* holder, std::string_view what) const {
    // Silent on a null holder, because child has already logged the missing object.
    if (!holder) return nullptr;
    if (T* found = holder->getComponentInChildren<T>()) return found;
    world().log().warning(holder->path() + ": expected a " + std::string(what) + " on it or below it");
    return nullptr;
}

void UIBaseManager::InitObjects() {
    levelText = below<Text>(child("LevelBar"), "Text");
    SceneObject* start = child("FullscreenButton");
    // Unlike the panel buttons, this one must be on the named object itself; a Button further down
    // does not count.
    tapToStartBtn = start ? start->getComponent<Button>() : nullptr;
    if (start && !tapToStartBtn) world().log().warning(start->path() + ": expected a Button on it");
    failPanel = child("FullscreenFail");
    tapToRetryBtn = below<Button>(failPanel.get(), "Button");
    successPanel = child("FullscreenSuccess");
    tapToContinue = below<Button>(successPanel.get(), "Button");
    // Read with 1 as default: a first run shows level 1 while the progression still reads 0.
    if (Text* label = levelText.get())
        label->text = "LVL " + std::to_string(world().store().getInt(Key::Level, 1));
    SceneObject* tutorialUi = child("TutorialUI");
    // TapTap is searched for only when its holder exists, so a missing TutorialUI gives one
    // warning rather than two.
    tuto = tutorialUi ? child(TutorialTypes::TapTap, tutorialUi) : nullptr;
}

void UIBaseManager::AddListeners() {
    // Through a weak handle: a button that outlives the manager must not call into it.
    Ref<UIBaseManager> self(this);
    if (Button* b = tapToContinue.get())
        b->onClick().addListener([self] {
            if (self) self->TapToContinue();
        });
    if (Button* b = tapToRetryBtn.get())
        b->onClick().addListener([self] {
            if (self) self->TapToRetry();
        });
    if (Button* b = tapToStartBtn.get())
        b->onClick().addListener([self] {
            if (self) self->TapToStart();
        });
}

void UIBaseManager::TapToContinue() {
    if (Button* b = tapToContinue.get()) b->onClick().removeAllListeners();
}

void UIBaseManager::TapToRetry() {
    if (Button* b = tapToRetryBtn.get()) b->onClick().removeAllListeners();
}

void UIBaseManager::TapToStart() {
    if (Button* b = tapToStartBtn.get()) {
        // Dropped as well as hidden, so if the button is shown again its click no longer reaches
        // the listener added here.
        b->onClick().removeAllListeners();
        b->object().setActive(false);
    }
    if (SceneObject* hint = tuto.get()) hint->setActive(true);
    // A scene without a LevelController still gets the hidden button and the hint.
    if (auto* controller = world().findComponent<LevelController>()) controller->setGameRunning(true);
}

// With no panel there is no shown state to remember, so the haptic plays on every call.
void UIBaseManager::showPanel(Ref<SceneObject>& panel, void (*haptic)()) {
    SceneObject* p = panel.get();
    if (p && p->activeSelf()) return; // shown already: no second haptic
    haptic();
    if (p) p->setActive(true);
}

void UIBaseManager::SuccesGame() {
    // Repeats the test in showPanel because the sound and the cue come before it; without this a
    // second call would play both again.
    if (SceneObject* p = successPanel.get(); p && p->activeSelf()) return;
    world().sound().play(Sounds::Win);
    world().feedback().cue({.kind = FeedbackCue::Kind::Win});
    showPanel(successPanel, &Vibrations::Succes);
}

void UIBaseManager::FailGame() {
    // Tested before the sound for the same reason as in SuccesGame.
    if (SceneObject* p = failPanel.get(); p && p->activeSelf()) return;
    world().sound().play(Sounds::Fail);
    showPanel(failPanel, &Vibrations::Failure);
}

// Mirrors the lookups in InitObjects and must change with them: OnOrBelow stands where below
// searches the children, and the start button goes without it because it is read from the object
// itself.
void UIBaseManager::requirements(Requirements& r) const {
    using W = Requirements::Where;
    r.component<Text>("LevelBar", W::OnOrBelow);
    r.component<Button>("FullscreenButton");
    r.component<Button>("FullscreenFail", W::OnOrBelow);
    r.component<Button>("FullscreenSuccess", W::OnOrBelow);
    r.child(std::string("TutorialUI/") + TutorialTypes::TapTap);
}

} // namespace sf
