#include "sawlevel/SawPlayer.h"

#include "economy/UpgradeSystemManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Camera.h"
#include "platform/scene/World.h"
#include "platform/services/Trace.h"
#include "platform/ui/Ui.h"
#include "sawlevel/CuttedPieceManager.h"
#include "sawlevel/GManager.h"
#include "sawlevel/PlayerTrigger.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace sf {

namespace {

constexpr int kDirections = 72;

// The pieces of the field in a coarse grid, for the path estimates.
class PieceGrid {
public:
    PieceGrid(const CuttedPieceManager& field, const std::string& colour, float cell) : cell_(cell) {
        const Transform& f = field.transform();
        for (int g = 0; g < f.childCount(); ++g) {
            const SceneObject& group = f.child(g)->object();
            if (!group.activeInHierarchy() || group.name() == "Finish") continue;
            const bool mine = group.name() == colour;
            for (Transform* p : group.transform().children()) {
                if (!p->object().activeInHierarchy() || !p->object().compareTag("piece")) continue;
                const Vec3 at = p->position();
                cells_[key(at)].push_back({Vec2(at.x, at.y), mine, static_cast<int>(pieces_++)});
            }
        }
    }
    template <class F> void near(Vec2 at, float radius, F&& visit) const {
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
    std::size_t size() const { return pieces_; }

    struct Entry {
        Vec2 at;
        bool mine;
        int id;
    };

private:
    static long long pack(int x, int y) {
        return (static_cast<long long>(x) << 32) ^ static_cast<unsigned>(y);
    }
    long long key(const Vec3& p) const {
        return pack(static_cast<int>(std::floor(p.x / cell_)), static_cast<int>(std::floor(p.y / cell_)));
    }
    float cell_;
    std::unordered_map<long long, std::vector<Entry>> cells_;
    std::size_t pieces_ = 0;
};

// How many pieces of its colour a saw thrown along `direction` would cut: a ballistic path
// that slows at each cut (the saw halves its speed) and ends at the first wrong piece it
// would touch.
int estimateCuts(const PieceGrid& grid, Vec2 start, Vec2 velocity, Vec2 gravity, float reach, float body,
                 int capacity, std::vector<char>& seen) {
    std::fill(seen.begin(), seen.end(), 0);
    Vec2 p = start, v = velocity;
    int cuts = 0;
    const float dt = 0.02f;
    for (int step = 0; step < 150 && cuts < capacity; ++step) {
        bool blocked = false, found = false;
        grid.near(p, reach, [&](const PieceGrid::Entry& e) {
            if (seen[static_cast<std::size_t>(e.id)]) return;
            if (e.mine) {
                seen[static_cast<std::size_t>(e.id)] = 1;
                ++cuts;
                v *= 0.5f;
                found = true;
            } else if (glm::distance(e.at, p) <= body) {
                blocked = true;
            }
        });
        if (blocked) break;
        if (!found && std::abs(v.x) <= 7 && std::abs(v.y) <= 7) v *= 1.05f;
        v += gravity * dt;
        p += v * dt;
        if (glm::distance(p, Vec2(0, 10)) >= 15) break; // left the play area
    }
    return std::min(cuts, capacity);
}

} // namespace

bool SawPlayer::buyUpgrade(World& world, AutoplayPointer& pointer) {
    auto* panel = world.findComponent<UpgradeSystemManager>();
    if (!panel) return false;
    const float money = world.store().getFloat("Money");
    // The cheapest affordable upgrade of the three that act in play.
    int best = 0;
    float bestPrice = 0;
    const Ref<SceneObject>* objects[] = {&panel->upgrade1Object, &panel->upgrade2Object,
                                         &panel->upgrade3Object};
    for (int n = 1; n <= 3; ++n) {
        SceneObject* o = objects[n - 1]->get();
        if (!o || !o->activeInHierarchy()) continue;
        const float price = world.store().getFloat("Button" + std::to_string(n) + "_Money");
        if (price <= 0 || price > money) continue;
        if (!best || price < bestPrice) {
            best = n;
            bestPrice = price;
        }
    }
    if (!best) return false;
    pointer.tap(UiSystem::centerOf(*objects[best - 1]->get()));
    return true;
}

bool SawPlayer::aim(World& world, AutoplayPointer& pointer, PlayerTrigger& saw) {
    auto* field = world.findComponent<CuttedPieceManager>();
    Camera* cam = world.mainCamera();
    RigidBody* body = saw.rg.get();
    if (!field || !cam || !body) return false;
    const float scale = saw.transform().localScale().x;
    const float reach = 1.3f * scale;
    float radius = 0.5f;
    if (auto* sphere = saw.getComponent<SphereCollider>()) radius = sphere->radius();
    const float bodyRadius = radius * scale;
    const PieceGrid grid(*field, saw.index, 0.5f);
    std::vector<char> seen(grid.size(), 0);
    const Vec3 p0 = saw.transform().position();
    const float dt = static_cast<float>(world.fixedDeltaTime());
    const float speed = saw.Speed * 200.0f * dt * dt / std::max(body->mass(), 1e-4f);
    const Vec3 g3 = world.physics().gravity();
    const Vec2 gravity = body->useGravity() ? Vec2(g3.x, g3.y) : Vec2(0);

    int bestCuts = -1;
    Vec2 bestDir(0, -1);
    for (int i = 0; i < kDirections; ++i) {
        const double a = (270.0 + 360.0 * i / kDirections) * 3.14159265358979 / 180.0; // straight down first
        const Vec2 d(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
        const int cuts = estimateCuts(grid, Vec2(p0.x, p0.y), d * speed, gravity, reach, bodyRadius,
                                      std::max(1, saw.MaxPieceToCutCapacity), seen);
        if (cuts > bestCuts) {
            bestCuts = cuts;
            bestDir = d;
        }
    }
    if (bestCuts <= 0) { // nothing in reach of a straight throw: aim at the nearest piece of its colour
        float nearest = 1e9f;
        grid.near(Vec2(p0.x, p0.y), 40.0f, [&](const PieceGrid::Entry& e) {
            const float dist = glm::distance(e.at, Vec2(p0.x, p0.y));
            if (e.mine && dist < nearest && dist > 1e-3f) {
                nearest = dist;
                bestDir = glm::normalize(e.at - Vec2(p0.x, p0.y));
            }
        });
    }
    // Tap a point along the chosen direction that is not on the user interface.
    for (float distance : {2.5f, 1.5f, 4.0f, 6.0f}) {
        const Vec3 target = p0 + Vec3(bestDir * distance, 0.0f);
        const Vec3 screen = cam->worldToScreenPoint(target);
        const Vec2 pixels(screen.x, screen.y);
        if (pixels.x < 0 || pixels.y < 0 || pixels.x > world.screenWidth() || pixels.y > world.screenHeight())
            continue;
        if (world.ui().hit(pixels)) continue;
        pointer.tap(pixels);
        return true;
    }
    return false;
}

std::unique_ptr<ScenePlayer> SawPlayer::makeFor(World& world) {
    if (!world.findComponent<GManager>()) return nullptr;
    return std::make_unique<SawPlayer>();
}

int SawPlayer::play(World& world, AutoplayPointer& pointer) {
    GManager* gm = world.findComponent<GManager>();
    if (!gm || !gm->IsGameRunning || gm->isFlying) return 0;
    PlayerTrigger* saw = gm->currentSaw();
    if (!saw || !saw->started()) return 0;
    const float fullScale = 0.5f * gm->ScaleIndex;
    if (std::abs(saw->transform().localScale().x - fullScale) > 1e-3f) return 0; // still growing in
    if (buyUpgrade(world, pointer)) return 0;
    return aim(world, pointer, *saw) ? 0 : 30;
}

void SawPlayer::observe(World& world, const TraceEvent& e) {
    if (e.event == "throw")
        ++throws_;
    else if (e.event == "saw_gone")
        cut_ += e.fields["cut"].get<int>();
}

void SawPlayer::levelEnded(World& world) {
    if (GManager* gm = world.findComponent<GManager>())
        if (PlayerTrigger* saw = gm->currentSaw()) cut_ += saw->PieceCount; // the saw that ended it
}

std::string SawPlayer::describe(double seconds) const {
    char text[128];
    std::snprintf(text, sizeof text, "%d throws, %.1f s, %d pieces cut", throws_, seconds, cut_);
    return text;
}

Json SawPlayer::fields(double seconds) const {
    return {{"throws", throws_}, {"seconds", std::round(seconds * 10) / 10}, {"cut", cut_}};
}

void registerSawlevelPlayers(ScenePlayers& players) {
    players.add(&SawPlayer::makeFor);
}

} // namespace sf
