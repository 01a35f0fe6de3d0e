/*
 * Checks a built scene against what the hub's components look up by name, tag or type, and appends
 * a line for each thing that is absent. Zones are checked one by one first, wherever they occur;
 * the player and joystick are then demanded only if the scene holds some hub component. Problems
 * are gathered rather than stopping at the first, so one run reports as many as it can.
 */
#include "movement/HubCheck.h"

#include "economy/BuyNewArea.h"
#include "economy/BuyNewThing.h"
#include "economy/UpgradeArea.h"
#include "frame/Tags.h"
#include "movement/BallDistributorManager.h"
#include "movement/IdleCharacter.h"
#include "movement/JoystickControl.h"
#include "platform/physics/CharacterController.h"
#include "platform/scene/SceneIndex.h"
#include "platform/scene/World.h"
#include "platform/ui/FloatingJoystick.h"

namespace sf {

namespace {

// What a zone of each kind needs besides its canvas: its tag, a trigger, and the content.
void checkZone(const SceneObject& o, const Zone& zone, std::vector<std::string>& problems) {
    // Stays null for a zone that is neither a BuyNewArea nor an UpgradeArea, which skips the tag
    // test below.
    const char* tag = nullptr;
    // Only an UpgradeArea clears this; Zone::validate gets it to know whether the zone must have
    // content to reveal.
    bool needsNewArea = true;
    if (dynamic_cast<const BuyNewArea*>(&zone)) {
        tag = Tags::NewArea;
        const auto* box = o.getComponent<BoxCollider>();
        // This kind needs a box in particular, while the other kinds accept a trigger collider of
        // any shape.
        if (!box || !box->isTrigger())
            problems.push_back("expected a BoxCollider with isTrigger on the zone");
    } else {
        if (dynamic_cast<const UpgradeArea*>(&zone)) {
            tag = Tags::UpgradeSpeed;
            needsNewArea = false;
        }
        const auto* collider = o.getComponent<Collider>();
        if (!collider || !collider->isTrigger())
            problems.push_back("expected a trigger collider on the zone");
    }
    if (tag && !o.compareTag(tag))
        problems.push_back(std::string("expected the tag \"") + tag +
                           "\" (the character pays only at zones so tagged)");
    for (std::string& p : Zone::validate(o, needsNewArea))
        problems.push_back(std::move(p));
}

} // namespace

void checkHubScene(const std::string& sceneFile, World& built, std::vector<std::string>& errors) {
    // The temporary index lives until the call returns, which is long enough because the check
    // keeps nothing from it.
    checkHubScene(sceneFile, SceneIndex(built.roots()), errors);
}

void checkHubScene(const std::string& sceneFile, const SceneIndex& index, std::vector<std::string>& errors) {
    std::vector<const SceneObject*> zones;
    for (const SceneObject* o : index.holding<Zone>())
        for (const Zone* zone : o->getComponents<Zone>()) {
            // An object is added once per zone component, so one that carries two zones is listed
            // twice for the name check.
            zones.push_back(o);
            std::vector<std::string> problems;
            checkZone(*o, *zone, problems);
            for (const std::string& p : problems)
                errors.push_back(sceneFile + ": " + o->path() + ": " + p);
        }
    // A player or joystick object alone does not make a hub; it takes a zone or one of these
    // components.
    const bool hub = !zones.empty() || index.anyHolds<IdleCharacter>() || index.anyHolds<JoystickControl>() ||
                     index.anyHolds<BallDistributorManager>();
    const SceneObject* player = nullptr;
    const SceneObject* joystick = nullptr;
    for (const SceneObject* o : index.objects()) {
        // The first match in index order wins, so a second object named "Player" is not looked at.
        if (o->name() == "Player" && !player) player = o;
        if (o->compareTag("FloatingJoystick") && !joystick) joystick = o;
    }
    for (const std::string& p : Zone::checkZoneNames(zones))
        errors.push_back(sceneFile + ": " + p);
    // A scene without hub parts, such as a saw level, ends here and is not asked for a player or
    // joystick.
    if (!hub) return;
    // A missing player gives this single line instead of one for each part it should carry.
    if (!player) {
        errors.push_back(
            sceneFile +
            ": Player: expected an object named \"Player\" with IdleCharacter and JoystickControl");
    } else {
        const std::string at = sceneFile + ": " + player->path() + ": ";
        if (!player->getComponent<IdleCharacter>()) errors.push_back(at + "expected an IdleCharacter on it");
        if (!player->getComponent<JoystickControl>())
            errors.push_back(at + "expected a JoystickControl on it");
        if (!player->getComponent<CharacterController>())
            errors.push_back(at + "expected a CharacterController on it");
        if (!player->transform().find("MoneyStackPoint"))
            errors.push_back(at + "expected a child \"MoneyStackPoint\" (carried balls stack above it)");
        if (!player->compareTag("Player"))
            errors.push_back(at + "expected the tag \"Player\" (instalment zones and the exit answer to it)");
    }
    // An absent tag and a tagged object without the component get different messages, so the
    // author knows which to mend.
    if (!joystick)
        errors.push_back(
            sceneFile +
            ": FloatingJoystick: expected an object tagged \"FloatingJoystick\" with a FloatingJoystick");
    else if (!joystick->getComponent<FloatingJoystick>())
        errors.push_back(sceneFile + ": " + joystick->path() + ": expected a FloatingJoystick on it");
}

} // namespace sf
