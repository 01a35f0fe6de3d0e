// The window's pointer: the mouse or the first finger down, in the world's screen pixels, one
// sample a frame.
#pragma once

#include "app/PointerFrames.h"
#include "render/FrameRenderer.h"

#include <SDL.h>

namespace sf {

class WindowPointer {
public:
    // Takes a mouse or finger event. `window` and `drawable` sizes: points (mouse) and pixels
    // (drawing) of the same window; `v` is where the screen of `screenW` x `screenH` is drawn.
    void take(const SDL_Event& e, Vec2 window, Vec2 drawable, const Viewport& v, int screenW, int screenH);
    // The sample for the frame about to run (a tap between two frames still reaches one).
    PointerSample state() { return frames_.next(); }

private:
    PointerFrames frames_;
    bool touching_ = false;
    SDL_FingerID finger_ = 0;
};

} // namespace sf
