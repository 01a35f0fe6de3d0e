// The drawn elements of a UI object: a Graphic has a colour and may be a raycast target,
// the thing the pointer hits. An Image shows a sprite, possibly filled only in part; a Text
// shows a label. A fully transparent graphic is still a target (a full-screen tap catcher).
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

#include <string>

namespace sf {

struct Sprite;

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
    float fillAmount = 1; // 0 to 1; drawing only, the whole rectangle still takes the pointer
};

class Text : public Graphic {
public:
    void describe(Fields& f) override; // + text
    std::string text;
};

} // namespace sf
