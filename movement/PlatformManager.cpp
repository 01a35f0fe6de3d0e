/*
 * Lets each piece of the runner's chain pick up loose pieces and throw, delete or rehang carried
 * ones, all by editing the one platformList held by MainPlatformManager. List order, parent
 * constraints and movementTime belong together: a picked piece hangs from the one before it, and
 * its index sets how slowly it follows the player's x. Tags mark the state, from loose to carried
 * in onTriggerEnter and back in ThrowThis. Methods that destroy their own piece take it out of the
 * list first.
 */
#include "movement/PlatformManager.h"

#include "economy/MoneyManager.h"
#include "frame/Vibrations.h"
#include "movement/MainPlatformManager.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/schedule/Scheduler.h"

#include <limits>

namespace sf {

namespace {

constexpr const char* kPlayerTag = "Player";
constexpr const char* kLooseTag = "Platform";
constexpr const char* kCarriedTag = "Untagged";
constexpr float kSmoothPerPosition = 0.05f;
const Vec3 kHang(0, 0, 1);

// Makes `source` the constraint's source 0 with the chain's offset.
void hang(ParentConstraint& pc, const ParentConstraint::Source& source) {
    // Appends, so the source lands at index 0 only if the list is empty; a constraint that already
    // hangs must go through removeFirstSource() first.
    pc.sources.push_back(source);
    if (pc.translationOffsets.empty()) pc.translationOffsets.resize(1);
    pc.translationOffsets[0] = kHang;
    pc.setEnabled(true);
}

void removeFirstSource(ParentConstraint& pc) {
    if (pc.sources.empty()) return;
    // Sources and offsets are paired by index, so both lose their first entry together.
    pc.sources.erase(pc.sources.begin());
    if (!pc.translationOffsets.empty()) pc.translationOffsets.erase(pc.translationOffsets.begin());
}

PlatformManager* managerOf(const Ref<Transform>& t) {
    Transform* tr = t.get();
    return tr ? tr->object().getComponent<PlatformManager>() : nullptr;
}

} // namespace

void PlatformManager::describe(Fields& f) {
    f.method("ThrowPlatforms", [this] { ThrowPlatforms(); });
    f.method("ThrowPlatformsForMoneyDoor", [this] { ThrowPlatformsForMoneyDoor(); });
    f.method("DeleteThis", [this] { DeleteThis(); });
    f.method("DeletePlatform", [this] { DeletePlatform(); });
    f.method("ThrowThis", [this] { ThrowThis(); });
    f.method("DeactivateParentConstraint", [this] { DeactivateParentConstraint(); });
}

void PlatformManager::onCreate() {
    if (SceneObject* p = world().findWithTag(kPlayerTag)) {
        player = &p->transform();
        mainPlatformManager = p->getComponent<MainPlatformManager>();
    }
    if (!mainPlatformManager)
        world().log().warning(object().path() + ": no MainPlatformManager on an object tagged \"Player\"");
}

void PlatformManager::onFrame() {
    const Transform* p = player.get();
    if (!p) return;
    Transform& t = transform();
    const Vec3 at = t.position();
    const Vec3 target(p->position().x, at.y, at.z);
    const Vec3 next = smoothDamp(at, target, velocity, movementTime, std::numeric_limits<float>::infinity(),
                                 static_cast<float>(world().deltaTime()));
    if (next != at) t.setPosition(next);
}

void PlatformManager::onTriggerEnter(Collider& other) {
    SceneObject& picked = other.object();
    // The piece that touches must not be loose itself, so two loose pieces do not join. Retagging
    // right after keeps a second contact from picking the same piece again.
    if (!picked.compareTag(kLooseTag) || object().compareTag(kLooseTag)) return;
    picked.setTag(kCarriedTag);
    ParentCons(&picked);
    if (MoneyManager* wallet = MoneyManager::Instance()) wallet->CreateMoney(1, false);
}

// Inserts the piece directly behind this one. With the list [P, A, B] and A touching X, i is 1 and
// at is 2: the list becomes [P, A, X, B], B is rehung on X and X hangs on A. A touch at the tail
// only appends.
void PlatformManager::ParentCons(SceneObject* picked) {
    MainPlatformManager* main = mainPlatformManager.get();
    if (!main || !picked) return;
    auto& list = main->platformList;
    const int i = main->indexOf(&transform());
    if (i < 0) return;
    PlatformManager* p = picked->getComponent<PlatformManager>();
    ParentConstraint* pickedConstraint = picked->getComponent<ParentConstraint>();
    if (!p || !pickedConstraint) {
        world().log().warning(picked->path() + ": a piece tagged \"Platform\" needs a PlatformManager and a "
                                               "ParentConstraint");
        return;
    }
    // Undoes the disabling done by ThrowThis(), so a piece thrown earlier follows again.
    p->setEnabled(true);
    platformManager = p;
    cs.transform = &transform();
    Transform& o = picked->transform();
    const int at = i + 1;
    if (i == static_cast<int>(list.size()) - 1) {
        list.emplace_back(&o);
    } else {
        // Fetched before the insert, which shifts it one place back.
        Transform* behind = list[static_cast<std::size_t>(at)].get();
        list.insert(list.begin() + at, Ref<Transform>(&o));
        cs2 = {&o, 1};
        if (ParentConstraint* pc = behind ? behind->object().getComponent<ParentConstraint>() : nullptr) {
            removeFirstSource(*pc);
            hang(*pc, cs2);
            pc->constraintActive = false; // off and on again: the new source takes at once
            pc->constraintActive = true;
        }
    }
    Vibrations::Selection();
    p->movementTime = static_cast<float>(list.size()) * kSmoothPerPosition;
    cs.weight = 1;
    hang(*pickedConstraint, cs);
    pickedConstraint->constraintActive = true;
    // Replaces the size-based time set above with the index-based one: a piece at index 2 of four
    // entries goes from 0.2 to 0.1.
    renumber();
    emit("piece_picked", {{"chain", main->pieceCount()}, {"at", at}});
    startRoutine(AtmRushScale());
}

void PlatformManager::renumber() {
    MainPlatformManager* main = mainPlatformManager.get();
    if (!main) return;
    for (std::size_t k = 1; k < main->platformList.size(); ++k)
        if (PlatformManager* pm = managerOf(main->platformList[k]))
            pm->movementTime = static_cast<float>(k) * kSmoothPerPosition;
}

Routine PlatformManager::AtmRushScale() {
    // Walks from the tail to the head, one element per 0.03 s: with three entries, k = 0, 1, 2
    // picks indices 2, 1, 0 and k = 3 ends it. The list is looked up again on each turn, as it may
    // change or vanish during the wait.
    for (std::size_t k = 0;; ++k) {
        MainPlatformManager* main = mainPlatformManager.get();
        if (!main || k + 1 > main->platformList.size()) co_return;
        const Ref<Transform> e = main->platformList[main->platformList.size() - 1 - k];
        const bool isPlayer = e == player;
        Scheduler& scheduler = world().scheduler();
        if (Transform* t = e.get()) {
            if (isPlayer) {
                if (Transform* parent = t->parent()) scheduler.tweenScale(*parent, Vec3(1.2f), 0.1f);
            } else {
                scheduler.tweenScale(*t, Vec3(1.5f), 0.1f);
            }
        }
        co_await wait(0.03);
        if (Transform* t = e.get()) { // a piece destroyed meanwhile is skipped
            if (isPlayer) {
                if (Transform* parent = t->parent()) world().scheduler().tweenScale(*parent, Vec3(1), 0.1f);
            } else {
                world().scheduler().tweenScale(*t, Vec3(1), 0.1f);
            }
        }
    }
}

// Gives -1 for the head as well as for a piece outside the chain, so the callers below do not
// erase entry 0.
int PlatformManager::carriedIndex() const {
    const MainPlatformManager* main = mainPlatformManager.get();
    const int i = main ? main->indexOf(&transform()) : -1;
    return i >= 1 ? i : -1;
}

// Leaves platformList alone; the throwing methods erase the entries after calling this.
void PlatformManager::ThrowThis() {
    if (&transform() == player.get()) return; // the head never leaves the chain
    SceneObject& o = object();
    o.setTag(kLooseTag);
    // Stops the x follow in onFrame, which would pull against the jump.
    setEnabled(false);
    Collider* collider = getComponent<Collider>();
    // Off until the landing, so the piece, loose again by tag, is not picked up in flight.
    if (collider) collider->setEnabled(false);
    DeactivateParentConstraint();
    Random& random = world().random();
    const Vec3 at = transform().position();
    const int x = random.range(-4, 6); // -4 to 5: a world x, not an offset
    const Vec3 target(static_cast<float>(x), at.y, at.z + static_cast<float>(random.range(7, 15)));
    Vibrations::Rigid();
    // A handle, since the piece may be destroyed during the 0.5 s jump and the callback must then
    // do nothing.
    const Ref<Collider> landed(collider);
    world().scheduler().tweenJump(transform(), target, 2, 2, 0.5f).onComplete([landed] {
        if (Collider* c = landed.get()) c->setEnabled(true);
    });
}

void PlatformManager::DeactivateParentConstraint() {
    ParentConstraint* pc = getComponent<ParentConstraint>();
    if (!pc) return;
    pc->constraintActive = false;
    // Left in place, the old source would stay at index 0 when hang() appends the next one.
    removeFirstSource(*pc);
    pc->setEnabled(false);
}

void PlatformManager::ThrowPlatforms() {
    const int i = carriedIndex();
    if (i < 0) return;
    auto& list = mainPlatformManager->platformList;
    // Copied so the count survives the erase. Called on B in [P, A, B, C], it throws B and C and
    // leaves [P, A]; the remaining indices are unchanged, so nothing is renumbered.
    const std::vector<Ref<Transform>> thrown(list.begin() + i, list.end());
    for (const Ref<Transform>& t : thrown)
        if (PlatformManager* pm = managerOf(t)) pm->ThrowThis();
    list.erase(list.begin() + i, list.end());
    emit("pieces_thrown", {{"from", i},
                           {"count", static_cast<int>(thrown.size())},
                           {"chain", mainPlatformManager->pieceCount()}});
}

void PlatformManager::ThrowPlatformsForMoneyDoor() {
    const int i = carriedIndex();
    if (i < 0) return;
    auto& list = mainPlatformManager->platformList;
    // Starts one further back than the erase below: for B in [P, A, B, C] only C is thrown, while
    // B leaves the list with it and is destroyed.
    const std::vector<Ref<Transform>> thrown(list.begin() + i + 1, list.end());
    for (const Ref<Transform>& t : thrown)
        if (PlatformManager* pm = managerOf(t)) pm->ThrowThis();
    list.erase(list.begin() + i, list.end());
    emit("door_passed", {{"at", i},
                         {"thrown", static_cast<int>(thrown.size())},
                         {"chain", mainPlatformManager->pieceCount()}});
    world().destroy(object());
}

// Closes the gap in the list only; the pieces behind keep their constraints and movementTime,
// unlike in DeletePlatform().
void PlatformManager::DeleteThis() {
    const int i = carriedIndex();
    if (i < 0) return;
    auto& list = mainPlatformManager->platformList;
    list.erase(list.begin() + i);
    Vibrations::Warning();
    emit("piece_deleted", {{"at", i}, {"chain", mainPlatformManager->pieceCount()}, {"rehung", false}});
    world().destroy(object());
}

// Joins the neighbours before leaving. Deleting B from [P, A, B, C] hangs C on A, and renumbering
// lowers C's movementTime from 0.15 to 0.1. carriedIndex() gives i >= 1 here, so there is an entry
// in front. For the last piece there is nothing to rehang or renumber.
void PlatformManager::DeletePlatform() {
    const int i = carriedIndex();
    if (i < 0) return;
    auto& list = mainPlatformManager->platformList;
    const bool last = i == static_cast<int>(list.size()) - 1;
    if (!last) {
        Transform* next = list[static_cast<std::size_t>(i) + 1].get();
        Transform* front = list[static_cast<std::size_t>(i) - 1].get();
        PlatformManager* n = next ? next->object().getComponent<PlatformManager>() : nullptr;
        ParentConstraint* pc = next ? next->object().getComponent<ParentConstraint>() : nullptr;
        if (n && pc) {
            pc->setEnabled(false);
            removeFirstSource(*pc);
            n->cs = {front, 1};
            hang(*pc, n->cs);
            pc->constraintActive = true;
        }
    }
    list.erase(list.begin() + i);
    if (!last) renumber();
    emit("piece_deleted", {{"at", i}, {"chain", mainPlatformManager->pieceCount()}, {"rehung", !last}});
    world().destroy(object());
}

void PlatformManager::emit(const char* event, Json fields) {
    world().trace().emit(event, std::move(fields));
}

} // namespace sf
