// The lifecycle and the frame order of the world, with a component that records each call.
#include "support/SceneFixture.h"

#include "platform/core/Handle.h"

#include <map>
#include <string>
#include <vector>

namespace sf::test {
namespace {

std::vector<std::string> calls;
std::string nextLabel = "r";

class Recorder : public Component {
public:
    std::string label = nextLabel; // set before creation runs
    void onCreate() override { calls.push_back(label + ".create"); }
    void onSceneStart() override { calls.push_back(label + ".start"); }
    void onEnable() override { calls.push_back(label + ".enable"); }
    void onDisable() override { calls.push_back(label + ".disable"); }
    void onFrame() override { calls.push_back(label + ".frame"); }
    void onPhysicsStep() override { calls.push_back(label + ".step"); }
    void onLateFrame() override { calls.push_back(label + ".late"); }
    void onDestroy() override { calls.push_back(label + ".destroy"); }
};

class Plain : public Component {};

class WorldTest : public SceneFixture {
protected:
    WorldTest() { calls.clear(); }
    Recorder& recorder(SceneObject& o, std::string label) {
        nextLabel = std::move(label);
        return *o.addComponent<Recorder>();
    }
};

TEST_F(WorldTest, HooksAreFoundAtCompileTime) {
    EXPECT_EQ(hooksOf<Plain>(), 0u);
    EXPECT_EQ(hooksOf<Recorder>(), HookFrame | HookStep | HookLate | HookStart);
}

TEST_F(WorldTest, FrameRunsStartThenStepsThenFrameThenLate) {
    SceneObject& o = object("o");
    recorder(o, "a");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.create", "a.enable"}));
    calls.clear();
    step(1, 0.02); // exactly one physics step is due
    EXPECT_EQ(calls, (std::vector<std::string>{"a.start", "a.step", "a.frame", "a.late"}));
    calls.clear();
    step(1, 0.01); // no step due yet
    EXPECT_EQ(calls, (std::vector<std::string>{"a.frame", "a.late"}));
}

TEST_F(WorldTest, PhysicsStepsFollowTheAccumulatorAndAreClamped) {
    SceneObject& o = object("o");
    recorder(o, "a");
    step(1, 0.05); // 2 steps, 0.01 left over
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.step"), 2);
    calls.clear();
    step(1, 0.01); // the leftover makes a third
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.step"), 1);
    calls.clear();
    step(1, 1.0); // a long frame is clamped to the maximum
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.step"), world.settings().maxStepsPerFrame);
}

// Scene i holds one recorder labelled "s<i>".
class RecorderBuild : public Build {
public:
    int sceneCount() const override { return 3; }
    std::string sceneName(int index) const override { return "Scene" + std::to_string(index); }
    void buildScene(int index, World& world) const override {
        nextLabel = "s" + std::to_string(index);
        world.createBuildObject("holder").addComponent<Recorder>();
    }
};

TEST_F(WorldTest, LoadsAskedForInOneFrameEachHappenInOrderOnePerFrameEnd) {
    world.setBuild(std::make_shared<RecorderBuild>());
    world.loadScene(0);
    world.loadPending();
    step();
    calls.clear();
    world.loadScene(1);
    world.loadScene(2);
    EXPECT_EQ(world.pendingLoadCount(), 2u);
    step(3);
    std::vector<std::string> scenes;
    for (auto& e : events("scene"))
        scenes.push_back(e.fields["name"]);
    EXPECT_EQ(scenes, (std::vector<std::string>{"Scene0", "Scene1", "Scene2"}));
    // Each scene is created, started and runs a frame before the next replaces it.
    std::erase_if(calls,
                  [](const std::string& c) { return c.ends_with(".step"); }); // 60 fps: not every frame
    const std::vector<std::string> expected = {"s0.frame",  "s0.late",    "s0.disable", "s0.destroy",
                                               "s1.create", "s1.enable",  "s1.start",   "s1.frame",
                                               "s1.late",   "s1.disable", "s1.destroy", "s2.create",
                                               "s2.enable", "s2.start",   "s2.frame",   "s2.late"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(world.pendingLoadCount(), 0u);
}

TEST_F(WorldTest, InactiveObjectIsCreatedWhenFirstActive) {
    SceneObject& parent = world.createBuildObject("parent");
    SceneObject& child = world.createBuildObject("child", &parent.transform());
    child.setActive(false);
    recorder(child, "c");
    world.awaken(parent);
    EXPECT_TRUE(calls.empty());
    step();
    EXPECT_TRUE(calls.empty());
    child.setActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.create", "c.enable"}));
    calls.clear();
    step();
    EXPECT_EQ(calls.front(), "c.start");
}

TEST_F(WorldTest, AComponentConfiguredOnAddingIsSetBeforeItIsCreated) {
    SceneObject& o = object("o");
    nextLabel = "default";
    o.addComponent<Recorder>([&](Recorder& r) {
        EXPECT_EQ(&r.object(), &o); // it belongs to its object already
        calls.push_back("configure");
        r.label = "set";
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"configure", "set.create", "set.enable"}));
}

TEST_F(WorldTest, DisabledComponentStartsWhenFirstEnabled) {
    SceneObject& o = world.createBuildObject("o");
    Recorder& r = recorder(o, "d");
    r.setEnabled(false);
    world.awaken(o);
    EXPECT_EQ(calls, (std::vector<std::string>{"d.create"})); // created though disabled
    calls.clear();
    step(3);
    EXPECT_TRUE(calls.empty());
    r.setEnabled(true);
    step();
    EXPECT_EQ(calls[0], "d.enable");
    EXPECT_EQ(calls[1], "d.start");
}

TEST_F(WorldTest, DestroyEndsCallsAtOnceAndFreesAtTheEndOfTheFrame) {
    SceneObject& parent = object("p");
    SceneObject& child = object("c", &parent);
    recorder(child, "c");
    Ref<SceneObject> handle(&child);
    step();
    calls.clear();
    world.destroy(parent);
    EXPECT_FALSE(handle); // gone for every handle at once
    EXPECT_EQ(calls, (std::vector<std::string>{"c.disable", "c.destroy"}));
    EXPECT_EQ(world.find("p"), nullptr);
    world.destroy(parent); // twice is harmless
    calls.clear();
    step();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(world.objectCount(), 0u);
}

// Counts the frees of its kind, for the spread free of a whole level.
int freed = 0;
class Counted : public Component {
public:
    ~Counted() override { ++freed; }
};

TEST_F(WorldTest, ThousandsDestroyedAtOnceGoAtOnceAndAreFreedOverTheNextFrames) {
    freed = 0;
    constexpr int kGroups = 10, kEach = 130; // 1,310 objects: more than one frame frees
    SceneObject& level = object("level");
    level.addComponent<Counted>();
    for (int g = 0; g < kGroups; ++g) {
        SceneObject& group = object("g", &level);
        group.addComponent<Counted>();
        for (int i = 0; i < kEach - 1; ++i)
            object("piece", &group).addComponent<Counted>();
    }
    const int total = kGroups * kEach + 1;
    step();
    world.destroy(level);
    step();
    EXPECT_EQ(world.objectCount(), 0u); // gone from the world at once
    EXPECT_EQ(world.find("piece"), nullptr);
    EXPECT_GT(freed, 0);
    EXPECT_LT(freed, total); // the free is spread
    int frames = 1;
    for (; freed < total && frames < 100; ++frames)
        step();
    EXPECT_EQ(freed, total); // and nothing is left behind
    EXPECT_LE(frames, 4);
    object("after"); // a world that freed everything goes on as before
    step();
    EXPECT_EQ(world.objectCount(), 1u);
}

TEST_F(WorldTest, TimedDestroyWaitsItsSeconds) {
    SceneObject& o = object("o");
    Ref<SceneObject> handle(&o);
    world.destroy(o, 0.5);
    run(0.45);
    EXPECT_TRUE(handle);
    run(0.1);
    EXPECT_FALSE(handle);
}

// A handler of a destroyed object asks for another destroy: once right away, once later.
class DestroysOnDestroy : public Component {
public:
    SceneObject* next = nullptr;
    double seconds = 0;
    void onDestroy() override {
        calls.push_back(object().name() + ".gone");
        if (next) world().destroy(*next, seconds);
    }
};

TEST_F(WorldTest, TimedDestroysGoWhenDueAndInTheOrderAsked) {
    // Asked for out of their times' order, several due in one frame (x, y and w in the frame
    // after soon and then); one goes early by hand, one is asked for by a handler as another
    // goes (at once or later).
    struct Timed {
        const char* name;
        double seconds; // 0: not timed at first
    };
    const Timed timed[] = {{"x", 0.305},  {"y", 0.302},   {"w", 0.31},   {"late", 0.5},  {"first", 0.1},
                           {"soon", 0.3}, {"early", 0.3}, {"then", 0.3}, {"chained", 0}, {"after", 0}};
    std::map<std::string, DestroysOnDestroy*> parts;
    for (const Timed& t : timed)
        parts[t.name] = object(t.name).addComponent<DestroysOnDestroy>();
    parts["soon"]->next = &parts["chained"]->object(); // due at once: goes in the same frame
    parts["then"]->next = &parts["after"]->object();
    parts["then"]->seconds = 0.1;
    for (const Timed& t : timed)
        if (t.seconds > 0) world.destroy(parts[t.name]->object(), t.seconds);
    world.destroy(parts["early"]->object()); // by hand, before its time
    EXPECT_EQ(calls, std::vector<std::string>{"early.gone"});

    const struct {
        double until;
        std::vector<std::string> gone;
    } frames[] = {
        {0.15, {"first.gone"}},
        {0.35, {"soon.gone", "chained.gone", "then.gone", "x.gone", "y.gone", "w.gone"}},
        {0.45, {"after.gone"}},
        {0.55, {"late.gone"}},
        {1.0, {}},
    };
    for (const auto& f : frames) {
        calls.clear();
        run(f.until - world.time());
        EXPECT_EQ(calls, f.gone) << "until " << f.until;
    }
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(WorldTest, FindsSeeActiveObjectsOnly) {
    SceneObject& canvas = object("Canvas");
    SceneObject& button = object("Button", &canvas);
    button.setTag("piece");
    EXPECT_EQ(world.find("Canvas/Button"), &button);
    EXPECT_EQ(world.findWithTag("piece"), &button);
    canvas.setActive(false);
    EXPECT_EQ(world.find("Button"), nullptr);
    EXPECT_EQ(world.find("Canvas/Button"), nullptr);
    EXPECT_TRUE(world.findAllWithTag("piece").empty());
}

TEST_F(WorldTest, ReparentKeepsTheWorldPoseOrTheLocalOne) {
    SceneObject& a = object("a");
    a.transform().setPosition({10, 0, 0});
    a.transform().setLocalScale({2, 2, 2});
    SceneObject& b = object("b");
    b.transform().setPosition({12, 4, 0});
    b.transform().setParent(&a.transform());
    EXPECT_NEAR(b.transform().position().x, 12, 1e-5);
    EXPECT_NEAR(b.transform().localPosition().x, 1, 1e-5);
    SceneObject& c = object("c");
    c.transform().setLocalPosition({1, 0, 0});
    c.transform().setParent(&a.transform(), false);
    EXPECT_NEAR(c.transform().position().x, 12, 1e-5);
    EXPECT_EQ(a.transform().child(1), &c.transform());
    EXPECT_EQ(a.transform().find("b"), &b.transform());
    EXPECT_EQ(a.transform().childCount(), 2);
}

// Children and roots leave their lists in constant time; what stays keeps its order for child
// by index, sibling index and the roots, before and after the frame's end squeezes the holes out.
TEST_F(WorldTest, ChildrenAndRootsKeepTheirOrderAsMembersLeave) {
    SceneObject& group = object("group");
    std::vector<SceneObject*> pieces;
    for (int i = 0; i < 8; ++i)
        pieces.push_back(&object("p" + std::to_string(i), &group));
    SceneObject& last = object("last");
    pieces[2]->transform().setParent(nullptr); // cut loose: a root after "last"
    pieces[5]->transform().setParent(nullptr);
    world.destroy(*pieces[6]);
    const auto names = [](const std::vector<Transform*>& ts) {
        std::string out;
        for (const Transform* t : ts)
            out += t->object().name() + " ";
        return out;
    };
    const auto rootNames = [&] {
        std::string out;
        for (const SceneObject* r : world.roots())
            out += r->name() + " ";
        return out;
    };
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "with holes" : "after the frame");
        EXPECT_EQ(group.transform().childCount(), 5);
        EXPECT_EQ(group.transform().child(2), &pieces[3]->transform());
        EXPECT_EQ(group.transform().child(5), nullptr);
        EXPECT_EQ(pieces[7]->transform().siblingIndex(), 4);
        EXPECT_EQ(pieces[5]->transform().siblingIndex(), 3); // among the roots
        if (pass == 0) {                                     // freed after the frame
            EXPECT_EQ(pieces[6]->transform().siblingIndex(), -1);
        }
        EXPECT_EQ(group.transform().find("p4"), &pieces[4]->transform());
        EXPECT_EQ(group.transform().find("p6"), nullptr);
        EXPECT_EQ(names(group.transform().children()), "p0 p1 p3 p4 p7 ");
        EXPECT_EQ(rootNames(), "group last p2 p5 ");
        step();
    }
    world.destroy(last);
    pieces[2]->transform().setParent(&group.transform());
    EXPECT_EQ(rootNames(), "group p5 ");
    EXPECT_EQ(names(group.transform().children()), "p0 p1 p3 p4 p7 p2 ");
    EXPECT_EQ(world.find("group/p2"), pieces[2]);
}

// Finds by tag and by type answer from the world's lists in the order a walk of the tree
// gives, whatever order the objects were made, tagged, moved, hidden and destroyed in.
TEST_F(WorldTest, FindsByTagAndTypeAnswerInTheOrderOfAWalk) {
    struct Base : Component {};
    struct Left : Base {};
    struct Right : Base {};
    Random random(11);
    std::vector<Ref<SceneObject>> all; // handles: the destroyed are freed at a frame's end
    const std::vector<std::string> tags = {"Untagged", "piece", "rare", "ReadyForCoin"};
    for (int i = 0; i < 400; ++i) {
        SceneObject* parent =
            all.empty() || random.range(0, 4) == 0
                ? nullptr
                : all[static_cast<std::size_t>(random.range(0, static_cast<int>(all.size())))].get();
        SceneObject& o = object("o" + std::to_string(i), parent);
        o.setTag(tags[static_cast<std::size_t>(random.range(0, i % 50 == 0 ? 3 : 2))]);
        if (random.range(0, 3) == 0) o.addComponent<Right>();
        if (random.range(0, 3) == 0) o.addComponent<Left>();
        all.emplace_back(&o);
    }
    for (int i = 0; i < 150; ++i) {
        SceneObject* picked =
            all[static_cast<std::size_t>(random.range(0, static_cast<int>(all.size())))].get();
        if (!picked) continue;
        SceneObject& o = *picked;
        switch (random.range(0, 5)) {
        case 0:
            o.transform().setParent(nullptr);
            break;
        case 1:
            o.setTag(tags[static_cast<std::size_t>(random.range(0, 4))]);
            break;
        case 2:
            o.setActive(!o.activeSelf());
            break;
        case 3:
            world.destroy(o);
            break;
        default:
            if (auto* c = o.getComponent<Base>()) world.destroy(*c);
            break;
        }
        if (i % 50 == 0) step(); // compacts the lists
    }
    for (const std::string& tag : tags) {
        SCOPED_TRACE(tag);
        std::vector<SceneObject*> walked;
        world.visitActive([&](SceneObject& o) {
            if (o.tag() == tag) walked.push_back(&o);
            return true;
        });
        EXPECT_EQ(world.findAllWithTag(tag), walked);
        EXPECT_EQ(world.findWithTag(tag), walked.empty() ? nullptr : walked.front());
        EXPECT_EQ(world.countWithTag(tag), walked.size());
        EXPECT_EQ(world.countWithTag(tag, 3), std::min<std::size_t>(walked.size(), 3));
    }
    std::vector<Base*> walked;
    world.visitActive([&](SceneObject& o) {
        for (Base* c : o.getComponents<Base>())
            walked.push_back(c);
        return true;
    });
    ASSERT_GT(walked.size(), 20u);
    EXPECT_EQ(world.findComponents<Base>(), walked);
    EXPECT_EQ(world.findComponent<Base>(), walked.front());
    EXPECT_EQ(world.findComponent<Left>(), world.findComponents<Left>().front());
    EXPECT_EQ(world.findWithTag("nobody"), nullptr);
}

TEST_F(WorldTest, EulerAnglesFollowTheGameConvention) {
    // A positive Y turn takes +Z towards +X; the look rotation along +X is (0, 90, 0).
    const Vec3 f = quatFromEuler({0, 90, 0}) * Vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1, 1e-5);
    const Vec3 e = eulerFromQuat(lookRotation({1, 0, 0}));
    EXPECT_NEAR(e.y, 90, 1e-3);
    const Vec3 round = eulerFromQuat(quatFromEuler({-35, 90, 90}));
    const Quat back = quatFromEuler(round);
    EXPECT_LT(angleBetween(back, quatFromEuler({-35, 90, 90})), 1e-2);
}

TEST_F(WorldTest, SmoothDampNeverOvershootsAndZeroTimeLands) {
    float v = 0, x = 0;
    for (int i = 0; i < 200; ++i) {
        x = smoothDamp(x, 10.0f, v, 0.3f, 1e9f, 1.0f / 60);
        ASSERT_LE(x, 10.0f);
    }
    EXPECT_NEAR(x, 10, 1e-2);
    Vec3 vv(0);
    EXPECT_EQ(smoothDamp(Vec3(0), Vec3(3, 4, 5), vv, 0, 1e9f, 0.016f), Vec3(3, 4, 5));
}

TEST_F(WorldTest, RandomRangesAreDeterministicAndBounded) {
    Random a(7), b(7);
    for (int i = 0; i < 1000; ++i) {
        const int x = a.range(0, 5);
        ASSERT_EQ(x, b.range(0, 5));
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 5);
        const float f = a.range(-3.0f, 3.0f);
        b.range(-3.0f, 3.0f);
        ASSERT_GE(f, -3.0f);
        ASSERT_LE(f, 3.0f);
    }
    EXPECT_EQ(a.range(4, 4), 4);
}

} // namespace
} // namespace sf::test
