// The user interface: a screen-space overlay measured in pixels (origin bottom left).
// A UI object's world position is its pivot point in screen pixels; its RectTransform gives
// the size. The UiSystem hit-tests the pointer each frame at the top of the frame, tells
// Input whether the pointer is over a raycast target, and clicks buttons (a press and a
// release over the same button).
#pragma once

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

#include <functional>
#include <string>
#include <vector>

namespace sf {

class World;
class SceneObject;
struct Sprite;

struct Rect {
    Vec2 min{0}, max{0};
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    Vec2 center() const { return (min + max) * 0.5f; }
};

class RectTransform : public Component {
public:
    void describe(Fields& f) override; // size, pivot, stretch
    Rect rect() const;                 // in screen pixels
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    bool stretch = false; // covers the whole screen whatever its size
};

class Canvas : public Component {
public:
    void describe(Fields& f) override {}
};

class Graphic : public Component {
public:
    void describe(Fields& f) override; // color, raycastTarget
    Color color;
    bool raycastTarget = true;
};

class Image : public Graphic {
public:
    void describe(Fields& f) override; // + sprite, fillAmount
    const Sprite* sprite = nullptr;
    float fillAmount = 1;
};

class Text : public Graphic {
public:
    void describe(Fields& f) override; // + text
    std::string text;
};

struct ColorBlock {
    Color normal{1, 1, 1, 1};
    Color highlighted{0.96f, 0.96f, 0.96f, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color selected{0.96f, 0.96f, 0.96f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
    bool operator==(const ColorBlock&) const = default;
};

// A click event: listeners bound in the scene are kept apart from those added by code,
// so removing the code's listeners leaves the scene's.
class ClickEvent {
public:
    void addListener(std::function<void()> fn) { code_.push_back(std::move(fn)); }
    void removeAllListeners() { code_.clear(); } // the scene's stay
    std::vector<SceneCall>& sceneListeners() { return scene_; }
    std::size_t codeListenerCount() const { return code_.size(); }
    void invoke(); // scene listeners first, then code listeners, from a snapshot

private:
    std::vector<SceneCall> scene_;
    std::vector<std::function<void()>> code_;
};

class Button : public Component {
public:
    void describe(Fields& f) override; // interactable, colors.*, onClick
    ClickEvent& onClick() { return onClick_; }
    const ColorBlock& colors() const { return colors_; }
    void setColors(const ColorBlock& c) { colors_ = c; }
    bool interactable = true;

private:
    ClickEvent onClick_;
    ColorBlock colors_;
};

class CanvasGroup : public Component {
public:
    void describe(Fields& f) override; // alpha, interactable, blocksRaycasts
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// An on-screen joystick that appears where the pointer goes down; headless runs set it.
class FloatingJoystick : public Component {
public:
    void describe(Fields& f) override; // handleRange, deadZone
    float horizontal() const { return value_.x; }
    float vertical() const { return value_.y; }
    Vec2 direction() const { return value_; }
    void setValue(Vec2 v); // clamped to the unit circle
    void onFrame() override; // follows the pointer while it is held
    float handleRange = 100; // pixels of drag for a full deflection
    float deadZone = 0;

private:
    Vec2 value_{0};
    Vec2 origin_{0};
    bool dragging_ = false;
    bool scripted_ = false;
};

class UiSystem {
public:
    explicit UiSystem(World& world) : world_(world) {}
    // Top of the frame: hover test, press and click.
    void dispatchPointer();
    // The topmost raycast target under a pixel (later siblings draw on top), or nullptr.
    SceneObject* hit(Vec2 pixels) const;
    // The centre of a UI object's rectangle in pixels.
    static Vec2 centerOf(const SceneObject& o);

private:
    World& world_;
    Ref<SceneObject> pressed_;
};

} // namespace sf
