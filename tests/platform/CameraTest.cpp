// The perspective camera: projection to pixels and back, its rotation, rays, and which
// camera is the main one.
#include "support/ExpectNear.h"
#include "support/SceneFixture.h"

#include "platform/scene/Camera.h"

#include <cmath>

namespace sf::test {
namespace {

// Checks that a perspective camera maps world points to pixels, and pixels with a depth back to
// world points, in agreement with hand-computed geometry. The fixture places one tagged camera in
// a fresh world, and the tests compare its conversions with plain trigonometry, with the camera's
// own transform, or with each other. The z of a screen point is depth along the camera's forward
// axis, not distance, so the value one conversion yields can be fed to the other. The last test
// needs only the world's choice of main camera.
constexpr float kTolerance = 1e-3f; // floats keep about four decimals at two thousand pixels

class CameraTest : public SceneFixture {
protected:
    // 1080 x 1920 pixels, a camera at (0, 10, -20) looking along +Z.
    CameraTest() {
        SceneObject& o = object("Main Camera");
        o.setTag("MainCamera");
        o.transform().setPosition({0, 10, -20});
        camera = o.addComponent<Camera>();
    }
    Camera* camera;
    const float width = 1080, height = 1920;
};

// The camera stands at z = -20, so depth 20 lands on the plane z = 0, at the camera's own height
// of 10.
TEST_F(CameraTest, TheScreenCentreAtDepth20IsTheOriginOfTheLevel) {
    expectNear(camera->screenToWorldPoint({width / 2, height / 2, 20}), {0, 10, 0}, kTolerance);
    expectNear(camera->worldToScreenPoint({0, 10, 0}), {width / 2, height / 2, 20}, kTolerance);
}

TEST_F(CameraTest, TheVerticalFieldOfViewSpansTheScreenHeightAndTheAspectTheWidth) {
    // 20 * tan(30°) is about 11.547, and times 1080 / 1920 it gives a half width of about 6.495.
    const float halfHeight = 20 * std::tan(glm::radians(30.0f)); // 60 degrees, vertical
    const float halfWidth = halfHeight * width / height;
    expectNear(camera->worldToScreenPoint({0, 10 + halfHeight, 0}), {width / 2, height, 20}, kTolerance);
    expectNear(camera->worldToScreenPoint({-halfWidth, 10 - halfHeight, 0}), {0, 0, 20}, kTolerance);
    expectNear(camera->screenToWorldPoint({width, height, 20}), {halfWidth, 10 + halfHeight, 0}, kTolerance);
    // A narrower view magnifies: the same point moves away from the centre.
    camera->fieldOfView = 30;
    // At 30 degrees the half height is about 5.36, so the old top edge now lands near y = 3028,
    // above 1920.
    EXPECT_GT(camera->worldToScreenPoint({0, 10 + halfHeight, 0}).y, height);
}

TEST_F(CameraTest, RightAndUpInTheWorldAreRightAndUpOnTheScreen) {
    const Vec3 right = camera->worldToScreenPoint({3, 10, 0});
    const Vec3 above = camera->worldToScreenPoint({0, 13, 0});
    EXPECT_GT(right.x, width / 2);
    EXPECT_NEAR(right.y, height / 2, 1e-3);
    EXPECT_GT(above.y, height / 2);
    EXPECT_NEAR(above.x, width / 2, 1e-3);
    EXPECT_LT(camera->worldToScreenPoint({0, 10, -30}).z, 0); // behind the camera
}

TEST_F(CameraTest, WorldToScreenAndBackIsTheSamePointForAnyPose) {
    struct Pose {
        Vec3 position, euler;
    };
    for (const Pose& pose : {Pose{{0, 10, -20}, {0, 0, 0}}, Pose{{0, 10, -20}, {30, 0, 0}},
                             Pose{{5, -2, 7}, {20, 135, 10}}, Pose{{0, 0, 0}, {-80, 270, 45}}}) {
        camera->transform().setPosition(pose.position);
        camera->transform().setEulerAngles(pose.euler);
        // The points are in camera space with positive z, so screen.z must equal their z whatever
        // the pose.
        for (const Vec3& inView : {Vec3(1, 2, 3), Vec3(-4, 10, 25), Vec3(0.5f, -3, 8)}) {
            const Vec3 p = camera->transform().transformPoint(inView);
            const Vec3 screen = camera->worldToScreenPoint(p);
            EXPECT_NEAR(screen.z, inView.z, 1e-3);
            expectNear(camera->screenToWorldPoint(screen), p, 2e-3f);
        }
    }
}

TEST_F(CameraTest, TheCameraLooksAlongItsOwnForward) {
    camera->transform().setEulerAngles({0, 90, 0}); // looks along +X; its right is -Z
    expectNear(camera->worldToScreenPoint({10, 10, -20}), {width / 2, height / 2, 10}, kTolerance);
    EXPECT_GT(camera->worldToScreenPoint({10, 10, -25}).x, width / 2);
}

TEST_F(CameraTest, ARayStartsOnTheNearPlaneAndPassesThroughThePixel) {
    const Ray centre = camera->screenPointToRay({width / 2, height / 2});
    expectNear(centre.origin, {0, 10, -20 + camera->nearClip}, kTolerance);
    expectNear(centre.direction, {0, 0, 1}, kTolerance);

    const Vec2 corner(100, 1700);
    const Ray ray = camera->screenPointToRay(corner);
    // The same pixel at depth 50 gives a second point on the ray, and the line from the origin to
    // it must match the direction.
    const Vec3 far = camera->screenToWorldPoint({corner, 50});
    EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5);
    expectNear(glm::normalize(far - ray.origin), ray.direction, 1e-4f);
    const Vec3 back = camera->worldToScreenPoint(ray.origin + ray.direction * 30.0f);
    EXPECT_NEAR(back.x, corner.x, 0.02);
    EXPECT_NEAR(back.y, corner.y, 0.02);
}

TEST_F(CameraTest, TheMainCameraIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(world.mainCamera(), camera);
    camera->setEnabled(false);
    // This one is enabled and made before the tagged one, so a choice that ignored tags would
    // return it.
    SceneObject& untagged = object("Untagged Camera");
    untagged.addComponent<Camera>();
    SceneObject& second = object("Second");
    second.setTag("MainCamera");
    Camera* other = second.addComponent<Camera>();
    EXPECT_EQ(world.mainCamera(), other);
    // The camera component stays enabled here; its inactive object alone rules it out.
    second.setActive(false);
    EXPECT_EQ(world.mainCamera(), nullptr);
}

} // namespace
} // namespace sf::test
