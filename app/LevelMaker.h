// The level maker: turns a picture into a complete saw-cutting level scene. The picture
// becomes the piece field (one colour group per palette colour, in the order the field
// requires: "0", "1", ... then "-1" for grey, then "Finish"), and the level's fixed
// furniture (camera, overlay, controller, walls, grinder, black hole, saw materials) comes
// from a shared base file. Extras (bubbles with diamonds, floating bubbles, a colour door,
// a finish object, moving diamonds, a wall door and an object door the saw bounces off,
// diamonds held above the field until the first cut, a probe over the grinder, the fourth
// upgrade button) are placed around the field.
#pragma once

#include "app/Picture.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sf {

struct LevelRecipe {
    std::string name = "Level";
    float pieceSize = 0; // world units per piece; 0 fits the field area
    int capacity = 10;   // pieces a saw cuts before it stops
    int tolerance = 2;   // wrong-colour pieces a saw may cut
    int firstMoney = 0;
    int diamondBubbles = 0;
    int floatingBubbles = 0;
    std::string door; // palette colour of a colour door ("Blue"), or empty
    bool finish = false;
    bool movingDiamonds = false;
    std::string mover;    // the diamond bubbles' mover kind ("Shake"); empty: Horizontal and
                          // Vertical in turn with movingDiamonds, none without
    std::string wallDoor; // look of a wall door ("Wall02"), or empty
    // Looks of the object doors ("Cookie"): up to two, in the upper corners (the left one is the
    // wall door's when there is one).
    std::vector<std::string> objectDoors;
    int heldDiamonds = 0;   // gold bars resting on the field, kinematic until the first cut
    bool probe = false;     // the diagnostic probe over the grinder
    int upgradeButtons = 0; // buttons the panel shows; 0: the panel's own count
    std::uint64_t seed = 1;
};

// The field area the picture is fitted into, in world units (the saw hangs above it).
struct FieldArea {
    float left = -5, right = 5, bottom = -2, top = 5;
};

// The looks an object door offers, by name.
std::vector<std::string> objectDoorLooks();

// Returns the scene, or nullopt with one line in `error`.
std::optional<nlohmann::ordered_json> makeLevel(const Picture& picture, const LevelRecipe& recipe,
                                                const nlohmann::ordered_json& base, std::string& error);

} // namespace sf
