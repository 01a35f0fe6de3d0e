// Render data and the late movers: spin about a local axis, the weighted parent constraint,
// animator bools, and the descriptions that map scene objects to constraint sources.
#include "support/ExpectNear.h"
#include "support/SceneFixture.h"

#include "platform/motion/ParentConstraint.h"
#include "platform/motion/Spin.h"
#include "platform/visual/Animator.h"

#include <functional>
#include <optional>

namespace sf::test {
namespace {

// The axis may have any length because it is normalized here, but not zero: glm would divide by
// zero and return NaNs.
Quat turn(float degrees, Vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

using NoFields = IgnoreFields; // tests override the fields they set or read

using RenderTest = SceneFixture;

// --- spin ----------------------------------------------------------------------------------

TEST_F(RenderTest, SpinTurnsBySpeedTimesFrameTimeAboutItsAxisInTheObjectsOwnSpace) {
    struct Case {
        Vec3 axis;
        float speed;
    };
    // The second axis has length 3 and must still give 90 degrees per second, so the axis length
    // may not scale the speed. The third is oblique with a negative speed: -40 for 0.5 s is a turn
    // of -20 degrees.
    for (const Case& c : {Case{{0, 0, 1}, 90}, Case{{0, 3, 0}, 90}, Case{{1, 1, 0}, -40}}) {
        SCOPED_TRACE(testing::Message() << c.axis.x << "," << c.axis.y << "," << c.axis.z);
        SceneObject& parent = object("parent");
        parent.transform().setEulerAngles({0, 0, 90}); // the world's axes are not the object's
        SceneObject& o = object("spinner", &parent);
        o.transform().setLocalEulerAngles({30, 60, 0});
        const Quat start = o.transform().localRotation();
        Spin* spin = o.addComponent<Spin>();
        spin->axis = c.axis;
        spin->speed = c.speed;

        step(1, 0.5);
        // Multiplying the turn on the right applies it in the object's own space; turn * start
        // would spin about the parent's axes instead. The first case expects start followed by 45
        // degrees about local z.
        const Quat expected = start * turn(c.speed * 0.5f, c.axis);
        EXPECT_LT(angleBetween(o.transform().localRotation(), expected), 0.01f);
        // The axis itself, seen from outside, does not move.
        expectNear(o.transform().localRotation() * glm::normalize(c.axis), start * glm::normalize(c.axis));
        world.destroy(parent);
    }
}

// Normalizing a zero axis would yield NaNs and spoil the rotation for good. The comparison is
// exact, so even a tiny drift over the three frames fails.
TEST_F(RenderTest, SpinWithAZeroAxisLeavesTheObjectAlone) {
    SceneObject& o = object("spinner");
    o.transform().setEulerAngles({10, 20, 30});
    const Quat start = o.transform().rotation();
    o.addComponent<Spin>()->axis = Vec3(0);
    step(3);
    EXPECT_EQ(o.transform().rotation(), start);
}

// --- parent constraint ---------------------------------------------------------------------

// A follower constrained to a (weight 1, offset up) and b (weight 3, offset forward in b's
// space, where b is turned to face +X).
struct ConstraintRig {
    // The three objects come from member initializers that use world, so world has to stay
    // declared before them. By the time this body runs they all exist. Turning b by 90 degrees
    // about y carries its local +z onto world +x, which puts its offset point at (11, 0, 0).
    explicit ConstraintRig(World& w) : world(w) {
        b.transform().setPosition({10, 0, 0});
        b.transform().setEulerAngles({0, 90, 0});
        follower.transform().setPosition({5, 5, 5});
        constraint = follower.addComponent<ParentConstraint>();
        constraint->sources = {{&a.transform(), 1}, {&b.transform(), 3}};
        constraint->translationOffsets = {{0, 1, 0}, {0, 0, 1}};
    }
    World& world;
    SceneObject& a = world.createObject("A");
    SceneObject& b = world.createObject("B");
    SceneObject& follower = world.createObject("follower");
    ParentConstraint* constraint;
};

class ParentConstraintTest : public SceneFixture {
protected:
    // The references below bind to objects inside rig, so rig must be declared first. The world it
    // takes belongs to the base fixture and is therefore already built.
    ConstraintRig rig{world};
    SceneObject &a = rig.a, &b = rig.b, &follower = rig.follower;
    ParentConstraint* constraint = rig.constraint;
};

TEST_F(ParentConstraintTest, FollowsTheWeightedSourcesWithOffsetsInEachSourcesSpace) {
    step();
    // a + (0, 1, 0) = (0, 1, 0) weighs 1; b + b.rotation * (0, 0, 1) = (11, 0, 0) weighs 3.
    expectNear(follower.transform().position(), {8.25f, 0.25f, 0});
    // The rotation lies between the two, nearer the heavier b.
    const float toA = angleBetween(follower.transform().rotation(), a.transform().rotation());
    const float toB = angleBetween(follower.transform().rotation(), b.transform().rotation());
    // The two angles add up to the full 90 degrees only if the result lies on the shortest arc
    // between the sources. The next bound leaves the blend method open: a slerp at 3/4 gives 67.5
    // degrees from a, a normalized sum of weighted quaternions about 68.4.
    EXPECT_NEAR(toA + toB, 90, 0.01);
    EXPECT_GT(toA, 60);

    // The point for a is now (0, 5, 0), so y becomes (1 * 5 + 3 * 0) / 4 = 1.25 while x stays 33 /
    // 4 = 8.25.
    a.transform().setPosition({0, 4, 0}); // it follows every frame
    step();
    expectNear(follower.transform().position(), {8.25f, 1.25f, 0});
}

TEST_F(ParentConstraintTest, EqualWeightsBlendTheRotationHalfway) {
    // With weights 1 and 1 a slerp and a normalized sum agree, so the exact 45 degrees can be
    // checked here.
    constraint->sources[1].weight = 1;
    step();
    EXPECT_LT(angleBetween(follower.transform().rotation(), quatFromEuler({0, 45, 0})), 0.01f);
}

TEST_F(ParentConstraintTest, RotationAxesLeftOutKeepTheObjectsOwnAngles) {
    follower.transform().setEulerAngles({10, 0, 0});
    b.transform().setEulerAngles({40, 90, 0});
    constraint->sources = {{&b.transform(), 1}};
    // Axes are chosen per Euler angle: x keeps the follower's 10 and ignores the 40 of b, while y
    // and z come from b.
    constraint->rotateX = false;
    step();
    expectNear(follower.transform().eulerAngles(), {10, 90, 0}, 1e-2f);
    // With all three axes off, the angles set next must survive the frame although b is still
    // turned.
    constraint->rotateY = constraint->rotateZ = false;
    follower.transform().setEulerAngles({0, 0, 0});
    step();
    expectNear(follower.transform().eulerAngles(), {0, 0, 0}, 1e-2f);
}

TEST(ParentConstraint, SourcesThatAreGoneOrWeighNothingAreSkippedAndNoWeightLeavesTheObjectAlone) {
    struct Case {
        const char* name;
        std::function<void(ConstraintRig&)> change;
        // The expected place after two frames. An empty value stands for the rig's starting point
        // (5, 5, 5), filled in by value_or below.
        std::optional<Vec3> position; // none: left where it was
    };
    const std::vector<Case> cases = {
        {"inactive", [](auto& r) { r.constraint->constraintActive = false; }, std::nullopt},
        {"disabled", [](auto& r) { r.constraint->setEnabled(false); }, std::nullopt},
        {"no weight", [](auto& r) { r.constraint->sources[0].weight = r.constraint->sources[1].weight = 0; },
         std::nullopt},
        {"no sources", [](auto& r) { r.constraint->sources.clear(); }, std::nullopt},
        {"constraint weight 0", [](auto& r) { r.constraint->weight = 0; }, std::nullopt},
        {"both sources gone",
         [](auto& r) {
             // The constraint still lists two sources, but both now refer to destroyed objects, so
             // the outcome must match that of an empty list. Later steps of the case use only the
             // follower, never r.a or r.b. With b alone gone, the sum is divided by the remaining
             // weight 1, giving (0, 1, 0) and not (0, 0.25, 0).
             r.world.destroy(r.a);
             r.world.destroy(r.b);
         },
         std::nullopt},
        {"b gone", [](auto& r) { r.world.destroy(r.b); }, Vec3(0, 1, 0)},
        {"a weighs nothing", [](auto& r) { r.constraint->sources[0].weight = 0; }, Vec3(11, 0, 0)},
        {"offset of b missing", [](auto& r) { r.constraint->translationOffsets.resize(1); },
         Vec3(7.5f, 0.25f, 0)},
        {"x left to other code", [](auto& r) { r.constraint->translateX = false; }, Vec3(5, 0.25f, 0)},
        {"only z driven", [](auto& r) { r.constraint->translateX = r.constraint->translateY = false; },
         Vec3(5, 5, 0)},
        // Each frame goes half the way from where the object is: (5, 5, 5) -> (6.625, 2.625, 2.5) -> ...
        {"half the constraint weight", [](auto& r) { r.constraint->weight = 0.5f; },
         Vec3(7.4375f, 1.4375f, 1.25f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps one change from leaking into the next. It is declared
        // before the rig, which holds a reference to it.
        World world;
        ConstraintRig rig(world);
        c.change(rig);
        // Two frames tell a partial weight from a full one: at full weight the second frame
        // changes nothing, at 0.5 it halves the remaining distance again.
        world.frame(1.0 / 60.0);
        world.frame(1.0 / 60.0);
        expectNear(rig.follower.transform().position(), c.position.value_or(Vec3(5, 5, 5)));
    }
}

class SetSources : public NoFields {
public:
    std::vector<Ref<SceneObject>> objects;
    std::vector<float> weights;
    bool read = false; // read the values instead of setting them
    // A field is taken only if both its type and its name match, since fieldAs gives null for
    // another type. Other fields pass through untouched.
    void field(std::string_view name, FieldRef value) override {
        if (auto* v = fieldAs<std::vector<Ref<SceneObject>>>(value); v && name == "sources")
            read ? void(objects = *v) : void(*v = objects);
        if (auto* v = fieldAs<std::vector<float>>(value); v && name == "weights")
            read ? void(weights = *v) : void(*v = weights);
    }
};

TEST_F(ParentConstraintTest, ScenesNameTheSourceObjectsAndTheirWeights) {
    SetSources set;
    // The order is the reverse of the rig's and one entry is null, so the check shows that the old
    // sources are replaced and that a null keeps its place.
    set.objects = {&b, &a, nullptr};
    set.weights = {2, 0.5f}; // the third source keeps the default weight
    constraint->describe(set);
    ASSERT_EQ(constraint->sources.size(), 3u);
    EXPECT_EQ(constraint->sources[0].transform.get(), &b.transform());
    EXPECT_EQ(constraint->sources[1].transform.get(), &a.transform());
    EXPECT_EQ(constraint->sources[2].transform.get(), nullptr);
    EXPECT_EQ(constraint->sources[0].weight, 2);
    EXPECT_EQ(constraint->sources[1].weight, 0.5f);
    EXPECT_EQ(constraint->sources[2].weight, 1);

    // A destroyed source reads back as null but keeps its slot. Dropping it would shift the later
    // weights onto the wrong objects.
    world.destroy(a);
    SetSources get;
    get.read = true;
    constraint->describe(get);
    EXPECT_EQ(get.objects, (std::vector<Ref<SceneObject>>{&b, nullptr, nullptr}));
    EXPECT_EQ(get.weights, (std::vector<float>{2, 0.5f, 1}));
}

// Like the scene loader: object references are resolved once the whole scene exists,
// after describe() has returned.
class LateSources : public NoFields {
public:
    std::vector<Ref<SceneObject>>* slot = nullptr;
    std::vector<SceneObject*> objects;
    void field(std::string_view name, FieldRef value) override {
        auto* v = fieldAs<std::vector<Ref<SceneObject>>>(value);
        if (!v || name != "sources") return;
        // The list gets its final size now, filled with nulls, and only its address is kept. That
        // address must stay valid after describe() returns, so the field cannot be a local of the
        // component's describe().
        v->assign(objects.size(), nullptr);
        slot = v;
    }
    // Call this only after describe() has offered the "sources" field; until then slot is null.
    // The objects list must not grow in between, because the slots were counted there.
    void resolve() {
        for (std::size_t i = 0; i < objects.size(); ++i)
            (*slot)[i] = objects[i];
    }
};

TEST_F(RenderTest, SourcesResolvedAfterTheDescriptionAreTakenAtCreation) {
    SceneObject& root = world.createBuildObject("root");
    SceneObject& follower = world.createBuildObject("follower", &root.transform());
    SceneObject& source = world.createBuildObject("source", &root.transform());
    source.transform().setPosition({1, 2, 3});
    auto* constraint = follower.addComponent<ParentConstraint>();
    LateSources scene;
    scene.objects = {&source};
    constraint->describe(scene);
    scene.resolve();
    // The order matters: awakening comes after resolve(), because before it the list holds only a
    // null. Sources copied during describe() would stay null and fail the checks below.
    world.awaken(root);
    ASSERT_EQ(constraint->sources.size(), 1u);
    EXPECT_EQ(constraint->sources[0].transform.get(), &source.transform());
    step();
    // A lone source with any positive weight decides the whole position, and no offsets were
    // given, so the follower lands exactly on it.
    expectNear(follower.transform().position(), {1, 2, 3});
}

// --- animator ------------------------------------------------------------------------------

TEST_F(RenderTest, AnimatorKeepsBoolParametersAndTracesEachChange) {
    Animator* animator = object("Player").addComponent<Animator>();
    // Drops whatever creating the object and its component may have recorded, so the list below
    // holds only the changes made here.
    world.trace().clearRecorded();
    EXPECT_FALSE(animator->getBool("Walk"));
    animator->setBool("Walk", true);
    animator->setBool("Idle", false); // no change: false already
    EXPECT_TRUE(animator->getBool("Walk"));
    EXPECT_FALSE(animator->getBool("Idle"));
    animator->setBool("Walk", true); // no change
    animator->setBool("Walk", false);
    animator->setBool("Idle", true);
    EXPECT_FALSE(animator->getBool("Walk"));
    EXPECT_TRUE(animator->getBool("Idle"));
    std::vector<std::string> lines;
    for (const TraceEvent& e : world.trace().recorded())
        lines.push_back(e.event + " " + e.fields.dump());
    // Five setBool calls leave three lines, in call order: setting a value the parameter already
    // has is silent, and so are reads. The comparison is on the dumped text, so field names and
    // their order count too.
    EXPECT_EQ(lines,
              (std::vector<std::string>{R"(animator {"object":"Player","parameter":"Walk","value":true})",
                                        R"(animator {"object":"Player","parameter":"Walk","value":false})",
                                        R"(animator {"object":"Player","parameter":"Idle","value":true})"}));
}

class Bools : public NoFields {
public:
    std::vector<std::string> names;
    void field(std::string_view name, FieldRef value) override {
        // The swap serves both directions: the component receives names, and names receives what
        // the component had offered. A visitor with an empty list therefore reads, but also hands
        // back an empty list.
        if (auto* v = fieldAs<std::vector<std::string>>(value); v && name == "bools") std::swap(*v, names);
    }
};

TEST_F(RenderTest, AnimatorParametersNamedByTheSceneStartFalseAndKeepTheirValues) {
    Animator* animator = object("Player").addComponent<Animator>();
    // Set before the description runs, to show that naming an existing parameter does not reset it
    // to false.
    animator->setBool("Idle", true);
    Bools scene;
    scene.names = {"Walk", "Idle"};
    animator->describe(scene);
    EXPECT_FALSE(animator->getBool("Walk"));
    EXPECT_TRUE(animator->getBool("Idle"));
    Bools read;
    animator->describe(read);
    // The names come back as Idle, Walk although the scene listed Walk first, so the scene's order
    // is not kept. Idle appears once, not twice, despite being both set and named.
    EXPECT_EQ(read.names, (std::vector<std::string>{"Idle", "Walk"}));
}

} // namespace
} // namespace sf::test
