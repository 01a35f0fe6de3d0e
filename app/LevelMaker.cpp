#include "app/LevelMaker.h"

#include "platform/core/Random.h"
#include "sawlevel/CuttedPieceManager.h"
#include "sawlevel/TransformDoorObjects.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace sf {

using OJson = nlohmann::ordered_json;

namespace {

// Millimetre steps, as doubles: a float would be written with all its binary digits.
double round3(float v) {
    return std::round(static_cast<double>(v) * 1000.0) / 1000.0;
}
OJson vec3(float x, float y, float z) {
    return OJson::array({round3(x), round3(y), round3(z)});
}

std::string pieceMaterial(int palette) {
    return std::string("Piece") + paletteColour(palette).name;
}

int paletteByName(const std::string& name) {
    for (int i = 0; i < kPaletteSize; ++i)
        if (name == paletteColour(i).name) return i;
    return kEmpty;
}

// A piece of a colour is an instance of that colour's template ("PieceRed", ...; plain "Piece" is
// grey), so that a field of thousands carries no override per piece.
OJson piece(const std::string& tpl, float x, float y, float size) {
    return OJson{{"template", tpl}, {"position", vec3(x, y, 0)}, {"scale", vec3(size, size, size)}};
}

// A bubble holding diamonds: the saw pops it and the diamonds fall to the grinder. `mover` is
// the kind of its DiamondsTransform, or empty for none.
OJson diamondBubble(int n, float x, float y, const std::string& mover) {
    OJson slots = OJson::array();
    for (int i = 0; i < 3; ++i)
        slots.push_back({{"name", "Slot" + std::to_string(i)},
                         {"position", vec3((static_cast<float>(i) - 1) * 0.35f, 0, 0)},
                         {"children", OJson::array({{{"template", "Diamond"}, {"active", false}}})}});
    OJson group{{"name", "DiamondBubble" + std::to_string(n)},
                {"position", vec3(x, y, 0)},
                {"children", OJson::array({{{"name", "Diamonds"}, {"children", slots}},
                                           {{"template", "DiamondBubble"}}})}};
    if (mover.empty()) return group;
    // A circle of 0.6 (one turn in about 8 s) for Shake; a pass of 1.5 in 3 s for the lines.
    const bool circle = mover == "Shake";
    group["components"] = OJson::array(
        {{{"type", "DiamondsTransform"},
          {"fields",
           {{"type", mover}, {"MovementRange", circle ? 0.6 : 1.5}, {"MotionSpeed", circle ? 8 : 3}}}}});
    return group;
}

// A wall door: a wall piece of each look, solid, so that a saw bounces off the shown one. Written
// out whole (not a template instance) so that bake can store which look shows.
OJson wallDoor(const std::string& look, float x, float y) {
    struct Look {
        const char* name;
        float sx, sy, turn;
    };
    static const Look looks[] = {{"Wall01", 2.0f, 0.3f, 0},
                                 {"Wall02", 0.3f, 2.0f, 0},
                                 {"Wall03", 2.2f, 0.3f, 30},
                                 {"Wall04", 1.2f, 1.2f, 45}};
    OJson models = OJson::array(), refs = OJson::array();
    for (const Look& l : looks) {
        models.push_back(
            {{"name", l.name},
             {"rotation", vec3(0, 0, l.turn)},
             {"scale", vec3(l.sx, l.sy, 1)},
             {"components", OJson::array({{{"type", "BoxCollider"}, {"fields", {{"material", "Wall"}}}},
                                          {{"type", "MeshRenderer"},
                                           {"fields", {{"mesh", "cube"}, {"materials", {"Wall"}}}}}})}});
        refs.push_back(std::string("WallDoor/") + l.name);
    }
    return {{"name", "WallDoor"},
            {"position", vec3(x, y, 0)},
            {"components", OJson::array({{{"type", "TransformDoorManager"},
                                          {"fields", {{"type", look}, {"models", refs}}}}})},
            {"children", models}};
}

} // namespace

std::vector<std::string> objectDoorLooks() {
    std::vector<std::string> names;
    for (const auto& [name, value] : TransformDoorObjects::typeNames())
        names.emplace_back(name);
    return names;
}

namespace {

// The recipe checked against the picture and the base: the picture's palette colours in
// ascending order and the colour door's (kEmpty for none), or false with one line in `error`.
bool checkRecipe(const Picture& pic, const LevelRecipe& r, const OJson& base, std::vector<int>& palettes,
                 int& doorColour, std::string& error) {
    if (!base.is_object() || !base.contains("objects") || !base["objects"].is_array()) {
        error = "level base: expected an object with \"objects\"";
        return false;
    }
    if (r.capacity < 1) {
        error = "--capacity " + std::to_string(r.capacity) + ": a saw must cut at least 1 piece";
        return false;
    }
    const std::size_t corners = r.wallDoor.empty() ? 2 : 1;
    if (r.objectDoors.size() > corners) {
        error = "--object-door given " + std::to_string(r.objectDoors.size()) + " times: a level holds " +
                (corners == 2 ? "two object doors" : "one object door beside a wall door") + " at most";
        return false;
    }
    doorColour = r.door.empty() ? kEmpty : paletteByName(r.door);
    if (!r.door.empty() && doorColour == kEmpty) {
        error = "--door " + r.door + ": expected one of Red, Orange, Yellow, Green, Blue, Purple, White";
        return false;
    }
    // Colour indices in ascending palette order, so the groups stand "0", "1", ... without gaps.
    for (int i = 0; i < kPaletteSize; ++i)
        if (pic.count(i) > 0) palettes.push_back(i);
    if (palettes.empty()) {
        error = "the picture has only grey pieces; a level needs at least one colour a saw can cut";
        return false;
    }
    if (doorColour != kEmpty && std::find(palettes.begin(), palettes.end(), doorColour) == palettes.end()) {
        error =
            "--door " + r.door + ": the picture has no " + r.door + " piece for the door to turn the saws to";
        return false;
    }
    return true;
}

// The scene's furniture from the base, its controller set to the recipe's capacity, tolerance,
// first money and upgrade buttons.
OJson sceneFromBase(const OJson& base, const LevelRecipe& r) {
    OJson scene{{"name", r.name}, {"objects", OJson::array()}};
    for (const OJson& o : base["objects"]) {
        OJson copy = o;
        if (copy.value("name", "") == "LevelController") {
            for (auto& c : copy["components"])
                if (c.value("type", "") == "GManager") {
                    c["fields"]["MaxCorrectPieceCut"] = r.capacity;
                    c["fields"]["MaxInCorrectPieceCut"] = r.tolerance;
                    c["fields"]["FirstMoney"] = r.firstMoney;
                    if (r.upgradeButtons > 0) c["fields"]["UpgradeButtons"] = r.upgradeButtons;
                }
        }
        scene["objects"].push_back(copy);
    }
    return scene;
}

// The extras around the field: diamond bubbles, floating bubbles, the colour door, the wall and
// object doors and the probe, placed by the recipe's seed.
void addExtras(OJson& objects, const LevelRecipe& r, const FieldArea& area, int doorColour) {
    Random rng(r.seed);
    const float bandY = area.top + 1.3f;

    for (int i = 0; i < r.diamondBubbles; ++i) {
        const float side = i % 2 ? 1.0f : -1.0f;
        const float x = side * (2.2f + 1.4f * static_cast<float>(i / 2 % 2)) + rng.range(-0.3f, 0.3f);
        const float y = bandY + 1.6f * static_cast<float>(i / 4) + rng.range(-0.2f, 0.2f);
        const std::string mover = !r.mover.empty()   ? r.mover
                                  : r.movingDiamonds ? (i % 2 ? "Vertical" : "Horizontal")
                                                     : "";
        objects.push_back(diamondBubble(i, x, y, mover));
    }
    // Floating bubbles hang above the field, beside and above the spawn point, where a throw
    // must aim to knock them out; heavy and damped, so the start push only nudges them. Until
    // every one has gone the next-level button stays hidden.
    for (int i = 0; i < r.floatingBubbles; ++i) {
        const float side = i % 2 ? 1.0f : -1.0f;
        const float x = side * (1.6f + 1.3f * static_cast<float>(i / 2 % 3)) + rng.range(-0.2f, 0.2f);
        const float y = bandY + 2.4f + 0.9f * static_cast<float>(i / 6) + rng.range(-0.3f, 0.3f);
        objects.push_back({{"template", "Bubble"},
                           {"name", "Bubble" + std::to_string(i)},
                           {"position", vec3(x, y, 0)},
                           {"overrides", {{"RigidBody", {{"mass", 1}, {"drag", 1}}}}}});
    }
    // A colour door stands to one side of the spawn point: the first throw, aimed at the field,
    // passes it by; a throw aimed at it turns every later saw to its colour.
    if (doorColour != kEmpty) {
        const float side = rng.range(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
        objects.push_back({{"template", "ColorDoor"},
                           {"name", "ColorDoor"},
                           {"position", vec3(side * 5.0f, area.top + 2.5f, 0)},
                           {"overrides", {{"TransformDoorDiamonds", {{"type", r.door}}}}}});
    }
    // The wall door and the object doors stand in the upper corners, where a throw at the bubbles
    // meets them and bounces off.
    if (!r.wallDoor.empty()) objects.push_back(wallDoor(r.wallDoor, -4.3f, 10.8f));
    for (std::size_t i = 0; i < r.objectDoors.size(); ++i)
        objects.push_back(
            {{"template", "ObjectDoor"},
             {"name", i == 0 ? std::string("ObjectDoor") : "ObjectDoor" + std::to_string(i + 1)},
             {"position", vec3(i == 0 ? 4.3f : -4.3f, 10.8f, 0)},
             {"overrides", {{"TransformDoorObjects", {{"type", r.objectDoors[i]}}}}}});
    // The probe looks up from the grinder's mouth: a line each time pieces start or stop passing.
    if (r.probe)
        objects.push_back(
            {{"name", "Probe"},
             {"position", vec3(0, -4.5f, 0)},
             {"components", OJson::array({{{"type", "RayCast"}, {"fields", {{"logChangesOnly", true}}}}})}});
}

} // namespace

std::optional<OJson> makeLevel(const Picture& pic, const LevelRecipe& r, const OJson& base,
                               std::string& error) {
    std::vector<int> palettes;
    int doorColour = kEmpty;
    if (!checkRecipe(pic, r, base, palettes, doorColour, error)) return std::nullopt;

    const FieldArea area;
    const float size = r.pieceSize > 0
                           ? r.pieceSize
                           : std::min({(area.right - area.left) / static_cast<float>(pic.width),
                                       (area.top - area.bottom) / static_cast<float>(pic.height), 0.5f});
    const float cx = (area.left + area.right) / 2, top = area.top - 0.5f * size;
    auto cellX = [&](int x) { return cx + (static_cast<float>(x) - (pic.width - 1) / 2.0f) * size; };
    auto cellY = [&](int y) { return top - static_cast<float>(y) * size; };

    // The finish object stands in the middle, three quarters of the way down the field, so
    // that saws must cut most of the way through to reach it; the cells under it stay empty.
    const int fw = std::max(1, static_cast<int>(std::lround(0.8f / size)));
    const int fx0 = (pic.width - fw) / 2, fy0 = std::max(0, 3 * (pic.height - fw) / 4);
    auto underFinish = [&](int x, int y) {
        return r.finish && x >= fx0 && x < fx0 + fw && y >= fy0 && y < fy0 + fw;
    };

    OJson groups = OJson::array();
    OJson indexes = OJson::array(), sawMaterials = OJson::array(), pieceMaterials = OJson::array();
    for (std::size_t ci = 0; ci < palettes.size(); ++ci) {
        OJson children = OJson::array();
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
                if (pic.at(x, y) == palettes[ci] && !underFinish(x, y))
                    children.push_back(piece(pieceMaterial(palettes[ci]), cellX(x), cellY(y), size));
        groups.push_back({{"name", std::to_string(ci)}, {"children", children}});
        indexes.push_back(std::to_string(ci));
        sawMaterials.push_back(std::to_string(palettes[ci]));
        pieceMaterials.push_back(pieceMaterial(palettes[ci]));
    }
    // Gold bars resting on top of the picture, held still (kinematic) until the first cut shakes
    // them loose; then they tumble down as the pieces under them go and pay as diamonds do.
    if (r.heldDiamonds > 0) {
        OJson children = OJson::array();
        for (int i = 0; i < r.heldDiamonds; ++i) {
            const float x = (static_cast<float>(i) - (r.heldDiamonds - 1) / 2.0f) * 0.7f;
            children.push_back({{"template", "GoldBar"}, {"position", vec3(x, top + 0.5f * size + 0.2f, 0)}});
        }
        groups.push_back({{"name", PieceGroups::rigid}, {"children", children}});
    }
    if (pic.count(kGrey) > 0) {
        OJson children = OJson::array();
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
                if (pic.at(x, y) == kGrey && !underFinish(x, y))
                    children.push_back(piece("Piece", cellX(x), cellY(y), size));
        groups.push_back({{"name", PieceGroups::noColour}, {"children", children}});
    }
    if (r.finish) {
        const float fxw = (cellX(fx0) + cellX(fx0 + fw - 1)) / 2,
                    fyw = (cellY(fy0) + cellY(fy0 + fw - 1)) / 2;
        groups.push_back(
            {{"template", "Finish"}, {"name", PieceGroups::finish}, {"position", vec3(fxw, fyw, 0)}});
    }

    OJson scene = sceneFromBase(base, r);
    scene["objects"].push_back(
        {{"name", "Field"},
         {"components", OJson::array({{{"type", "CuttedPieceManager"},
                                       {"fields",
                                        {{"Indexxes", indexes},
                                         {"SawMaterialsIndexes", sawMaterials},
                                         {"SupposedToMaterialOfPieces", pieceMaterials}}}}})},
         {"children", groups}});
    if (r.heldDiamonds > 0) scene["objects"].back()["components"][0]["fields"]["HasRigid"] = true;

    // Extras stand in the band between the field and the walls, clear of the saw's spawn point.
    addExtras(scene["objects"], r, area, doorColour);
    return scene;
}

} // namespace sf
