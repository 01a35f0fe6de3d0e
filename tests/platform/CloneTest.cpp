// World::clone: a live subtree copied with its described fields, references into the
// subtree pointing into the copy.
#include "platform/physics/Collider.h"
#include "platform/physics/TriggerBinding.h"
#include "platform/scene/Fields.h"
#include "platform/visual/Renderers.h"
#include "support/SceneFixture.h"

namespace sf::test {
namespace {

// Clones small trees and checks that the copy carries the described fields while its references
// are sorted by where they point. Pointer describes a number, two object references and a
// component reference, which gives the first test one target inside the tree and one outside it.
// The second test does the same for the targets held in a binding's call list. Both build the
// source through the fixture, clone it at a new position and compare the copy with the objects
// found under it.
class Pointer : public Component {
public:
    void describe(Fields& f) override {
        f.field("speed", speed);
        f.field("target", target);
        f.field("outside", outside);
        f.field("renderer", renderer);
    }
    // The counter is left out of describe, so a copy starts from 0 and reads 1 after its own
    // onCreate.
    void onCreate() override { ++created; }
    float speed = 0;
    Ref<SceneObject> target, outside;
    Ref<MeshRenderer> renderer;
    int created = 0;
};

class CloneTest : public SceneFixture {};

TEST_F(CloneTest, CopiesTheTreeFieldsAndPosePointingInsideReferencesAtTheCopy) {
    SceneObject& elsewhere = object("Elsewhere");
    SceneObject& ball = object("Ball");
    ball.setTag("Ball");
    ball.transform().setLocalScale({2, 2, 2});
    auto* mesh = ball.addComponent<MeshRenderer>();
    mesh->mesh = "sphere";
    SceneObject& glow = object("Glow", &ball);
    glow.transform().setLocalPosition({0, 1, 0});
    // An inactive child must still be copied, still be found by name and stay inactive.
    glow.setActive(false);
    auto* p = ball.addComponent<Pointer>();
    p->speed = 4;
    p->target = &glow;
    p->outside = &elsewhere;
    p->renderer = mesh;
    // The enabled state is not set through a field here, so this checks that the clone carries it
    // too.
    ball.addComponent<SphereCollider>()->setEnabled(false);

    SceneObject& copy = world.clone(ball, {5, 0, 0}, identityQuat());
    EXPECT_EQ(copy.name(), "Ball(Clone)");
    EXPECT_EQ(copy.tag(), "Ball");
    EXPECT_EQ(copy.transform().position(), Vec3(5, 0, 0));
    EXPECT_EQ(copy.transform().localScale(), Vec3(2, 2, 2));
    auto* q = copy.getComponent<Pointer>();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->created, 1); // created inside the call, as a clone is
    EXPECT_FLOAT_EQ(q->speed, 4);
    Transform* copiedGlow = copy.transform().find("Glow");
    ASSERT_NE(copiedGlow, nullptr);
    EXPECT_FALSE(copiedGlow->object().activeSelf());
    EXPECT_EQ(q->target.get(), &copiedGlow->object());
    EXPECT_EQ(q->outside.get(), &elsewhere);
    EXPECT_EQ(q->renderer.get(), copy.getComponent<MeshRenderer>());
    EXPECT_EQ(copy.getComponent<MeshRenderer>()->mesh, "sphere");
    EXPECT_FALSE(copy.getComponent<SphereCollider>()->enabled());
    EXPECT_EQ(p->target.get(), &glow); // the original keeps its own
    // The child sits 1 above a parent scaled by 2, so its world height is 0 + 1 * 2 = 2.
    EXPECT_NEAR(copiedGlow->position().y, 2, 1e-5);
}

TEST_F(CloneTest, ContactCallsAreCopiedWithTargetsInsideTheCopy) {
    SceneObject& door = object("Door");
    SceneObject& sign = object("Sign", &door);
    SceneObject& elsewhere = object("Elsewhere");
    auto* binding = door.addComponent<TriggerBinding>();
    binding->tag = "Platform";
    // No Spin or PlatformManager exists in this test: the calls are copied as data and none is
    // run.
    binding->onEnter.calls().push_back({.component = "PlatformManager", .method = "DeleteThis"});
    binding->onEnter.calls().push_back(
        {.component = "Spin", .method = "Stop", .target = &sign, .hasTarget = true});
    binding->onEnter.calls().push_back(
        {.component = "Spin", .method = "Stop", .target = &elsewhere, .hasTarget = true});

    SceneObject& copy = world.clone(door, {1, 0, 0}, identityQuat());
    const auto& calls = copy.getComponent<TriggerBinding>()->onEnter.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "DeleteThis");
    // With hasTarget false the call is meant for whatever touches the trigger, so the copy must
    // not gain a target.
    EXPECT_FALSE(calls[0].hasTarget);
    EXPECT_EQ(calls[1].target.get(), &copy.transform().find("Sign")->object());
    EXPECT_EQ(calls[2].target.get(), &elsewhere);
}

} // namespace
} // namespace sf::test
