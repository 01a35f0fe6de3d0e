// The lifecycle and the frame order of the world, with a component that records each call.
#include "support/SceneFixture.h"

#include "platform/core/Handle.h"

#include <map>
#include <string>
#include <vector>

namespace sf::test {
namespace {

// Global log that the recording components in these tests append to. Hooks can fire inside
// addComponent, setActive or destroy as well as during a frame, so the tests clear it between
// phases; each comparison then covers only what happened since the last clear.
std::vector<std::string> calls;
// Read by Recorder's member initialiser. On an active object creation runs before addComponent
// returns, so a label assigned to the returned component would come too late for the "create"
// entry.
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

// Overrides no hook, so its mask must come out as 0.
class Plain : public Component {};

class WorldTest : public SceneFixture {
protected:
    // The log outlives each test, so it is emptied here. nextLabel is not reset and keeps whatever
    // the previous test left.
    WorldTest() { calls.clear(); }
    // Sets the label first, then adds. Whether the log already holds "create" and "enable" on
    // return depends on the object: yes for an awake, active one, no for a build object that has
    // not been awakened.
    Recorder& recorder(SceneObject& o, std::string label) {
        nextLabel = std::move(label);
        return *o.addComponent<Recorder>();
    }
};

TEST_F(WorldTest, HooksAreFoundAtCompileTime) {
    EXPECT_EQ(hooksOf<Plain>(), 0u);
    // Recorder overrides eight hooks but only four have bits here: create, enable, disable and
    // destroy do not show in the mask.
    EXPECT_EQ(hooksOf<Recorder>(), HookFrame | HookStep | HookLate | HookStart);
}

TEST_F(WorldTest, FrameRunsStartThenStepsThenFrameThenLate) {
    SceneObject& o = object("o");
    recorder(o, "a");
    // Creation and enabling happen inside addComponent, before any frame; only the start waits for
    // the next frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.create", "a.enable"}));
    calls.clear();
    step(1, 0.02); // exactly one physics step is due
    EXPECT_EQ(calls, (std::vector<std::string>{"a.start", "a.step", "a.frame", "a.late"}));
    calls.clear();
    step(1, 0.01); // no step due yet
    EXPECT_EQ(calls, (std::vector<std::string>{"a.frame", "a.late"}));
}

// The first count also sees the create, enable and start entries in the log, so these checks count
// "a.step" alone instead of comparing whole sequences.
TEST_F(WorldTest, PhysicsStepsFollowTheAccumulatorAndAreClamped) {
    SceneObject& o = object("o");
    recorder(o, "a");
    step(1, 0.05); // 2 steps, 0.01 left over
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.step"), 2);
    calls.clear();
    step(1, 0.01); // the leftover makes a third
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.step"), 1);
    calls.clear();
    // At 0.02 s a step, a full second would otherwise owe 50 steps.
    step(1, 1.0); // a long frame is clamped to the maximum
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.step"), world.settings().maxStepsPerFrame);
}

// Scene i holds one recorder labelled "s<i>".
class RecorderBuild : public Build {
public:
    int sceneCount() const override { return 3; }
    std::string sceneName(int index) const override { return "Scene" + std::to_string(index); }
    void buildScene(int index, World& world) const override {
        // Must precede addComponent, because the label is copied when the component is
        // constructed.
        nextLabel = "s" + std::to_string(index);
        world.createBuildObject("holder").addComponent<Recorder>();
    }
};

TEST_F(WorldTest, LoadsAskedForInOneFrameEachHappenInOrderOnePerFrameEnd) {
    world.setBuild(std::make_shared<RecorderBuild>());
    world.loadScene(0);
    // Carries out the first load at once, without waiting for a frame's end. The step after it
    // uses up s0's start, so the log cleared below begins with a plain s0 frame.
    world.loadPending();
    step();
    calls.clear();
    world.loadScene(1);
    world.loadScene(2);
    EXPECT_EQ(world.pendingLoadCount(), 2u);
    // Frame 1 runs s0 and ends by loading s1, frame 2 runs s1 and ends by loading s2, frame 3 runs
    // s2 with nothing left to load.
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
    // Awakening the parent passes over the inactive child, so its component is not even created.
    world.awaken(parent);
    EXPECT_TRUE(calls.empty());
    step();
    EXPECT_TRUE(calls.empty());
    // Activation creates and enables within the call itself; the start still waits for the next
    // frame.
    child.setActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.create", "c.enable"}));
    calls.clear();
    step();
    EXPECT_EQ(calls.front(), "c.start");
}

TEST_F(WorldTest, AComponentConfiguredOnAddingIsSetBeforeItIsCreated) {
    SceneObject& o = object("o");
    nextLabel = "default";
    // The callback runs after construction, when the label is already "default", and before
    // onCreate, so the create entry carries "set".
    o.addComponent<Recorder>([&](Recorder& r) {
        EXPECT_EQ(&r.object(), &o); // it belongs to its object already
        calls.push_back("configure");
        r.label = "set";
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"configure", "set.create", "set.enable"}));
}

// Unlike an inactive object, a disabled component is created on awakening; only its enable and
// start are held back.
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
    // The object's memory lasts until the end of the frame, so the reference is still usable here.
    // After the next step it must not be touched.
    world.destroy(parent); // twice is harmless
    calls.clear();
    step();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(world.objectCount(), 0u);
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
        // Logged before the next destroy is asked for, so a chain reads in order: "soon.gone",
        // then "chained.gone".
        calls.push_back(object().name() + ".gone");
        if (next) world().destroy(*next, seconds);
    }
};

TEST_F(WorldTest, TimedDestroysGoWhenDueAndInTheOrderAsked) {
    // Asked for out of their times' order, several due in one frame; one goes early by hand,
    // one is asked for by a handler as another goes (soon or later).
    struct Timed {
        const char* name;
        double seconds; // 0: not timed at first
    };
    const Timed timed[] = {{"late", 0.5}, {"first", 0.1}, {"soon", 0.3}, {"early", 0.3},
                           {"then", 0.3}, {"chained", 0}, {"after", 0}};
    std::map<std::string, DestroysOnDestroy*> parts;
    for (const Timed& t : timed)
        parts[t.name] = object(t.name).addComponent<DestroysOnDestroy>();
    parts["soon"]->next = &parts["chained"]->object(); // due at once: goes in the same frame
    parts["then"]->next = &parts["after"]->object();
    // "then" goes at about 0.3 s and its handler asks for 0.1 s more, so "after" is due at about
    // 0.4 s, inside the 0.45 window.
    parts["then"]->seconds = 0.1;
    for (const Timed& t : timed)
        if (t.seconds > 0) world.destroy(parts[t.name]->object(), t.seconds);
    // The timed request for 0.3 s is still outstanding; the 0.35 window expects no second
    // "early.gone" from it.
    world.destroy(parts["early"]->object()); // by hand, before its time
    EXPECT_EQ(calls, std::vector<std::string>{"early.gone"});

    const struct {
        double until;
        std::vector<std::string> gone;
    } frames[] = {
        {0.15, {"first.gone"}},
        {0.35, {"soon.gone", "chained.gone", "then.gone"}},
        {0.45, {"after.gone"}},
        {0.55, {"late.gone"}},
        {1.0, {}},
    };
    for (const auto& f : frames) {
        calls.clear();
        // The until values are absolute and run takes a duration, so subtracting the current time
        // keeps frame rounding from adding up across windows.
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
    // The button itself stays active; an inactive ancestor is enough to hide it from every find.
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
    // Keeps the world pose by default: local x becomes (12 - 10) / 2 = 1 under a parent at 10 with
    // scale 2.
    b.transform().setParent(&a.transform());
    EXPECT_NEAR(b.transform().position().x, 12, 1e-5);
    EXPECT_NEAR(b.transform().localPosition().x, 1, 1e-5);
    SceneObject& c = object("c");
    c.transform().setLocalPosition({1, 0, 0});
    // With false the local pose is kept instead, so world x becomes 10 + 2 * 1 = 12.
    c.transform().setParent(&a.transform(), false);
    EXPECT_NEAR(c.transform().position().x, 12, 1e-5);
    EXPECT_EQ(a.transform().child(1), &c.transform());
    EXPECT_EQ(a.transform().find("b"), &b.transform());
    EXPECT_EQ(a.transform().childCount(), 2);
}

TEST_F(WorldTest, EulerAnglesFollowTheGameConvention) {
    // A positive Y turn takes +Z towards +X; the look rotation along +X is (0, 90, 0).
    const Vec3 f = quatFromEuler({0, 90, 0}) * Vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1, 1e-5);
    const Vec3 e = eulerFromQuat(lookRotation({1, 0, 0}));
    EXPECT_NEAR(e.y, 90, 1e-3);
    // Different angle triples can describe the same rotation, so the round trip compares the
    // rotations, not the angles.
    const Vec3 round = eulerFromQuat(quatFromEuler({-35, 90, 90}));
    const Quat back = quatFromEuler(round);
    EXPECT_LT(angleBetween(back, quatFromEuler({-35, 90, 90})), 1e-2);
}

TEST_F(WorldTest, SmoothDampNeverOvershootsAndZeroTimeLands) {
    float v = 0, x = 0;
    for (int i = 0; i < 200; ++i) {
        // v carries the velocity from one call to the next. The 200 frames cover about 3.3 s, some
        // eleven times the 0.3 s smoothing time, enough to settle within 0.01 of the target.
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
        // The result is dropped, but the draw keeps b in step with a; without it the next integer
        // comparison would read different places in the sequence.
        b.range(-3.0f, 3.0f);
        ASSERT_GE(f, -3.0f);
        ASSERT_LE(f, 3.0f);
    }
    // An empty integer range gives its lower bound, although the upper bound is otherwise
    // excluded.
    EXPECT_EQ(a.range(4, 4), 4);
}

} // namespace
} // namespace sf::test
