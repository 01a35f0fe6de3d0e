#include "app/Autoplay.h"

#include "economy/UpgradeSystemManager.h"
#include "platform/scene/Camera.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Ui.h"
#include "platform/scene/World.h"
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
    template <class F>
    void near(Vec2 at, float radius, F&& visit) const {
        const int r = static_cast<int>(std::ceil(radius / cell_));
        const int cx = static_cast<int>(std::floor(at.x / cell_)), cy = static_cast<int>(std::floor(at.y / cell_));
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
    static long long pack(int x, int y) { return (static_cast<long long>(x) << 32) ^ static_cast<unsigned>(y); }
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

void Autoplayer::press(World& world, Vec2 pixels) {
    pointer_ = pixels;
    world.input().feed(true, pixels);
    releaseDue_ = true;
}

bool Autoplayer::clickIfActive(World& world, const char* path) {
    SceneObject* o = world.find(path);
    if (!o) return false;
    press(world, UiSystem::centerOf(*o));
    return true;
}

bool Autoplayer::buyUpgrade(World& world) {
    auto* panel = world.findComponent<UpgradeSystemManager>();
    if (!panel) return false;
    const float money = world.store().getFloat("Money");
    // The cheapest affordable upgrade of the three that act in play.
    int best = 0;
    float bestPrice = 0;
    const Ref<SceneObject>* objects[] = {&panel->upgrade1Object, &panel->upgrade2Object, &panel->upgrade3Object};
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
    press(world, UiSystem::centerOf(*objects[best - 1]->get()));
    return true;
}

bool Autoplayer::aim(World& world, PlayerTrigger& saw) {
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
        press(world, pixels);
        return true;
    }
    return false;
}

void Autoplayer::endLevel(World& world, bool won) {
    inLevel_ = false;
    const double seconds = world.time() - levelStart_;
    const int levelNumber = std::max(1, world.store().getInt("Level", 1));
    char line[256];
    std::snprintf(line, sizeof line, "level %d %s: scene %d \"%s\", %d throws, %.1f s, %d pieces cut, money %.0f",
                  levelNumber, won ? "won" : "lost", sceneIndex_, sceneName_.c_str(), throws_, seconds, cut_,
                  world.store().getFloat("Money"));
    world.trace().emit("level_done", {{"line", line},
                                      {"level", levelNumber},
                                      {"won", won},
                                      {"scene", sceneIndex_},
                                      {"throws", throws_},
                                      {"seconds", std::round(seconds * 10) / 10},
                                      {"cut", cut_},
                                      {"money", std::round(world.store().getFloat("Money"))}});
    if (onLine) onLine(line);
}

void Autoplayer::observe(World& world, const TraceEvent& e) {
    if (e.event == "scene") {
        sceneIndex_ = e.fields["index"].get<int>();
        sceneName_ = e.fields["name"].get<std::string>();
        inLevel_ = false;
        panelSeen_ = -1;
    } else if (e.event == "analytics" && e.fields["name"] == "level_started") {
        inLevel_ = true;
        levelStart_ = world.time();
        throws_ = cut_ = 0;
    } else if (e.event == "throw") {
        ++throws_;
    } else if (e.event == "saw_gone") {
        cut_ += e.fields["cut"].get<int>();
    } else if (e.event == "analytics" && (e.fields["name"] == "level_completed" || e.fields["name"] == "level_failed")) {
        if (!inLevel_) return; // a second raise of the same ending
        const bool won = e.fields["name"] == "level_completed";
        if (GManager* gm = world.findComponent<GManager>())
            if (PlayerTrigger* saw = gm->currentSaw()) cut_ += saw->PieceCount; // the saw that ended it
        endLevel(world, won);
        if (won && ++won_ >= settings_.levels) finished_ = true;
    }
}

void Autoplayer::beforeFrame(World& world) {
    if (releaseDue_) {
        world.input().feed(false, pointer_);
        releaseDue_ = false;
        waitFrames_ = 2;
        return;
    }
    if (finished_ || gaveUp_) return;
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    if (inLevel_ && world.time() - levelStart_ > settings_.levelSecondsLimit) {
        world.log().warning("autoplay: gave up the level after " + std::to_string(settings_.levelSecondsLimit) + " s");
        endLevel(world, false);
        gaveUp_ = true;
        return;
    }
    static const std::pair<const char*, const char*> endings[] = {
        {"Canvas/FullscreenSuccess", "Canvas/FullscreenSuccess/ContinueButton"},
        {"Canvas/FullscreenFail", "Canvas/FullscreenFail/RetryButton"}};
    for (const auto& [panel, button] : endings) {
        if (!world.find(panel)) continue;
        if (panelSeen_ < 0) panelSeen_ = world.time();
        if (world.time() - panelSeen_ < 0.5) return; // a player looks at the panel first
        panelSeen_ = -1;
        clickIfActive(world, button);
        waitFrames_ = 90; // the next scene loads a second later
        return;
    }
    if (clickIfActive(world, "Canvas/FullscreenButton")) return;
    GManager* gm = world.findComponent<GManager>();
    if (!gm || !gm->IsGameRunning || gm->isFlying) return;
    PlayerTrigger* saw = gm->currentSaw();
    if (!saw || !saw->started()) return;
    const float fullScale = 0.5f * gm->ScaleIndex;
    if (std::abs(saw->transform().localScale().x - fullScale) > 1e-3f) return; // still growing in
    if (buyUpgrade(world)) return;
    if (!aim(world, *saw)) waitFrames_ = 30;
}

} // namespace sf
