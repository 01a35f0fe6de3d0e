/*
 * Runs the pointer side of the UI from lists of canvases, joysticks and anchored rectangles that
 * add themselves. Once a frame dispatchPointer drops dead references, lays out again if the screen
 * size changed, finds the target under the pointer, moves the joysticks and last fires clicks. A
 * hit test sorts the outermost screen canvases by hierarchy and walks each one depth-first. A
 * click needs two frames to agree: the button found at the press is held until the release and
 * compared with the one found then.
 */
#include "platform/ui/UiSystem.h"

#include "platform/scene/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <utility>

namespace sf {

namespace {

// The cast also matches classes derived from T. Destroyed components may still be in the list, so
// they are passed over.
template <class T, class Pred> bool anyComponent(const SceneObject& o, Pred pred) {
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && !t->isDestroyed() && pred(*t)) return true;
    return false;
}

// A disabled or world-space canvas counts too, so a canvas nested in a hidden one is not taken for
// an outermost one.
bool hasCanvasAbove(const SceneObject& o) {
    for (const Transform* t = o.transform().parent(); t; t = t->parent())
        if (t->object().getComponent<Canvas>()) return true;
    return false;
}

// Sibling indices from the root down; hierarchy order is their lexicographic order.
std::vector<int> hierarchyKey(const SceneObject& o) {
    // Sibling 1 under root 0 gives {0, 1}, which sorts after {0, 0, 5}; a parent's key is a prefix
    // of its children's and sorts before them.
    std::vector<int> key;
    for (const Transform* t = &o.transform(); t; t = t->parent())
        key.push_back(t->siblingIndex());
    std::reverse(key.begin(), key.end());
    return key;
}

} // namespace

std::vector<Canvas*> UiSystem::screenCanvasesInDrawOrder() const {
    // Only the outermost canvases: a nested one is walked with the canvas that holds it.
    std::vector<std::pair<std::vector<int>, Canvas*>> found;
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* c = ref.get();
        if (!c || !c->isActiveAndEnabled() || c->worldSpace || hasCanvasAbove(c->object())) continue;
        found.emplace_back(hierarchyKey(c->object()), c);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Canvas*> out;
    for (auto& [key, c] : found)
        if (out.empty() || &out.back()->object() != &c->object()) out.push_back(c);
    return out;
}

void UiSystem::hitBelow(SceneObject& o, Vec2 pixels, bool blocks, SceneObject*& top) const {
    if (o.isDestroyed() || !o.activeInHierarchy()) return;
    if (anyComponent<Canvas>(o, [](Canvas& c) { return !c.enabled(); })) return; // hidden with its subtree
    // `blocks` is passed by value: clearing it reaches this object and all below it, but not its
    // siblings, and nothing further down sets it again.
    if (anyComponent<CanvasGroup>(o, [](CanvasGroup& g) { return g.enabled() && !g.blocksRaycasts; }))
        blocks = false;
    if (blocks && anyComponent<Graphic>(o, [](Graphic& g) { return g.enabled() && g.raycastTarget; }) &&
        rectOf(o).contains(pixels))
        top = &o; // a later hit is drawn over this one
    for (Transform* child : o.transform().children())
        hitBelow(child->object(), pixels, blocks, top);
}

SceneObject* UiSystem::hit(Vec2 pixels) const {
    SceneObject* top = nullptr;
    for (Canvas* c : screenCanvasesInDrawOrder()) {
        const Transform* parent = c->transform().parent();
        // The walk starts at the canvas and would miss groups above it, so they are asked here.
        const bool blocks = !parent || groupsAllow(parent->object(), &CanvasGroup::blocksRaycasts);
        hitBelow(c->object(), pixels, blocks, top);
    }
    return top;
}

Button* UiSystem::buttonFor(SceneObject* hit) {
    // Starts at the object itself, so a label or icon inside a button still finds it. Disabled
    // buttons are skipped and the search goes on upwards.
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        for (Button* b : t->object().getComponents<Button>())
            if (b->isActiveAndEnabled()) return b->isInteractable() ? b : nullptr;
    return nullptr;
}

void UiSystem::addCanvas(Canvas& canvas) {
    canvases_.emplace_back(&canvas);
    canvas.fitTo(world_.screenWidth(), world_.screenHeight());
}

void UiSystem::addAnchored(RectTransform& rect) {
    anchored_.emplace_back(&rect);
    // At once, so that what looks for it before the first frame (a script's click) finds it placed.
    rect.layOut(safeAreaOf(world_.screenWidth(), world_.screenHeight()));
}

void UiSystem::layOut() {
    const Vec2 screen(world_.screenWidth(), world_.screenHeight());
    for (const Ref<Canvas>& c : canvases_)
        if (c) c->fitTo(world_.screenWidth(), world_.screenHeight());
    const Rect safe = safeAreaOf(world_.screenWidth(), world_.screenHeight());
    for (const Ref<RectTransform>& r : anchored_) // parents came before their children
        if (r) r->layOut(safe);
    laidOutFor_ = screen;
}

void UiSystem::addJoystick(FloatingJoystick& joystick) {
    joysticks_.emplace_back(&joystick);
}

Vec2 UiSystem::centerOf(const SceneObject& o) {
    return rectOf(o).center();
}

void UiSystem::dispatchPointer() {
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    std::erase_if(joysticks_, [](const Ref<FloatingJoystick>& j) { return !j; });
    std::erase_if(anchored_, [](const Ref<RectTransform>& r) { return !r; });
    // laidOutFor_ starts at zero, so the first frame with a real screen size does a whole layout.
    if (laidOutFor_ != Vec2(world_.screenWidth(), world_.screenHeight())) layOut();

    Input& input = world_.input();
    SceneObject* top = nullptr;
    if (input.pointerDown() || input.pointerUp()) {
        top = hit(input.pointerPosition());
        input.setPointerOverUi(top != nullptr);
    } else {
        // Without a press or release no click needs `top`, so Input gets a function instead of a
        // result; it reads the pointer position when it is called.
        input.askPointerOverUiLater([this] { return hit(world_.input().pointerPosition()) != nullptr; });
    }

    for (const Ref<FloatingJoystick>& ref : joysticks_)
        if (FloatingJoystick* j = ref.get(); j && j->isActiveAndEnabled()) j->followPointer(input);

    // Clicks last: a listener may change the scene in any way.
    if (input.pointerDown()) {
        pressed_ = buttonFor(top);
    } else if (input.pointerUp()) {
        // Cleared before the listener runs, so the press is over whatever the listener does. A
        // button destroyed since the press reads as null here and gets no click.
        Button* b = pressed_.get();
        pressed_ = nullptr;
        if (b && b == buttonFor(top)) b->onClick().invoke();
    }
}

} // namespace sf
