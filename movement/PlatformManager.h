// A platform piece of the runner (and the character itself, which picks up the first piece).
// A piece is loose (tag "Platform", this component disabled, no constraint source), carried
// (tag "Untagged", enabled, hung by its ParentConstraint at (0, 0, 1) from the element before
// it in the chain) or flying (thrown: "Platform", disabled, collider off until it lands).
//
// Carried, it follows the character's x with a smoothing time of 0.05 s × its chain position,
// so the chain bends when the player swerves. When a loose piece enters its trigger it takes it
// into the chain right behind itself (the rest of the chain re-hangs behind the new piece), pays
// a coin and sends a scale wave along the chain. Scene-bound operations (TriggerBinding on an
// obstacle or a door) throw pieces off or delete them; each works only on a carried piece.
//
// Trace: "piece_picked" (chain, at), "pieces_thrown" (from, count, chain), "door_passed"
// (at, thrown, chain), "piece_deleted" (at, chain, rehung).
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Json.h"
#include "platform/core/Math.h"
#include "platform/motion/ParentConstraint.h"
#include "platform/scene/Component.h"
#include "platform/schedule/Routine.h"

namespace sf {

class MainPlatformManager;

class PlatformManager : public Component {
public:
    // ThrowPlatforms, ThrowPlatformsForMoneyDoor, DeleteThis, DeletePlatform, ThrowThis,
    // DeactivateParentConstraint
    void describe(Fields& f) override;
    void onCreate() override; // finds the character tagged "Player" and its MainPlatformManager
    void onFrame() override;  // the sideways follow
    void onTriggerEnter(Collider& other) override; // the pickup

    // Chains the loose piece `picked` right behind this element.
    void ParentCons(SceneObject* picked);
    // This piece and every piece behind it fly off.
    void ThrowPlatforms();
    // This piece is destroyed, the pieces behind it fly off.
    void ThrowPlatformsForMoneyDoor();
    // Removes and destroys this piece; the piece behind keeps its constraint, now without a source.
    void DeleteThis();
    // Removes and destroys this piece and hangs the piece behind on the one in front.
    void DeletePlatform();
    // This one piece jumps off to a random place ahead and lands as a loose piece.
    void ThrowThis();
    void DeactivateParentConstraint();

    ParentConstraint::Source cs;  // this piece, as the parent of the piece it picks up
    ParentConstraint::Source cs2; // a newly picked piece, as the parent of the one behind this
    Ref<Transform> player;
    Vec3 velocity{0};
    float movementTime = 0; // smoothing seconds: 0.05 × chain position
    Ref<MainPlatformManager> mainPlatformManager;
    Ref<PlatformManager> platformManager; // the piece this one picked up last

private:
    Routine AtmRushScale();
    // This piece's position in the chain when it is a carried piece (1 or more), else -1.
    int carriedIndex() const;
    void renumber();
    void emit(const char* event, Json fields);
};

} // namespace sf
