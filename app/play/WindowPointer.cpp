/*
 * Reduces mouse and finger events to one stream of presses, moves and releases in screen pixels,
 * gathered in frames_ until state() draws the next sample. Both kinds of input are first brought
 * to drawable pixels, then through the viewport.
 */
#include "app/play/WindowPointer.h"

namespace sf {

void WindowPointer::take(const SDL_Event& e, Vec2 window, Vec2 drawable, const Viewport& v, int screenW,
                         int screenH) {
    auto toScreen = [&](Vec2 drawablePixels) {
        return v.toScreen(drawablePixels, int(drawable.y), screenW, screenH);
    };
    // On a 540 point wide window with 1080 pixels, a mouse x of 270 becomes pixel 540.
    auto fromWindow = [&](int x, int y) { return toScreen(Vec2(x, y) * drawable / window); };
    // SDL gives finger positions as fractions of the window, so the drawable size alone scales
    // them.
    auto fromTouch = [&](float x, float y) { return toScreen(Vec2(x, y) * drawable); };
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL can also report a touch as a mouse event; taking both would press twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (e.type == SDL_MOUSEBUTTONDOWN)
            frames_.press(fromWindow(e.button.x, e.button.y));
        else
            frames_.release(fromWindow(e.button.x, e.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        frames_.move(fromWindow(e.motion.x, e.motion.y));
        break;
    case SDL_FINGERDOWN:
        if (touching_) break;
        touching_ = true;
        finger_ = e.tfinger.fingerId;
        frames_.press(fromTouch(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        // Other fingers are ignored until the one that pressed lifts, so they cannot move or end
        // its press.
        if (!touching_ || finger_ != e.tfinger.fingerId) break;
        if (e.type == SDL_FINGERMOTION) {
            frames_.move(fromTouch(e.tfinger.x, e.tfinger.y));
        } else {
            frames_.release(fromTouch(e.tfinger.x, e.tfinger.y));
            touching_ = false;
        }
        break;
    default:
        break;
    }
}

} // namespace sf
