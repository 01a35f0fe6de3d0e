#include "sawlevel/PlayerTrigger.h"

#include "frame/HapticManager.h"
#include "frame/Sounds.h"
#include "platform/motion/Spin.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Build.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/schedule/Scheduler.h"
#include "platform/visual/Renderers.h"
#include "sawlevel/CuttedPieceManager.h"
#include "sawlevel/DiamondsTransform.h"
#include "sawlevel/GManager.h"
#include "sawlevel/SawRules.h"
#include "sawlevel/TransformDoorDiamonds.h"
#include "sawlevel/TransformDoorManager.h"
#include "sawlevel/TransformDoorObjects.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace sf {

namespace {

// DestroyBug's own wait after a first cut, used for a saw that never cuts at all.
constexpr double kStuckSeconds = 8;
constexpr int kFewPieces = 6; // fewer pieces left than this win the level
constexpr const char* kColourParts[] = {"renk", "renk2"};
// Cut pieces fall through one another: hundreds of them piling up would cost most of a step,
// and they only need to meet the field, the walls, the saw and the collectors.
constexpr int kCutPieceGroup = 1;
constexpr float kCutPieceSleepSeconds = 0.5f; // a piece at rest on the field stops costing soon
constexpr float kCutPieceStillSpeed = 0.05f;  // and one lying still at once (a tenth of a second)

MeshRenderer* rendererOf(Transform* t) {
    return t ? t->object().getComponent<MeshRenderer>() : nullptr;
}

} // namespace

void PlayerTrigger::describe(Fields& f) {
    f.field("index", index);
    f.field("Speed", Speed);
    f.method("TestereChange", [this] { TestereChange(); });
    f.method("KillTestere", [this] { KillTestere(); });
    f.method("DestroyBug", [this] { DestroyBug(); });
    f.method("KillAllPieces", [this] { KillAllPieces(); });
}

void PlayerTrigger::warnOnce(const std::string& key, const std::string& message) {
    // Per level through the controller, so that every new saw does not repeat it.
    if (GManager* gm = _GManager.get())
        gm->warnOnce(key, message);
    else
        world().log().warning(message);
}

void PlayerTrigger::onCreate() {
    _GManager = world().findComponent<GManager>();
    if (GManager* gm = _GManager.get()) MaxPieceToCutCapacity = gm->MaxCorrectPieceCut;
    rg = getComponent<RigidBody>();
    cpm = world().findComponent<CuttedPieceManager>();
    SawMatManager = world().findWithTag("SawsMaterialsManager");
    if (GManager* gm = _GManager.get()) PieceMat = gm->pieceMat;
}

void PlayerTrigger::onSceneStart() {
    if (CheckPiecesOver()) {
        KillAllPieces();
        if (GManager* gm = _GManager.get()) gm->FinishedPiece();
    }
    if (CuttedPieceManager* field = cpm.get()) objectHasRigid = field->HasRigid;
}

RigidBody* PlayerTrigger::body() const {
    return rg.get();
}

void PlayerTrigger::setColour(const std::string& colourIndex) {
    index = colourIndex;
    TestereChange();
}

void PlayerTrigger::setCapacities(int capacity, int tolerance) {
    MaxPieceToCutCapacity = capacity;
    MaxIncorrectPieceToCut = tolerance;
}

int PlayerTrigger::GetSawChild() const {
    const int level = world().store().getInt(upgradeKey(SawUpgrade::Capacity), 0);
    if (level < 2) return 0;
    if (level < 4) return 1;
    if (level < 6) return 2;
    return 3;
}

SceneObject* PlayerTrigger::tierPart(int tier, const char* name) const {
    Transform* model = transform().child(tier);
    Transform* part = model ? model->find(name) : nullptr;
    return part ? &part->object() : nullptr;
}

void PlayerTrigger::TestereChange() {
    for (int i = 0; i < 3; ++i)
        if (Transform* model = transform().child(i)) model->object().setActive(false);
    const int tier = GetSawChild();
    Transform* model = transform().child(tier);
    if (!model) {
        warnOnce("tier" + std::to_string(tier),
                 object().path() + ": the saw has no tier model at child " + std::to_string(tier));
        return;
    }
    model->object().setActive(true);

    // Any gap in the colour data leaves the saw's materials as they are.
    CuttedPieceManager* field = cpm.get();
    int colour = -1;
    if (!field || !CuttedPieceManager::parseIndex(index, colour) || colour < 0 ||
        static_cast<std::size_t>(colour) >= field->SawMaterialsIndexes.size()) {
        warnOnce("palette:" + index, object().path() +
                                         ": SawMaterialsIndexes has no entry for colour index \"" + index +
                                         "\"; the saw keeps its materials");
        return;
    }
    const std::string& entry = field->SawMaterialsIndexes[static_cast<std::size_t>(colour)];
    int palette = -1;
    if (!CuttedPieceManager::parseIndex(entry, palette) || palette < 0) {
        warnOnce("palette:" + index, field->object().path() + ": SawMaterialsIndexes[" + index + "] \"" +
                                         entry + "\" is not a palette number; the saw keeps its materials");
        return;
    }
    SceneObject* library = SawMatManager.get();
    Transform* libraryTier = library ? library->transform().child(tier) : nullptr;
    Transform* variant = libraryTier ? libraryTier->child(palette) : nullptr;
    if (!variant) {
        warnOnce("variant:" + std::to_string(tier) + ":" + entry,
                 "the saw-material library (tag \"SawsMaterialsManager\") has no variant " + entry +
                     " for tier " + std::to_string(tier) + "; the saw keeps its materials");
        return;
    }
    for (const char* part : kColourParts) {
        MeshRenderer* to = rendererOf(model->find(part));
        const MeshRenderer* from = rendererOf(variant->find(part));
        if (to && from) to->materials = from->materials;
    }
    Transform* blade = model->find("testere");
    if (blade && blade->childCount() > 0) blade = blade->child(0);
    MeshRenderer* to = rendererOf(blade);
    const MeshRenderer* from = rendererOf(variant->find("testere"));
    if (to && from) to->materials = from->materials;
}

void PlayerTrigger::AddUpForce(const Vec3& dir) {
    const Vec3 p = transform().position();
    const Vec3 d = normalizeSafe(Vec3(dir.x - p.x, dir.y - p.y, p.z));
    RigidBody* body = rg.get();
    if (!body) return;
    body->setConstraints(body->constraints() & ~unsigned(FreezePositionX));
    body->setConstraints(body->constraints() & ~unsigned(FreezePositionY));
    body->addForce(d * static_cast<float>(world().fixedDeltaTime()) * Speed * SawRules::throwFactor,
                   ForceMode::Force);
    thrownAt = world().time();
}

void PlayerTrigger::onPhysicsStep() {
    if (!_lock) FindVisibleTargets();
    if (SawRules::outsidePlayArea(transform().position())) {
        world().trace().emit("saw_gone", {{"cut", PieceCount}, {"wrong", wrongPieceSon}});
        if (GManager* gm = _GManager.get()) gm->OldTestereGone();
        world().destroy(object());
        return;
    }
    // A thrown saw that has cut nothing for as long as DestroyBug waits after a first cut is
    // stuck: resting on pieces of other colours, or bouncing where nothing is left to cut.
    // Without this it would hang there and the level could never end; it leaves as DestroyBug
    // lets a saw leave.
    if (thrownAt >= 0 && PieceCount == 0 && !_lock && world().time() - thrownAt >= kStuckSeconds) {
        thrownAt = -1;
        world().trace().emit("saw_stuck", {{"wrong", wrongPieceSon}});
        DestroyBug();
    }
}

void PlayerTrigger::FindVisibleTargets() {
    static const unsigned defaultLayer = Layers::mask({"Default"});
    const float radius = SawRules::reach(transform().localScale().x);
    world().physics().overlapSphere(transform().position(), radius, found_, defaultLayer);
    for (Collider* c : found_) {
        if (c->isDestroyed()) continue;
        SceneObject& o = c->object();
        if (o.compareTag("piece")) {
            const Transform* group = o.transform().parent();
            PieceTriggered(o, !group || group->object().name() != index);
        } else {
            VeloHizlandir(); // once per collider that is not a piece
        }
    }
    if (found_.empty()) VeloHizlandir();
}

void PlayerTrigger::VeloHizlandir() {
    RigidBody* body = rg.get();
    if (!body) return;
    const Vec3 v = body->velocity();
    if (SawRules::speedsUp(v)) body->setVelocity(v * SawRules::speedUpFactor);
}

void PlayerTrigger::halt() {
    world().scheduler().killTweens(transform());
    if (auto* collider = getComponent<Collider>()) collider->setEnabled(false);
    if (RigidBody* body = rg.get()) body->setVelocity(Vec3(0));
    if (SceneObject* vfx = tierPart(GetSawChild(), "vfx")) vfx->setActive(true);
}

void PlayerTrigger::PieceTriggered(SceneObject& piece, bool isWrongPiece) {
    GManager* gm = _GManager.get();
    if (isWrongPiece) {
        ++wrongPieceSon;
        if (gm) gm->ShowWrongVfx(piece.transform().position());
        // Heard when a wrong piece is cut and once when the tolerance runs out; a piece that
        // stays in reach counts again every step, which would be a buzz.
        if (wrongPieceSon <= MaxIncorrectPieceToCut + 1) world().sound().play(Sounds::WrongCut);
        if (wrongPieceSon > MaxIncorrectPieceToCut) return;
    }
    if (objectHasRigid) {
        objectHasRigid = false;
        if (CuttedPieceManager* field = cpm.get()) {
            field->HasRigid = false;
            if (Transform* rigid = field->transform().find(PieceGroups::rigid)) {
                int released = 0;
                for (Transform* child : rigid->children())
                    if (auto* body = child->object().getComponent<RigidBody>()) {
                        body->setKinematic(false);
                        ++released;
                    }
                rigid->setParent(nullptr);
                world().trace().emit("rigid_released", {{"bodies", released}});
            }
        }
    }
    if (!isWrongPiece)
        if (RigidBody* body = rg.get()) body->setVelocity(body->velocity() * SawRules::cutSlowdown);
    if (PieceCount++ == 0) invoke("DestroyBug", 8);

    const int tier = GetSawChild();
    int capacity = MaxPieceToCutCapacity;
    if (capacity < 1) {
        // The blade scale divides by the capacity.
        warnOnce("capacity", object().path() + ": a saw capacity of " + std::to_string(capacity) +
                                 " is taken as 1 for the blade; MaxCorrectPieceCut must be at least 1");
        capacity = 1;
    }
    const float s = (-50.0f / static_cast<float>(capacity)) * static_cast<float>(PieceCount) + 151.0f;
    if (SceneObject* blade = tierPart(tier, "testere"))
        world().scheduler().tweenScale(blade->transform(), Vec3(s), 0.05f);

    if (PieceCount >= MaxPieceToCutCapacity && !_lock) {
        _lock = true; // full: this last piece stays
        halt();
        invoke("KillTestere", 0.01);
        return;
    }

    piece.setTag("ReadyForCoin");
    if (!isWrongPiece) world().sound().play(Sounds::Cut);
    world().feedback().cue({.kind = FeedbackCue::Kind::Cut, .at = piece.transform().position()});
    if (CuttedPieceManager* field = cpm.get()) field->GiveTrail(piece);
    piece.transform().setParent(nullptr); // no longer counts for its colour
    if (Transform* inside = piece.transform().child(0)) inside->object().setActive(true);
    // The collider first, while it is still the field's; then the body enters physics once, set
    // up: a sweep cuts hundreds of pieces in one step, and each rebuild costs a pass over all pairs.
    if (auto* collider = piece.getComponent<Collider>()) {
        collider->setMaterial(PieceMat);
        collider->setTrigger(false);
    }
    piece.addComponent<RigidBody>([](RigidBody& body) {
        body.setMass(0.001f);
        body.setConstraints(FreezePositionZ | FreezeRotationX |
                            FreezeRotationY); // moves in X-Y, turns about Z
        body.setDrag(1);
        body.setCollisionGroup(kCutPieceGroup);
        body.setSleepSeconds(kCutPieceSleepSeconds);
        body.setStillSpeed(kCutPieceStillSpeed);
    });
    if (world().random().range(0, 5) == 0) HapticManager::Haptic(HapticType::SoftImpact);
}

void PlayerTrigger::KillTestere() {
    Random& random = world().random();
    const int a = random.range(0, 360);
    const int b = random.range(0, 360);
    const int c = random.range(0, 360);
    if (Transform* model = transform().child(GetSawChild()))
        if (auto* spin = model->object().getComponent<Spin>())
            spin->axis = Vec3(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c));
    const float x = random.range(-15.0f, 15.0f);
    world().scheduler().tweenJump(transform(), Vec3(x, -30, -20), 25, 1, 5);
    HapticManager::Haptic(HapticType::MediumImpact);
    if (CheckPiecesOver()) {
        KillAllPieces();
        if (GManager* gm = _GManager.get()) gm->FinishedPiece();
    }
}

void PlayerTrigger::DestroyBug() {
    halt(); // without the lock: the reach test goes on while the saw leaves
    KillTestere();
}

bool PlayerTrigger::CheckPiecesOver() const {
    const auto few = static_cast<std::size_t>(kFewPieces);
    return world().countWithTag("piece", few) < few;
}

void PlayerTrigger::KillAllPieces() {
    const std::vector<SceneObject*> pieces = world().findAllWithTag("piece");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i % 2 == 1) {
            pieces[i]->setActive(false);
            if (GManager* gm = _GManager.get()) gm->MoneyEarn(1);
        } else {
            PieceTriggered(*pieces[i], false);
        }
    }
}

void PlayerTrigger::onTriggerEnter(Collider& other) {
    SceneObject& o = other.object();
    if (o.compareTag("DiamondDisBubble")) {
        o.setTag("Untagged");
        Transform* group = o.transform().parent();
        const auto* mover = group ? group->object().getComponent<DiamondsTransform>() : nullptr;
        world().trace().emit("bubble_popped",
                             {{"mover", mover ? DiamondsTransform::kindName(mover->type) : ""}});
        if (Transform* diamonds = group ? group->child(0) : nullptr)
            for (Transform* slot : diamonds->children())
                if (Transform* diamond = slot->child(0)) diamond->object().setActive(true);
        world().destroy(o);
    }
    if (o.compareTag("RenkBubble")) {
        o.setTag("Untagged");
        Transform* holder = o.transform().parent();
        Transform* door = holder ? holder->parent() : nullptr;
        auto* colourDoor = door ? door->object().getComponent<TransformDoorDiamonds>() : nullptr;
        CuttedPieceManager* field = cpm.get();
        GManager* gm = _GManager.get();
        if (!colourDoor) {
            warnOnce("door",
                     o.path() + ": a \"RenkBubble\" needs a TransformDoorDiamonds on its grandparent");
            return;
        }
        if (!field || !gm) return;
        world().trace().emit("colour_door",
                             {{"door", door->object().path()}, {"palette", colourDoor->diamondIndex}});
        gm->SuperIndexDiamondTriggered(field->GetRealIndex(colourDoor->diamondIndex));
        world().destroy(door->object());
    }
}

namespace {

struct DoorMet {
    const char* kind; // "wall" or "object"
    std::string look;
};

// The wall or object door that `model` is shown for (the door holds its models below it), with
// the look it shows, for the trace; none when the saw met anything else.
std::optional<DoorMet> doorOf(SceneObject& model) {
    for (Transform* t = model.transform().parent(); t; t = t->parent()) {
        if (auto* wall = t->object().getComponent<TransformDoorManager>())
            return DoorMet{"wall", std::string(lookName(TransformDoorManager::typeNames(), wall->type))};
        if (auto* objects = t->object().getComponent<TransformDoorObjects>())
            return DoorMet{"object", std::string(lookName(TransformDoorObjects::typeNames(), objects->type))};
    }
    return std::nullopt;
}

} // namespace

void PlayerTrigger::onCollisionStart(Collider& other) {
    SceneObject& o = other.object();
    if (!o.compareTag("Finish")) {
        if (auto door = doorOf(o))
            world().trace().emit("door_bounce", {{"door", door->kind}, {"look", door->look}});
        return;
    }
    world().trace().emit("finish_touched", {});
    o.setTag("piece");
    if (Transform* inside = o.transform().child(0)) {
        inside->object().setActive(true);
        inside->setParent(nullptr);
    }
    KillAllPieces();
    if (GManager* gm = _GManager.get()) gm->FinishedPiece();
}

} // namespace sf
