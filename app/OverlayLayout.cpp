#include "app/OverlayLayout.h"

#include "frame/ItemPointer.h"
#include "platform/scene/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace sf {

namespace {

// `top`: a child of the canvas, or of a whole-screen layer right under it (the hints, an end
// panel's card and button), so a panel when it does not cover the whole screen itself.
// `camera`: set for a world-space canvas, whose rectangles it projects.
void collect(const SceneObject& o, bool top, const Camera* camera, std::vector<LaidOutElement>& out) {
    if (!o.activeInHierarchy() || o.isDestroyed()) return;
    const auto* r = o.getComponent<RectTransform>();
    const bool layer = r && r->stretch;
    if (r) {
        const Text* text = o.getComponent<Text>();
        const Rect place = camera ? projectedRectOf(o, *camera) : r->rect();
        if (!camera || !place.empty())
            out.push_back({o.path(), place, text && text->enabled() ? text->text : "",
                           !camera && top && !layer, camera != nullptr});
    }
    // An item pointer's marker follows a thing in the world over the whole screen, as a price tag
    // does: it is no panel of the HUD.
    const bool childrenTop = top && layer && o.transform().parent() &&
                             o.transform().parent()->object().getComponent<Canvas>() &&
                             !o.getComponent<ItemPointer>();
    for (const Transform* child : o.transform().children())
        collect(child->object(), childrenTop, camera, out);
}

nlohmann::json corners(const Rect& r) {
    return {r.min.x, r.min.y, r.max.x, r.max.y};
}

} // namespace

std::vector<LaidOutElement> overlayLayout(const World& world) {
    std::vector<LaidOutElement> out;
    for (const Canvas* canvas : world.findComponents<Canvas>()) {
        const SceneObject& root = canvas->object();
        if (!canvas->enabled() || !root.activeInHierarchy()) continue;
        const Camera* camera = canvas->worldSpace ? world.mainCamera() : nullptr;
        if (canvas->worldSpace && !camera) continue;
        for (const Transform* child : root.transform().children())
            collect(child->object(), true, camera, out);
    }
    return out;
}

void writeOverlayLayout(const World& world, std::ostream& out, const std::string& extra,
                        const std::vector<LaidOutElement>& more) {
    nlohmann::ordered_json line;
    line["t"] = world.time();
    line["screen"] = {world.screenWidth(), world.screenHeight()};
    line["safe"] = corners(safeAreaOf(world.screenWidth(), world.screenHeight()));
    nlohmann::ordered_json elements = nlohmann::ordered_json::array();
    std::vector<LaidOutElement> all = overlayLayout(world);
    all.insert(all.end(), more.begin(), more.end());
    for (const LaidOutElement& e : all)
        elements.push_back({{"path", e.path},
                            {"rect", corners(e.rect)},
                            {"text", e.text},
                            {"panel", e.panel},
                            {"world", e.inWorld}});
    line["elements"] = elements;
    std::string text = line.dump();
    if (!extra.empty()) text.insert(text.size() - 1, ", " + extra);
    out << text << '\n';
}

} // namespace sf
