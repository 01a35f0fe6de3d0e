// The screen overlay of a level scene: the level label, the full-screen start button, the
// success and fail panels with their continue and retry buttons, and the "TapTap" hint.
// It sits on the overlay's root object and finds all of these at scene start among that
// object's direct children: "LevelBar", "FullscreenButton", "FullscreenFail",
// "FullscreenSuccess" and "TutorialUI" (holding "TapTap"). A missing one is a broken scene
// and is reported in the log; the flow then does without it.
//
// The button listeners call the virtual operations, so UIManager's overrides (which raise
// the status events) run. Each button works once: its handler removes the code's listeners.
#pragma once

#include "frame/GameStatus.h"
#include "frame/Singleton.h"
#include "platform/core/Handle.h"

#include <string_view>

namespace sf {

class Button;
class SceneObject;
class Text;

class UIBaseManager : public Singleton<UIBaseManager> {
public:
    using GameStatus = sf::GameStatus;

    void describe(Fields& f) override;                 // isCpiVideo; the operations below, for scene bindings
    void requirements(Requirements& r) const override; // the children InitObjects finds

    // Virtual slots, in this order.
    void onSceneStart() override; // CPIVideo, InitObjects, AddListeners, shows the start button
    virtual void TapToContinue(); // drops the continue button's code listeners
    virtual void TapToRetry();    // drops the retry button's code listeners
    virtual void TapToStart();    // hides the start button, shows the hint, tells the controller
    virtual void SuccesGame();    // success haptic and panel, unless the panel is already shown
    virtual void FailGame();      // failure haptic and panel, unless the panel is already shown

    // Sets the group alpha of every direct child with a canvas group to 0 when isCpiVideo.
    void CPIVideo();

    bool isCpiVideo = false; // set by the designer to hide the overlay for video capture

private:
    void InitObjects();
    void AddListeners();
    // A direct child of this object (or of `parent`); logs the broken scene when missing.
    SceneObject* child(std::string_view name, SceneObject* parent = nullptr) const;
    template <class T> T* below(SceneObject* holder, std::string_view what) const;
    void showPanel(Ref<SceneObject>& panel, void (*haptic)());

    // What InitObjects found.
    Ref<Button> tapToStartBtn;
    Ref<Button> tapToRetryBtn;
    Ref<Button> tapToContinue;
    Ref<SceneObject> successPanel;
    Ref<SceneObject> failPanel;
    Ref<Text> levelText;
    Ref<SceneObject> tuto;
};

} // namespace sf
