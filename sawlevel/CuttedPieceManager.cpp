/*
 * Prepares the pieces of a field at scene start, then hands out trails, counts pieces by colour
 * and recolours the field on request. onSceneStart walks the child groups once and fills two
 * stores: parcalar, the pieces of each registered group, and prepared_, the sorted handles that
 * GiveTrail searches. Group names carry the colour: the count reads them as numbers and
 * SetSameIndexNumerator overwrites them. validate checks the same layout on an object tree and
 * reports what does not fit.
 */
#include "sawlevel/CuttedPieceManager.h"

#include "platform/physics/Collider.h"
#include "platform/scene/Build.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/WarnOnce.h"
#include "platform/scene/World.h"
#include "platform/visual/Renderers.h"
#include "sawlevel/GManager.h"

#include <algorithm>
#include <charconv>

namespace sf {

namespace {

// Index first, generation as the tie-break. The sort in onSceneStart and the search in GiveTrail
// must use the same order, or handles would be missed.
bool handleOrder(const HandleId& a, const HandleId& b) {
    return a.index != b.index ? a.index < b.index : a.generation < b.generation;
}

// Children of the field that are not colour groups and have no colour position.
bool isCounted(std::string_view name) {
    return name != PieceGroups::noColour && name != PieceGroups::finish && name != PieceGroups::rigid;
}

} // namespace

// The whole text has to be one number that fits an int: "12" gives 12, while "", "3a" and "+1"
// fail and leave value untouched. "-1" does parse, so callers test for negatives themselves.
bool CuttedPieceManager::parseIndex(std::string_view text, int& value) {
    int v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end) return false;
    value = v;
    return true;
}

void CuttedPieceManager::describe(Fields& f) {
    f.field("Indexxes", Indexxes);
    f.field("SawMaterialsIndexes", SawMaterialsIndexes);
    f.field("SupposedToMaterialOfPieces", SupposedToMaterialOfPieces);
    f.field("HasRigid", HasRigid);
}

void CuttedPieceManager::onSceneStart() {
    const GManager* controller = world().findComponent<GManager>();
    // Without a trail to copy, no handles are collected below, so GiveTrail finds no piece and
    // does not get as far as dereferencing trail_.
    trail_ = controller ? controller->TrailRend : nullptr;

    const std::vector<Transform*> groups = transform().children();
    if (trail_) { // the lists are as long as the field: room for it once, not doubled into
        std::size_t pieces = prepared_.size();
        for (const Transform* groupT : groups)
            pieces += groupT->children().size();
        prepared_.reserve(pieces);
    }
    for (Transform* groupT : groups) {
        SceneObject& group = groupT->object();
        if (group.name() == PieceGroups::finish) continue;
        const bool registered = group.name() != PieceGroups::noColour;
        // A group's own list, also when a "-1" group or "Finish" stands before it.
        if (registered) {
            // Lists follow the order of the registered groups, not their names: for children "0",
            // Finish, "1" the lists are 0 and 1. The PieceGroups::rigid group gets one as well.
            parcalar.emplace_back();
            parcalar.back().reserve(groupT->children().size());
        }
        for (Transform* pieceT : groupT->children()) {
            SceneObject& piece = pieceT->object();
            if (auto* old = piece.getComponent<TrailRenderer>()) world().destroy(*old);
            // Recorded before the collider checks, so a piece left out of its colour can still be
            // given a trail.
            if (trail_) prepared_.push_back(piece.handleId());
            piece.setName(group.name());
            const BoxCollider* box = piece.getComponent<BoxCollider>();
            if (!box) {
                warnOnce(warned_, "box:" + group.name(), world().log(),
                         piece.path() + ": a piece needs a BoxCollider; left out of its colour");
                continue;
            }
            // The limit itself counts as too thin: 0.1 by 2 is switched off, 0.11 by 2 stays.
            // Depth is not looked at. Switched-off pieces also drop out of
            // GetPieceCountByColorIndex, which counts active ones.
            if (box->size().x <= 0.1f || box->size().y <= 0.1f) {
                piece.setActive(false); // too thin to be cut
                continue;
            }
            if (registered) parcalar.back().emplace_back(&piece);
        }
    }
    std::sort(prepared_.begin(), prepared_.end(), handleOrder);
    // Runs parallel to prepared_ by position, so prepared_ must not be reordered or added to from
    // here on.
    trailGiven_.assign(prepared_.size(), false);
    SetTriggerUpToIndex("0");
}

// Gives a piece its trail at most once. A piece whose handle was not collected at scene start is
// ignored, as is a second call for the same piece.
void CuttedPieceManager::GiveTrail(SceneObject& piece) {
    const HandleId id = piece.handleId();
    const auto it = std::lower_bound(prepared_.begin(), prepared_.end(), id, handleOrder);
    if (it == prepared_.end() || !(*it == id)) return;
    const auto at = static_cast<std::size_t>(it - prepared_.begin());
    if (trailGiven_[at]) return;
    trailGiven_[at] = true;
    // The trail becomes a child of the piece, so it moves along with it.
    world().instantiate(*trail_, piece.transform().position(), identityQuat(), &piece.transform());
}

// The first call turns the trigger colliders of all registered pieces solid, whatever index it is
// given; later calls return at once. onSceneStart makes that first call, after parcalar has been
// filled.
void CuttedPieceManager::SetTriggerUpToIndex(const std::string& index) {
    if (x) return;
    x = true;
    for (auto& group : parcalar)
        for (auto& ref : group)
            if (SceneObject* piece = ref.get())
                if (auto* box = piece->getComponent<BoxCollider>(); box && box->isTrigger())
                    box->setTrigger(false);
}

// A position in the result equals the colour index only if the groups come as 0, 1, 2 without
// gaps, the order validate asks for.
std::vector<int> CuttedPieceManager::GetPieceCountByColorIndex() {
    std::vector<int> counts;
    const int n = transform().childCount();
    for (int i = 0; i < n; ++i) {
        const Transform* groupT = transform().child(i);
        const std::string& name = groupT->object().name();
        if (!isCounted(name)) continue;
        int active = 0;
        for (const Transform* piece : groupT->children())
            if (piece->object().activeInHierarchy()) ++active;
        int k = 0;
        if (!parseIndex(name, k) || k < 0) {
            warnOnce(warned_, "name:" + name, world().log(),
                     groupT->object().path() + ": colour group name \"" + name +
                         "\" is not a colour index; its pieces are not counted");
            continue;
        }
        // Groups may share a name after a recolouring: two groups named "0" with 4 and 3 active
        // pieces first append 4, then add 3, giving {7}.
        if (static_cast<std::size_t>(k) < counts.size())
            counts[static_cast<std::size_t>(k)] += active;
        else
            counts.push_back(active);
    }
    return counts;
}

// Finds the position at which a colour is listed: with SawMaterialsIndexes {"2", "0", "1"}, index
// 0 gives "1". Entries are compared as text, so "02" does not match 2. An unlisted index gives
// "0", the same answer as a match on the first entry.
std::string CuttedPieceManager::GetRealIndex(int index) const {
    const std::string wanted = std::to_string(index);
    for (std::size_t i = 0; i < SawMaterialsIndexes.size(); ++i)
        if (SawMaterialsIndexes[i] == wanted) return std::to_string(i);
    return "0";
}

// The recolouring runs as a routine with waits in it, so a caller cannot count on the new colour
// when this returns.
void CuttedPieceManager::SetSameIndexOfAll(const std::string& index) {
    startRoutine(SetSameIndexNumerator(index));
}

// Sets every material slot of the piece; a piece without a MeshRenderer is left as it is.
void CuttedPieceManager::paint(SceneObject& piece, const Material* m) const {
    if (auto* r = piece.getComponent<MeshRenderer>())
        for (auto& slot : r->materials)
            slot = m;
}

// The index is taken by value because the routine outlives the call: a reference could dangle
// after the first wait.
Routine CuttedPieceManager::SetSameIndexNumerator(std::string index) {
    int colour = -1;
    const bool known = parseIndex(index, colour) && colour >= 0 &&
                       static_cast<std::size_t>(colour) < SupposedToMaterialOfPieces.size();
    // Without a material the field still takes the colour, so that the door still works.
    if (!known)
        warnOnce(warned_, "material:" + index, world().log(),
                 object().path() + ": SupposedToMaterialOfPieces has no entry for colour index \"" + index +
                     "\"; the pieces keep their materials");
    const Material* m = known ? SupposedToMaterialOfPieces[static_cast<std::size_t>(colour)] : nullptr;

    if (known) {
        // Indices, not iterators: cuts detach pieces from the groups while this waits.
        for (int g = 0; g < transform().childCount(); ++g) {
            // The group itself may go during a wait, so it is held by a Ref that is tested again
            // before each piece.
            Ref<Transform> group(transform().child(g));
            for (int j = 0; group && j < group->childCount(); ++j) {
                paint(group->child(j)->object(), m);
                // Spreads the work over time: a group of 12 pieces waits after pieces 0, 5 and 10.
                if (j % 5 == 0) co_await wait(0.0001);
            }
        }
        // Goes by the registered pieces instead of the tree, so it can reach those cut loose from
        // their group during the first pass. It has no waits, so the lists cannot change under the
        // iterators.
        for (auto& list : parcalar) {
            if (list.empty() || !list.front()) continue;
            for (auto& ref : list)
                if (SceneObject* piece = ref.get()) paint(*piece, m);
        }
    }
    // Names change only after the painting, so until then GetPieceCountByColorIndex still reports
    // the old colours.
    for (Transform* group : transform().children())
        group->object().setName(index);
    co_await wait(0.1);
}

// Collects all problems in one go instead of stopping at the first, except when the manager itself
// is missing, as its lists could not be checked then. An empty result means nothing was found.
std::vector<std::string> CuttedPieceManager::validate(const SceneObject& field) {
    std::vector<std::string> problems;
    const auto* self = field.getComponent<CuttedPieceManager>();
    if (!self) {
        problems.push_back(field.path() + ": expected a CuttedPieceManager on the piece field");
        return problems;
    }
    const auto quoted = [](std::string_view s) { return "\"" + std::string(s) + "\""; };
    int expected = 0;
    int colourGroups = 0;
    std::string tail; // the "-1" group or "Finish", once one has been seen
    int noColourGroups = 0;
    for (const Transform* groupT : field.transform().children()) {
        const SceneObject& group = groupT->object();
        const std::string& name = group.name();
        if (name != PieceGroups::finish)
            for (const Transform* pieceT : groupT->children()) {
                const SceneObject& piece = pieceT->object();
                if (!piece.getComponent<BoxCollider>())
                    problems.push_back(piece.path() + ": a piece needs a BoxCollider");
                if (!piece.getComponent<MeshRenderer>())
                    problems.push_back(piece.path() + ": a piece needs a MeshRenderer");
            }
        if (name == PieceGroups::finish || name == PieceGroups::noColour) {
            // Compared with 2 exactly, so a third such group does not repeat the message.
            if (name == PieceGroups::noColour && ++noColourGroups == 2)
                problems.push_back(group.path() + ": a second " + quoted(PieceGroups::noColour) +
                                   " group; at most one is allowed");
            if (tail.empty()) tail = name;
            continue;
        }
        // Its pieces have been checked above, but the group takes no part in the numbering.
        if (name == PieceGroups::rigid) continue;
        int k = 0;
        if (!parseIndex(name, k) || k < 0) {
            problems.push_back(group.path() + ": colour group name " + quoted(name) +
                               " is not a colour index (0, 1, 2, ...)");
            continue;
        }
        ++colourGroups;
        if (!tail.empty())
            problems.push_back(group.path() + ": colour group " + quoted(name) + " stands after " +
                               quoted(tail) + "; colour groups must come first");
        if (k != expected)
            problems.push_back(group.path() + ": colour group " + quoted(name) + " where " +
                               quoted(std::to_string(expected)) + " was expected (ascending, without gaps)");
        // Continues from the number found, so one gap is reported once: for 0, 2, 3 only the 2 is
        // a problem.
        expected = k + 1;
    }
    // Only too short a list is a problem; extra entries are accepted. Reads colourGroups by
    // reference, so it must be called after the loop has counted them.
    const auto shortList = [&](std::string_view list, std::size_t size) {
        if (size < static_cast<std::size_t>(colourGroups))
            problems.push_back(field.path() + ": " + std::string(list) + " has " + std::to_string(size) +
                               (size == 1 ? " entry" : " entries") + " for " + std::to_string(colourGroups) +
                               " colour groups");
    };
    shortList("Indexxes", self->Indexxes.size());
    shortList("SawMaterialsIndexes", self->SawMaterialsIndexes.size());
    shortList("SupposedToMaterialOfPieces", self->SupposedToMaterialOfPieces.size());
    const auto numeric = [&](std::string_view list, const std::vector<std::string>& entries) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            int v = 0;
            if (!parseIndex(entries[i], v) || v < 0)
                problems.push_back(field.path() + ": " + std::string(list) + "[" + std::to_string(i) + "] " +
                                   quoted(entries[i]) + " is not a decimal number");
        }
    };
    numeric("Indexxes", self->Indexxes);
    numeric("SawMaterialsIndexes", self->SawMaterialsIndexes);
    return problems;
}

} // namespace sf
