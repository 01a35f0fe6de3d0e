// The camera follow: where it stands for a target, how softly it gets there, its bounds,
// and its parent's space (a camera under a rig that carries it along a track).
#include "support/ExpectNear.h"
#include "support/SceneFixture.h"

#include "platform/motion/CameraFollow.h"
#include "platform/scene/Transform.h"

namespace sf::test {
namespace {

constexpr float kTolerance = 1e-3f;

class CameraFollowTest : public SceneFixture {
protected:
    // A target at the origin and a camera placed at (0, 20, -15), following it.
    CameraFollowTest() : target(object("Player")), camera(object("Main Camera")) {
        camera.transform().setPosition({0, 20, -15});
        follow = camera.addComponent<CameraFollow>();
        follow->target = Ref<Transform>(&target.transform());
    }
    SceneObject& target;
    SceneObject& camera;
    CameraFollow* follow;
};

TEST_F(CameraFollowTest, EachAxisTakesItsShareOfTheTargetsMovementWithinItsBounds) {
    struct Case {
        const char* what;
        Vec3 follow, offset, min, max;
        Vec3 targetAt, expected;
    };
    const Case cases[] = {
        {"all of it, at the offset", Vec3(1), {0, 20, -15}, Vec3(-1e9f), Vec3(1e9f), {4, 0, 6}, {4, 20, -9}},
        {"none: stays as placed", Vec3(0), {0, 0, 0}, Vec3(-1e9f), Vec3(1e9f), {4, 0, 6}, {0, 20, -15}},
        {"sideways by 0.6 only", {0.6f, 0, 0}, {0, 0, 0}, Vec3(-1e9f), Vec3(1e9f), {5, 3, 30}, {3, 20, -15}},
        {"held at the bounds",
         {1, 0, 1},
         {0, 0, -15},
         {-11, 0, -23},
         {11, 100, 100},
         {-18, 0, -12},
         {-11, 20, -23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& cam = object("Camera");
        cam.transform().setPosition({0, 20, -15});
        auto* f = cam.addComponent<CameraFollow>();
        f->target = Ref<Transform>(&target.transform());
        f->follow = c.follow;
        f->offset = c.offset;
        f->min = c.min;
        f->max = c.max;
        f->smoothTime = Vec3(0);
        target.transform().setPosition(c.targetAt);
        step(); // scene start lands at once
        expectNear(cam.transform().position(), c.expected, kTolerance);
        target.transform().setPosition(c.targetAt * 0.5f); // and it keeps following, every frame
        step();
        const Vec3 half = glm::clamp(
            Vec3(0, 20, -15) + c.follow * (c.targetAt * 0.5f + c.offset - Vec3(0, 20, -15)), c.min, c.max);
        expectNear(cam.transform().position(), half, kTolerance);
        world.destroy(cam);
    }
}

TEST_F(CameraFollowTest, ASmoothTimeCatchesUpWithoutOvershoot) {
    follow->follow = {1, 0, 0};
    follow->smoothTime = {0.3f, 0, 0};
    step(); // starts on the target's x: 0
    target.transform().setPosition({10, 0, 0});
    float last = 0;
    for (int i = 0; i < 120; ++i) {
        step();
        const float x = camera.transform().position().x;
        EXPECT_GE(x, last) << "frame " << i;
        EXPECT_LE(x, 10.0f) << "frame " << i;
        last = x;
    }
    EXPECT_GT(camera.transform().position().x, 9.9f); // two seconds: there
    EXPECT_LT(camera.transform().position().x, 10.0f + kTolerance);
}

TEST_F(CameraFollowTest, UnderARigItFollowsInTheRigsSpace) {
    // The rig is turned a quarter about Y and carried away; the runner moves sideways in it.
    SceneObject& rig = object("CameraRig");
    rig.transform().setPosition({100, 0, 50});
    rig.transform().setEulerAngles({0, 90, 0});
    camera.transform().setParent(&rig.transform(), false);
    camera.transform().setLocalPosition({0, 9, -9});
    target.transform().setParent(&rig.transform(), false);
    target.transform().setLocalPosition({5, 0, 2});
    follow->follow = {0.6f, 0, 0};
    follow->smoothTime = Vec3(0);
    step();
    expectNear(camera.transform().localPosition(), {3, 9, -9}, kTolerance);
}

TEST_F(CameraFollowTest, WithoutATargetTheCameraStaysWhereItWasPut) {
    follow->target = nullptr;
    step(10);
    expectNear(camera.transform().position(), {0, 20, -15}, kTolerance);
}

} // namespace
} // namespace sf::test
