/*
 * Forecasts how many pieces a throw would cut by stepping a simplified flight over a grid of the
 * pieces in the x-y plane. Construction takes a snapshot of the pieces and of the saw's start,
 * reach, speed and capacity, so later changes to the field are not seen. cuts() flies one
 * direction against it and towardsNearest() proposes one; cuts() reuses the seen_ marks, so two
 * calls on one object must not overlap.
 */
#include "sawlevel/SawPathEstimate.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/World.h"
#include "sawlevel/CuttedPieceManager.h"
#include "sawlevel/PlayerTrigger.h"
#include "sawlevel/SawRules.h"

#include <algorithm>
#include <cmath>

namespace sf {

namespace {

constexpr float kCell = 0.5f;         // grid cell side
constexpr float kStepSeconds = 0.02f; // one forecast step, as one physics step
constexpr int kSteps = 150;           // three seconds of flight
constexpr float kNearestWithin = 40;

} // namespace

// Ids run from 0 without gaps in the order of storing, which lets them index seen_.
SawPathEstimate::PieceGrid::PieceGrid(const CuttedPieceManager& field, const std::string& colour, float cell)
    : cell_(cell) {
    const Transform& f = field.transform();
    for (int g = 0; g < f.childCount(); ++g) {
        const SceneObject& group = f.child(g)->object();
        if (!group.activeInHierarchy() || group.name() == PieceGroups::finish) continue;
        const bool mine = group.name() == colour;
        for (Transform* p : group.transform().children()) {
            if (!p->object().activeInHierarchy() || !p->object().compareTag("piece")) continue;
            const Vec3 at = p->position();
            cells_[key(at)].push_back({Vec2(at.x, at.y), mine, static_cast<int>(pieces_++)});
        }
    }
}

// Rounding down keeps the cells equal on both sides of zero: with cell 0.5, x = -0.2 goes to cell
// -1, where truncation would put it in cell 0 together with 0.2.
long long SawPathEstimate::PieceGrid::key(const Vec3& p) const {
    return pack(static_cast<int>(std::floor(p.x / cell_)), static_cast<int>(std::floor(p.y / cell_)));
}

template <class F> void SawPathEstimate::PieceGrid::near(Vec2 at, float radius, F&& visit) const {
    // Rounded up so that the square of cells covers the whole circle: radius 1.2 and cell 0.5 give
    // 3, thus 7 by 7 cells. The exact distance then drops the corners.
    const int r = static_cast<int>(std::ceil(radius / cell_));
    const int cx = static_cast<int>(std::floor(at.x / cell_)),
              cy = static_cast<int>(std::floor(at.y / cell_));
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            auto it = cells_.find(pack(x, y));
            if (it == cells_.end()) continue;
            for (const Entry& e : it->second)
                if (glm::distance(e.at, at) <= radius) visit(e);
        }
}

// seen_ is sized from grid_, so grid_ must be declared before it in the class. Without a body
// valid_ is not set here and cuts() answers 0.
SawPathEstimate::SawPathEstimate(World& world, const CuttedPieceManager& field, const PlayerTrigger& saw)
    : grid_(field, saw.index, kCell), seen_(grid_.size(), 0) {
    const RigidBody* body = saw.body();
    if (!body) return;
    valid_ = true;
    const float scale = saw.transform().localScale().x;
    reach_ = SawRules::reach(scale);
    float radius = 0.5f;
    if (auto* sphere = saw.getComponent<SphereCollider>()) radius = sphere->radius();
    bodyRadius_ = radius * scale;
    const Vec3 p0 = saw.transform().position();
    start_ = Vec2(p0.x, p0.y);
    // The throw's force acts for one step: its velocity change is force x step / mass.
    const float dt = static_cast<float>(world.fixedDeltaTime());
    // One step factor belongs to the force, the other to the time it acts. The floor under the
    // mass prevents a division by zero.
    speed_ = saw.Speed * SawRules::throwFactor * dt * dt / std::max(body->mass(), 1e-4f);
    const Vec3 g3 = world.physics().gravity();
    gravity_ = body->useGravity() ? Vec2(g3.x, g3.y) : Vec2(0);
    capacity_ = std::max(1, saw.capacity());
}

int SawPathEstimate::cuts(Vec2 direction) {
    if (!valid_) return 0;
    std::fill(seen_.begin(), seen_.end(), 0);
    Vec2 p = start_, v = direction * speed_;
    int cut = 0;
    for (int step = 0; step < kSteps && cut < capacity_; ++step) {
        bool blocked = false, found = false;
        grid_.near(p, reach_, [&](const PieceGrid::Entry& e) {
            if (seen_[static_cast<std::size_t>(e.id)]) return;
            if (e.mine) {
                seen_[static_cast<std::size_t>(e.id)] = 1;
                ++cut;
                v *= SawRules::cutSlowdown;
                found = true;
            } else if (glm::distance(e.at, p) <= bodyRadius_) {
                blocked = true;
            }
        });
        if (blocked) break;
        // A step that cut something gets no speed-up, only the slowdown, applied once per piece.
        if (!found && SawRules::speedsUp(v)) v *= SawRules::speedUpFactor;
        v += gravity_ * kStepSeconds;
        p += v * kStepSeconds;
        if (SawRules::outsidePlayArea(p)) break;
    }
    // One step can overshoot: with capacity 10 and 9 cut, three more in reach make 12, returned as
    // 10.
    return std::min(cut, capacity_);
}

std::optional<Vec2> SawPathEstimate::towardsNearest() const {
    // Pieces of another colour count only when none of the saw's own is left: a saw's
    // tolerance cuts a few of them, and a field of them alone is won by nothing else.
    std::optional<Vec2> mine, other;
    float nearestMine = 1e9f, nearestOther = 1e9f;
    grid_.near(start_, kNearestWithin, [&](const PieceGrid::Entry& e) {
        const float dist = glm::distance(e.at, start_);
        // A piece at the start point gives no direction to normalize.
        if (dist <= 1e-3f) return;
        float& nearest = e.mine ? nearestMine : nearestOther;
        if (dist < nearest) {
            nearest = dist;
            (e.mine ? mine : other) = glm::normalize(e.at - start_);
        }
    });
    return mine ? mine : other;
}

} // namespace sf
