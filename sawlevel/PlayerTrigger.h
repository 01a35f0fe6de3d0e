// The saw: the thrown cutter of a saw-cutting level, on the root of every clone of the saw
// template. The level controller makes one at a time at (0, 7, 0), where it hangs with its
// X and Y positions frozen until the throw. Flying under physics, it cuts every physics step
// the pieces within its reach: pieces of its own colour always, others up to a tolerance.
// A cut piece is retagged "ReadyForCoin", detached from its colour group and given a light
// rigid body, so that it falls to the collectors. At its capacity the saw stops, spins away
// and leaves the play area; 15 units from (0, 10, 0) it tells the controller and goes.
// It also pops diamond bubbles, passes colour doors, and ends the level when fewer than six
// pieces remain or when it touches the "Finish" object.
//
// Template layout: the root carries this, a RigidBody and a solid collider; children 0 to 3
// are the tier models, each with a Spin and the children "renk", "renk2" (colour parts),
// "testere" (the blade) and "vfx" (hidden until the saw stops). The saw-material library,
// the object tagged "SawsMaterialsManager", holds one child per tier, each with one child
// per palette number carrying "renk", "renk2" and "testere" with the materials to copy.
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace sf {

class CuttedPieceManager;
class GManager;
class RigidBody;
struct PhysicMaterial;

class PlayerTrigger : public Component {
public:
    void describe(Fields& f) override; // index, Speed; TestereChange, KillTestere, DestroyBug, KillAllPieces
    // Finds the controller, its own body, the piece field and the material library.
    void onCreate() override;
    // Wins the level at once when the field is almost empty.
    void onSceneStart() override;
    // The reach test, then the exit test.
    void onPhysicsStep() override;
    // Diamond bubbles and colour doors (trigger volumes).
    void onTriggerEnter(Collider& other) override;
    // The "Finish" object.
    void onCollisionStart(Collider& other) override;

    // Shows the tier model of "upg0" and gives it the colours of `index`.
    void TestereChange();
    // Throws the saw towards the world point `dir`.
    void AddUpForce(const Vec3& dir);
    // Cuts `piece`, or counts one wrong contact.
    void PieceTriggered(SceneObject& piece, bool isWrongPiece);
    // Tier 0 to 3 from "upg0".
    int GetSawChild() const;
    // Takes colour index `colourIndex` and shows its colours.
    void setColour(const std::string& colourIndex);
    // The capacity it stops at and the wrong pieces it cuts before it stops cutting them.
    void setCapacities(int capacity, int tolerance);
    int capacity() const { return MaxPieceToCutCapacity; }
    int tolerance() const { return MaxIncorrectPieceToCut; }
    // Pieces cut so far, tolerated wrong ones included.
    int piecesCut() const { return PieceCount; }
    // Wrong-colour contacts so far (one a physics step while a wrong piece stays in reach).
    int wrongContacts() const { return wrongPieceSon; }
    // Its rigid body, or null.
    RigidBody* body() const;
    // Fewer than 6 active objects tagged "piece".
    bool CheckPiecesOver() const;
    // The sweep at the end of a level: even list positions cut, odd ones hidden and paid.
    void KillAllPieces();
    void KillTestere();
    void DestroyBug();

    // Set by the scene, and by the level controller for each saw it makes.
    std::string index = "0"; // colour index; a piece matches when its parent bears this name
    float Speed = 10;

private:
    void FindVisibleTargets();
    void VeloHizlandir();
    // Stops the saw where it is and shows its "vfx".
    void halt();
    // Tier model `tier`'s child `name`, or null.
    SceneObject* tierPart(int tier, const char* name) const;
    void warnOnce(const std::string& key, const std::string& message);

    int PieceCount = 0; // pieces cut, tolerated wrong ones included
    int MaxPieceToCutCapacity = 0;
    int MaxIncorrectPieceToCut = 0;
    Ref<GManager> _GManager;
    Ref<RigidBody> rg;
    Ref<CuttedPieceManager> cpm;
    Ref<SceneObject> SawMatManager;
    bool objectHasRigid = false;
    const PhysicMaterial* PieceMat = nullptr;
    bool _lock = false; // full: no more reach tests
    int wrongPieceSon = 0;
    // Game time of the throw; -1 before it and once the stuck-saw guard has fired.
    double thrownAt = -1;
    std::vector<Collider*> found_; // the reach test's buffer, kept so that a step allocates nothing
};

} // namespace sf
