/*
 * Enters the saw level's component types into the registry and adds one scene check, which reports
 * piece fields that break their contract and doors that no saw can meet. Problems of a
 * CuttedPieceManager become errors, while those of doors become warnings. Each door test fills a
 * reason string that stays empty as long as nothing is wrong, so a door gets at most one warning,
 * naming the first obstacle found. Colour doors are judged by their bubble, wall and object doors
 * by the solid colliders of the look they show.
 */
#include "sawlevel/Register.h"

#include "frame/SceneChecks.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "sawlevel/Baloncuk.h"
#include "sawlevel/BlackHole.h"
#include "sawlevel/BubbleGenerator.h"
#include "sawlevel/CuttedPieceManager.h"
#include "sawlevel/Destroy.h"
#include "sawlevel/DiamondsTransform.h"
#include "sawlevel/GManager.h"
#include "sawlevel/Grinder.h"
#include "sawlevel/PlayerTrigger.h"
#include "sawlevel/RayCast.h"
#include "sawlevel/SawColourSwatch.h"
#include "sawlevel/SawRules.h"
#include "sawlevel/TouchControl.h"
#include "sawlevel/TransformDoorDiamonds.h"
#include "sawlevel/TransformDoorManager.h"
#include "sawlevel/TransformDoorObjects.h"

#include <cmath>
#include <string>

namespace sf {

// Each type goes in under a string equal to its class name. The string is separate from the C++
// name, so renaming a class does not change the name it is registered under.
void registerSawlevel(Registry& r) {
    r.add<CuttedPieceManager>("CuttedPieceManager");
    r.add<GManager>("GManager");
    r.add<PlayerTrigger>("PlayerTrigger");
    r.add<TouchControl>("TouchControl");
    r.add<RayCast>("RayCast");
    r.add<Grinder>("Grinder");
    r.add<BlackHole>("BlackHole");
    r.add<Baloncuk>("Baloncuk");
    r.add<BubbleGenerator>("BubbleGenerator");
    r.add<Destroy>("Destroy");
    r.add<TransformDoorDiamonds>("TransformDoorDiamonds");
    r.add<TransformDoorManager>("TransformDoorManager");
    r.add<TransformDoorObjects>("TransformDoorObjects");
    r.add<DiamondsTransform>("DiamondsTransform");
    r.add<SawColourSwatch>("SawColourSwatch");
}

namespace {

// A saw flies in the plane z = 0 and leaves once it is SawRules::playAreaRadius from the play
// area's centre. A colour door is reachable when its "RenkBubble" (a trigger on a grandchild of
// the door) lies within that circle, no farther from the plane than a saw's reach, and the scene
// has a level controller to make saws; otherwise no throw can ever pass it.
void warnUnreachableColourDoors(const std::string& sceneFile, const SceneIndex& index,
                                std::vector<std::string>& warnings) {
    const bool saws = !index.holding<GManager>().empty();
    // Serves the depth test alone: a bubble may stand off the plane z = 0 by this reach plus one
    // unit, in front or behind.
    const float reach = SawRules::reach(SawRules::scalePerSizeIndex);
    for (const SceneObject* door : index.holding<TransformDoorDiamonds>()) {
        const SceneObject* bubble = nullptr;
        // Looks exactly two levels below the door, so a bubble directly under it or deeper down is
        // not found. With several, the first in child order is judged; the loops run on, but the
        // null test keeps the others out.
        for (const Transform* holder : door->transform().children())
            for (const Transform* t : holder->children())
                if (!bubble && t->object().compareTag("RenkBubble")) bubble = &t->object();
        std::string why;
        if (!bubble) {
            why = "it has no \"RenkBubble\" on a grandchild for a saw to pass";
        } else if (!saws) {
            why = "the scene has no GManager to make saws";
        } else {
            const Collider* c = bubble->getComponent<Collider>();
            const Vec3 at = bubble->transform().position();
            const float distance =
                glm::distance(Vec2(at.x, at.y), Vec2(SawRules::playAreaCentreX, SawRules::playAreaCentreY));
            // The order matters: the null test guards the isTrigger call, and the first failing
            // case supplies the reason. The limit itself counts as outside: with a radius of 15, a
            // bubble at (9, 22, 0) is 9 across and 12 up from (0, 10), exactly 15 away, and is
            // reported. The message drops fractions, so 15.9 is written as 15.
            if (!c || !c->isTrigger())
                why = "its \"RenkBubble\" has no trigger collider";
            else if (!bubble->activeInHierarchy())
                why = "its \"RenkBubble\" is inactive";
            else if (distance >= SawRules::playAreaRadius)
                why = "its bubble lies " + std::to_string(static_cast<int>(distance)) +
                      " m from the play area's centre (0, 10); a saw leaves at " +
                      std::to_string(static_cast<int>(SawRules::playAreaRadius)) + " m";
            else if (std::abs(at.z) > reach + 1)
                why = "its bubble stands off the saws' plane z = 0";
        }
        if (!why.empty())
            warnings.push_back(sceneFile + ": " + door->path() +
                               ": warning: no saw can reach this colour door: " + why);
    }
}

// The solid colliders a saw can bounce off in `o` and below it, where active.
void solidsBelow(const SceneObject& o, std::vector<const SceneObject*>& out) {
    // An inactive object ends the descent, so nothing below it is collected. An active one without
    // a solid collider, or with a trigger, is left out itself, but its children are still visited.
    if (!o.activeInHierarchy()) return;
    if (const Collider* c = o.getComponent<Collider>(); c && !c->isTrigger()) out.push_back(&o);
    for (const Transform* t : o.transform().children())
        solidsBelow(t->object(), out);
}

// A wall or object door is an obstacle only where a saw can meet its shown look: a model whose
// name holds the look's name, active, with a solid collider in the saws' play area and plane.
template <class Door>
void warnUnreachableBounceDoor(const std::string& sceneFile, const SceneObject& door, const Door& d,
                               const char* kind, bool saws, std::vector<std::string>& warnings) {
    // Door must offer a static typeNames() and the members type and models; lookName turns the
    // type into the text searched for in the model names.
    const std::string look(lookName(Door::typeNames(), d.type));
    std::vector<const SceneObject*> solids;
    // The look may stand anywhere in a model's name, and empty handles are skipped. An object
    // collected twice does no harm, because the list is only asked whether some member qualifies.
    for (const Ref<SceneObject>& model : d.models)
        if (const SceneObject* m = model.get(); m && m->name().find(look) != std::string::npos)
            solidsBelow(*m, solids);
    const float reach = SawRules::reach(SawRules::scalePerSizeIndex);
    std::string why;
    if (solids.empty()) {
        why = "no active model of its look \"" + look + "\" has a solid collider";
    } else if (!saws) {
        why = "the scene has no GManager to make saws";
    } else {
        // One qualifying solid is enough, but a single object must pass both tests. A solid inside
        // the area yet too deep, beside another on the plane but 40 units away, leaves inArea true
        // and onPlane false, so the door is reported as off the plane.
        bool inArea = false, onPlane = false;
        for (const SceneObject* o : solids) {
            const Vec3 at = o->transform().position();
            const bool in =
                glm::distance(Vec2(at.x, at.y), Vec2(SawRules::playAreaCentreX, SawRules::playAreaCentreY)) <
                SawRules::playAreaRadius;
            inArea = inArea || in;
            onPlane = onPlane || (in && std::abs(at.z) <= reach + 1);
        }
        if (!inArea)
            why = "its look lies outside the play area round (0, 10), where a saw has left";
        else if (!onPlane)
            why = "its look stands off the saws' plane z = 0";
    }
    if (!why.empty())
        warnings.push_back(sceneFile + ": " + door.path() + ": warning: no saw can bounce off this " + kind +
                           " door: " + why);
}

// The component is dereferenced without a null test, which relies on holding<T>() listing only
// objects that carry a T.
void warnUnreachableBounceDoors(const std::string& sceneFile, const SceneIndex& index,
                                std::vector<std::string>& warnings) {
    const bool saws = !index.holding<GManager>().empty();
    for (const SceneObject* door : index.holding<TransformDoorManager>())
        warnUnreachableBounceDoor(sceneFile, *door, *door->getComponent<TransformDoorManager>(), "wall", saws,
                                  warnings);
    for (const SceneObject* door : index.holding<TransformDoorObjects>())
        warnUnreachableBounceDoor(sceneFile, *door, *door->getComponent<TransformDoorObjects>(), "object",
                                  saws, warnings);
}

} // namespace

void registerSawlevelChecks(SceneChecks& checks) {
    // The lambda captures nothing, so it can be kept and run after this function has returned; all
    // it needs comes in through its parameters.
    checks.add([](const std::string& sceneFile, World&, const SceneIndex& index,
                  std::vector<std::string>& errors, std::vector<std::string>& warnings) {
        for (const SceneObject* o : index.holding<CuttedPieceManager>())
            for (const std::string& problem : CuttedPieceManager::validate(*o))
                errors.push_back(sceneFile + ": " + o->path() + ": " + problem);
        warnUnreachableColourDoors(sceneFile, index, warnings);
        warnUnreachableBounceDoors(sceneFile, index, warnings);
    });
}

} // namespace sf
