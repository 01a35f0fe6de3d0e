/*
 * Sorts a door's models by whether their name contains the look's name, then switches them on or
 * off, or destroys the rest. Empty references are skipped.
 */
#include "sawlevel/DoorLooks.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace sf {

int showMatchingModels(const std::vector<Ref<SceneObject>>& models, std::string_view type) {
    // Positions count the empty references too, so the result can index the caller's list
    // directly.
    int last = -1;
    for (std::size_t i = 0; i < models.size(); ++i) {
        SceneObject* m = models[i].get();
        if (!m) continue;
        const bool match = m->name().find(type) != std::string::npos;
        m->setActive(match);
        if (match) last = static_cast<int>(i);
    }
    return last;
}

void destroyOtherModels(World& world, const std::vector<Ref<SceneObject>>& models, std::string_view type) {
    for (const auto& ref : models)
        if (SceneObject* m = ref.get(); m && m->name().find(type) == std::string::npos) world.destroy(*m);
}

} // namespace sf
