/*
 * Moves the exit through two one-way steps: onFrame opens it at the first purchase it finds among
 * the zones gathered at scene start, and leave then ends the visit once.
 */
#include "movement/HubExit.h"

#include "economy/BuyNewArea.h"
#include "economy/BuyNewThing.h"
#include "frame/UIManager.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Fields.h"
#include "platform/scene/World.h"

namespace sf {

void HubExit::describe(Fields& f) {
    f.field("gate", gate);
}

void HubExit::onSceneStart() {
    zones_.clear();
    world().visitAll([this](SceneObject& o) {
        for (Zone* z : o.getComponents<Zone>())
            zones_.emplace_back(z);
        return true;
    });
    if (zones_.empty())
        world().log().warning(object().path() +
                              ": HubExit: the scene has no zone to buy; the exit never opens");
    // Shown even when something was bought on an earlier visit; the first onFrame to see that
    // purchase hides it again.
    if (SceneObject* g = gate.get()) g->setActive(true);
}

bool HubExit::somethingBought() const {
    for (const auto& ref : zones_) {
        const Zone* z = ref.get();
        // A zone that is gone gives null, which both casts pass through, so it counts as not
        // bought.
        if (auto* area = dynamic_cast<const BuyNewArea*>(z); area && area->isBought == 1) return true;
        if (auto* thing = dynamic_cast<const BuyNewThing*>(z); thing && thing->openPart >= thing->cost)
            return true;
    }
    return false;
}

void HubExit::onFrame() {
    if (open_ || !somethingBought()) return;
    open_ = true;
    if (SceneObject* g = gate.get()) g->setActive(false);
    world().trace().emit("hub_exit_open", {{"exit", object().name()}});
}

void HubExit::leave(Collider& other) {
    // Reached from both enter and stay, so a character already inside when the exit opens can
    // still leave; left_ stops the repeats.
    if (!open_ || left_ || !other.object().compareTag("Player")) return;
    UIBaseManager* overlay = UIManager::Instance();
    if (!overlay) {
        world().log().warning(object().path() +
                              ": HubExit: the scene has no UIManager; the visit cannot end");
        // Set here too, or the warning would recur with each further contact.
        left_ = true;
        return;
    }
    left_ = true;
    world().trace().emit("hub_left", {{"exit", object().name()}});
    overlay->SuccesGame();
}

} // namespace sf
