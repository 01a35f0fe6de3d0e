// The saw-cutting level as its piece field grows: 1,000 to 50,000 pieces, each level made by
// the level maker from its picture in bench/levels (field-N.txt; `sawfield make-level
// bench/levels/field-50000.txt --name Field50000 --capacity 60 --tolerance 6 --out ...` makes
// the same scene by hand). Each figure has its anchor in this program:
//   BM_FieldFrameCutting/N  our whole frame while saws cut and cut pieces fall;
//   BM_FieldStepCutting/N   Bullet's own step inside those very frames (the anchor);
//   BM_FieldFrameStill/N    our whole frame over a still field (the saw waits);
//   BM_FieldFrameMoving/N   our whole frame with a fixed number of boxes falling on the field;
//   BM_RawBulletStep/N      a raw Bullet world of the same boxes, the same falling boxes.
// At 50 frames per second each frame holds exactly one physics step, so frame and step
// compare one to one. Counters: frame_median_us and frame_worst_us (of the frames timed),
// bullet_us (Bullet's step per frame, where ours runs), bodies (collision objects at the end).
#include "app/Content.h"
#include "app/LevelMaker.h"
#include "app/Picture.h"
#include "bench/Builds.h"
#include "bench/RawBullet.h"
#include "platform/core/Json.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "sawlevel/GManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace sf {
namespace {

constexpr double kFrame = 0.02;
constexpr int kMovers = 64;         // falling boxes of the moving benchmarks
constexpr int kRelaunchFrames = 30; // they start again from above this often
constexpr int kFreshFieldFrames = 1500;

std::string source(const std::string& path) {
    return std::string(SAWFIELD_SOURCE_DIR) + "/" + path;
}

// The level of `pieces` pieces, made once per run into a scratch folder, and its build.
std::shared_ptr<const Build> fieldBuild(int pieces) {
    static std::map<int, std::shared_ptr<const Build>> builds;
    if (auto it = builds.find(pieces); it != builds.end()) return it->second;
    std::string error;
    const auto picture = readPicture(source("bench/levels/field-" + std::to_string(pieces) + ".txt"), error);
    if (!picture) throw std::runtime_error(error);
    std::vector<std::string> errors;
    const auto base = readJsonFile(source("content/levels/base.json"), errors);
    if (!base) throw std::runtime_error(errors.front());
    LevelRecipe recipe;
    recipe.name = "Field" + std::to_string(pieces);
    recipe.capacity = 60;
    recipe.tolerance = 6;
    const auto scene = makeLevel(*picture, recipe, *base, error);
    if (!scene) throw std::runtime_error(error);
    const auto dir = std::filesystem::temp_directory_path() /
                     ("sawfield-fieldscale-" + std::to_string(::getpid()) + "-" + std::to_string(pieces));
    std::filesystem::create_directories(dir);
    // A build reaches only files within its folder: the shared content is linked into it.
    std::filesystem::create_directory_symlink(source("content"), dir / "content");
    auto shared = [](const std::string& path) { return path; };
    const Json build = {
        {"scenes", {"level.json"}},
        {"templates", {shared("content/templates/level-ui.json"), shared("content/templates/level.json")}},
        {"assets", {shared("content/assets/ui.json"), shared("content/assets/level.json")}},
        {"layers", {{"8", "Saw"}}}};
    if (!writeJsonFile((dir / "level.json").string(), *scene, errors) ||
        !writeJsonFile((dir / "build.json").string(), build, errors))
        throw std::runtime_error(errors.front());
    auto loaded = loadGameBuild((dir / "build.json").string(), errors);
    std::filesystem::remove_all(dir);
    if (!loaded) throw std::runtime_error(errors.empty() ? "bench build" : errors.front());
    return builds[pieces] = std::move(loaded);
}

// Scene start: the field prepares its pieces, the first saw is made.
std::unique_ptr<World> startLevel(int pieces) {
    return startFirstScene(fieldBuild(pieces), kFrame);
}

// A level with a saw always in the field, thrown whenever one waits.
struct Cutting {
    int pieces;
    std::unique_ptr<World> world;
    Ref<GManager> controller;
    int frames = 0;

    explicit Cutting(int n) : pieces(n) { fresh(); }
    void fresh() {
        world = startLevel(pieces);
        controller = world->findComponent<GManager>();
        frames = 0;
        for (int i = 0; i < 150; ++i) // until cut pieces are falling
            frame();
    }
    void frame() {
        if (GManager* gm = controller.get()) {
            gm->setGameRunning(true);
            if (!gm->sawFlying() && gm->currentSaw()) gm->ThrowTestere({0.4f, 0.0f, 0.0f});
        }
        world->frame(kFrame);
        ++frames;
    }
};

// Where the falling boxes start: one above each of kMovers pieces spread along the field's top
// row, two piece heights up, so that each box meets a piece or two on any field.
struct MoverPlan {
    Vec3 size{0};
    std::vector<Vec3> starts;

    explicit MoverPlan(const World& world) {
        std::vector<SceneObject*> pieces;
        for (SceneObject* piece : world.findAllWithTag("piece"))
            if (const auto* box = piece->getComponent<BoxCollider>()) {
                size = box->size() * piece->transform().lossyScale();
                pieces.push_back(piece);
            }
        if (pieces.empty()) throw std::runtime_error("the bench level has no piece");
        float top = pieces.front()->transform().position().y;
        for (SceneObject* piece : pieces)
            top = std::max(top, piece->transform().position().y);
        std::vector<float> row;
        for (SceneObject* piece : pieces)
            if (piece->transform().position().y > top - size.y * 0.5f)
                row.push_back(piece->transform().position().x);
        std::sort(row.begin(), row.end());
        for (int i = 0; i < kMovers; ++i) {
            const float x = row[row.size() * static_cast<std::size_t>(i) / kMovers];
            starts.push_back({x, top + size.y * 2, 0});
        }
    }
};

// Boxes of a piece's size that fall onto the field's top row and start again from above, as
// cut pieces fall.
struct Movers {
    MoverPlan plan;
    std::vector<RigidBody*> bodies;
    int frames = 0;

    explicit Movers(World& world) : plan(world) {
        for (int i = 0; i < kMovers; ++i) {
            SceneObject& box = world.createObject("mover");
            box.addComponent<BoxCollider>()->setSize(plan.size);
            RigidBody* body = box.addComponent<RigidBody>();
            body->setConstraints(FreezePositionZ | FreezeRotationX | FreezeRotationY);
            body->setCollisionGroup(1); // through one another, as cut pieces fall
            bodies.push_back(body);
        }
        relaunch();
    }
    void relaunch() {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->transform().setPosition(plan.starts[i]);
            bodies[i]->setVelocity(Vec3(0));
        }
    }
    void frame() {
        if (++frames % kRelaunchFrames == 0) relaunch();
    }
};

// Per-frame times for the median and worst-frame counters.
struct FrameTimes {
    std::vector<double> seconds;
    void add(double s) { seconds.push_back(s); }
    void report(benchmark::State& state) {
        if (seconds.empty()) return;
        std::sort(seconds.begin(), seconds.end());
        state.counters["frame_median_us"] = seconds[seconds.size() / 2] * 1e6;
        state.counters["frame_worst_us"] = seconds.back() * 1e6;
    }
};

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Times whole frames (or, with `stepOnly`, Bullet's step within them) as manual time;
// `between` runs untimed after each frame.
template <typename Frame, typename Between>
void timeFrames(benchmark::State& state, World*& world, Frame&& frame, Between&& between, bool stepOnly) {
    FrameTimes times;
    double bullet = 0;
    for (auto _ : state) {
        const double step = world->physics().simulationSeconds();
        const double began = now();
        frame();
        const double took = now() - began;
        const double stepTook = world->physics().simulationSeconds() - step;
        bullet += stepTook;
        times.add(stepOnly ? stepTook : took);
        state.SetIterationTime(stepOnly ? stepTook : took);
        between();
    }
    times.report(state);
    state.counters["bullet_us"] =
        bullet / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())) * 1e6;
    state.counters["bodies"] = static_cast<double>(world->physics().bodyCount());
}

void cutting(benchmark::State& state, bool stepOnly) {
    Cutting level(static_cast<int>(state.range(0)));
    World* world = level.world.get();
    timeFrames(
        state, world, [&] { level.frame(); },
        [&] {
            if (level.frames < kFreshFieldFrames) return;
            level.fresh(); // a fresh field before this one runs dry
            world = level.world.get();
        },
        stepOnly);
}

void BM_FieldFrameCutting(benchmark::State& state) {
    cutting(state, false);
}

void BM_FieldStepCutting(benchmark::State& state) {
    cutting(state, true);
}

// Untimed frames before the timed ones, as the raw world takes its first steps untimed.
constexpr int kWarmUpFrames = 100;

void BM_FieldFrameStill(benchmark::State& state) {
    auto level = startLevel(static_cast<int>(state.range(0)));
    World* world = level.get();
    for (int i = 0; i < kWarmUpFrames; ++i)
        world->frame(kFrame);
    timeFrames(
        state, world, [&] { world->frame(kFrame); }, [] {}, false);
}

void BM_FieldFrameMoving(benchmark::State& state) {
    auto level = startLevel(static_cast<int>(state.range(0)));
    World* world = level.get();
    Movers movers(*world);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        world->frame(kFrame);
        movers.frame();
    }
    timeFrames(
        state, world, [&] { world->frame(kFrame); }, [&] { movers.frame(); }, false);
}

// --- raw Bullet: the same boxes as plain static objects, the same falling boxes -----------------

// A box with the margin our world gives it (inside the box, thinner for thin boxes).
std::unique_ptr<btBoxShape> boxShape(const btVector3& half) {
    auto shape = std::make_unique<btBoxShape>(half);
    shape->setMargin(std::min(0.04f, half[half.minAxis()] * 0.5f));
    return shape;
}

struct RawField : RawBulletWorld {
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> boxes;
    std::unique_ptr<btBoxShape> moverShape;
    std::vector<std::unique_ptr<btRigidBody>> movers;
    std::vector<Vec3> starts;
    int frames = 0;

    explicit RawField(int pieces) {
        // The pieces of the level, read from our world once it has started.
        auto level = startLevel(pieces);
        const MoverPlan plan(*level);
        starts = plan.starts;
        moverShape = boxShape(btVector3(plan.size.x, plan.size.y, plan.size.z) * 0.5f);
        const int staticGroup = 2, staticMask = 1, bodyGroup = 1, bodyMask = 2;
        for (SceneObject* piece : level->findAllWithTag("piece")) {
            const auto* box = piece->getComponent<BoxCollider>();
            if (!box) continue;
            const Transform& t = piece->transform();
            const Vec3 half = box->size() * t.lossyScale() * 0.5f;
            auto shape = boxShape(btVector3(half.x, half.y, half.z));
            const Vec3 p = t.position();
            const Quat q = t.rotation();
            auto o = std::make_unique<btCollisionObject>();
            addStatic(*o, *shape, btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)),
                      staticGroup, staticMask);
            shapes.push_back(std::move(shape));
            boxes.push_back(std::move(o));
        }
        btVector3 inertia;
        moverShape->calculateLocalInertia(1, inertia);
        for (int i = 0; i < kMovers; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, moverShape.get(), inertia);
            auto body = std::make_unique<btRigidBody>(info);
            body->setLinearFactor(btVector3(1, 1, 0));
            body->setAngularFactor(btVector3(0, 0, 1));
            world.addRigidBody(body.get(), bodyGroup, bodyMask); // movers never meet each other
            movers.push_back(std::move(body));
        }
        relaunch();
        // Untimed: Bullet's first steps move every box from its tree of moving objects into the
        // fixed one and then refine that tree for a hundred steps; a level plays long after.
        for (int i = 0; i < kWarmUpFrames; ++i) {
            world.stepSimulation(kFrame, 0);
            afterStep();
        }
    }
    ~RawField() { removeAll(); }
    void relaunch() {
        for (std::size_t i = 0; i < movers.size(); ++i) {
            const Vec3 s = starts[i];
            const btTransform t(btQuaternion::getIdentity(), btVector3(s.x, s.y, s.z));
            btRigidBody& b = *movers[i];
            b.setWorldTransform(t);
            b.setInterpolationWorldTransform(t);
            b.setLinearVelocity(btVector3(0, 0, 0));
            b.setAngularVelocity(btVector3(0, 0, 0));
            b.activate(true);
        }
    }
    void afterStep() {
        if (++frames % kRelaunchFrames == 0) relaunch();
    }
};

void BM_RawBulletStep(benchmark::State& state) {
    RawField f(static_cast<int>(state.range(0)));
    FrameTimes times;
    for (auto _ : state) {
        const double began = now();
        f.world.stepSimulation(kFrame, 0);
        const double took = now() - began;
        times.add(took);
        state.SetIterationTime(took);
        f.afterStep();
    }
    times.report(state);
    state.counters["bodies"] = static_cast<double>(f.world.getNumCollisionObjects());
}

void fieldSizes(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 5000, 10000, 20000, 50000})
        b->Arg(n);
    b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_FieldFrameCutting)->Apply(fieldSizes);
BENCHMARK(BM_FieldStepCutting)->Apply(fieldSizes);
BENCHMARK(BM_RawBulletStep)->Apply(fieldSizes);
BENCHMARK(BM_FieldFrameStill)->Apply(fieldSizes);
BENCHMARK(BM_FieldFrameMoving)->Apply(fieldSizes);

} // namespace
} // namespace sf
