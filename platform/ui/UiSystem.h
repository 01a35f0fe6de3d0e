// The pointer's way into the user interface, run at the top of every frame right after
// input is sampled (World::frame). It hit-tests the pointer against the raycast targets of
// the screen overlay, tells Input whether the pointer is over one, clicks buttons (a press
// and a release over the same button) and moves the floating joysticks.
//
// Draw order is hierarchy order, depth-first: a later sibling (and everything below it)
// is drawn over an earlier one, and of two canvases the later in the hierarchy is on top,
// so the topmost target under a pixel is the last one hit in depth-first order.
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

#include <vector>

namespace sf {

class Button;
class Canvas;
class FloatingJoystick;
class RectTransform;
class SceneObject;
class World;

class UiSystem {
public:
    explicit UiSystem(World& world) : world_(world) {}
    // Top of the frame: the layout when the screen changed or anchored rectangles came, then
    // the hover test, press and click, joysticks.
    void dispatchPointer();
    // Scales the canvases for the screen and puts every anchored rectangle at its anchor.
    void layOut();
    // The topmost raycast target under a pixel, or nullptr. A target is an enabled Graphic
    // with raycastTarget set, on an active object under an enabled screen-space canvas,
    // with no canvas group above it that stops raycasts.
    SceneObject* hit(Vec2 pixels) const;
    // The button that a press on `hit` reaches: the nearest enabled, active Button on the
    // object or an ancestor. nullptr when there is none or that one is not interactable: a
    // dimmed button swallows the press, it does not pass it to a button behind it.
    static Button* buttonFor(SceneObject* hit);
    // The centre of a UI object's rectangle in pixels.
    static Vec2 centerOf(const SceneObject& o);

    // Called by the components themselves when they are created.
    void addCanvas(Canvas& canvas);
    void addJoystick(FloatingJoystick& joystick);
    void addAnchored(RectTransform& rect);

private:
    void hitBelow(SceneObject& o, Vec2 pixels, bool blocks, SceneObject*& top) const;
    std::vector<Canvas*> screenCanvasesInDrawOrder() const;

    World& world_;
    Ref<Button> pressed_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<FloatingJoystick>> joysticks_;
    std::vector<Ref<RectTransform>> anchored_;
    Vec2 laidOutFor_{0}; // the screen size of the last whole layout
};

} // namespace sf
