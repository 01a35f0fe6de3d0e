// Shared assets named by scene files: materials, sprites and physic materials. They are
// loaded with the build and live as long as it; components hold plain const pointers.
#pragma once

#include "platform/core/Math.h"

#include <string>

namespace sf {

struct Material {
    std::string name;
    Color color;
};

struct Sprite {
    std::string name;
    std::string image; // file of the picture, for a window front-end
    // Pixels of the picture's edge that keep their size when it stretches (nine-sliced
    // panels and buttons); 0 stretches the whole picture.
    float border = 0;
};

struct PhysicMaterial {
    std::string name;
    float friction = 0.6f;
    float bounciness = 0.0f;
};

} // namespace sf
