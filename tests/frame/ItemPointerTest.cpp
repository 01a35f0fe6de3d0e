// The item pointer on a 1080 x 1920 screen with a camera at the origin looking along +Z:
// sign over a target well inside, arrow pinned to the inset border otherwise, and the turn.
#include "support/SceneFixture.h"

#include "frame/ItemPointer.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Camera.h"
#include "platform/ui/Ui.h"

#include <cmath>

namespace sf::test {
namespace {

class ItemPointerTest : public SceneFixture {
protected:
    ItemPointerTest() {
        SceneObject& cam = object("Main Camera");
        cam.setTag("MainCamera");
        camera = cam.addComponent<Camera>();
        SceneObject& holder = object("ItemPointerUI");
        marker = &object("Pointer", &holder);
        marker->addComponent<RectTransform>();
        image = marker->addComponent<Image>();
        marker->setActive(false);
        pointer = holder.addComponent<ItemPointer>();
        pointer->arrow = &arrow;
        pointer->sign = &sign;
        target = &object("Target");
    }
    // Moves the target to the world point seen at pixel (x, y), `depth` in front.
    void aimAt(float x, float y, float depth = 10) {
        target->transform().setPosition(camera->screenToWorldPoint(Vec3(x, y, depth)));
    }
    Vec3 markerPosition() const { return marker->transform().position(); }
    float markerTurn() const {
        float z = marker->transform().localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    }

    Camera* camera = nullptr;
    SceneObject* marker = nullptr;
    Image* image = nullptr;
    ItemPointer* pointer = nullptr;
    SceneObject* target = nullptr;
    Sprite arrow{"arrow", ""};
    Sprite sign{"sign", ""};
};

TEST_F(ItemPointerTest, IdleUntilItGetsATarget) {
    step();
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_EQ(pointer->borderSize, 100);
    EXPECT_EQ(image->sprite, nullptr);
    pointer->SetItemTransformForTutorials(&target->transform());
    EXPECT_TRUE(marker->activeSelf());
}

TEST_F(ItemPointerTest, WellInsideShowsTheSignOverTheTarget) {
    aimAt(300, 1500);
    pointer->SetItemTransformForTutorials(&target->transform());
    step();
    EXPECT_EQ(image->sprite, &sign);
    EXPECT_NEAR(markerPosition().x, 300, 0.01);
    EXPECT_NEAR(markerPosition().y, 1500, 0.01);
    EXPECT_EQ(marker->transform().localPosition().z, 0);
}

TEST_F(ItemPointerTest, ExactlyOnTheBorderCountsAsBorder) {
    // A world point whose screen x is exactly 100 pixels (the projection is searched,
    // not assumed, so float rounding cannot blur the strict comparison). On an 800 wide
    // screen 100 pixels is the exact view coordinate -0.75; on 1080 no float lands on 100.
    world.setScreenSize(800, 1920);
    bool found = false;
    for (int i = 0; i < 2000 && !found; ++i) {
        const float depth = 10.0f + 0.013f * static_cast<float>(i);
        Vec3 w = camera->screenToWorldPoint(Vec3(100, 960, depth));
        for (int k = 0; k < 64 && !found; ++k) {
            const float p = camera->worldToScreenPoint(w).x;
            if (p == 100.0f)
                found = true;
            else
                w.x = std::nextafter(w.x, p < 100.0f ? 1e9f : -1e9f);
        }
        if (found) target->transform().setPosition(w);
    }
    ASSERT_TRUE(found);
    ASSERT_EQ(camera->worldToScreenPoint(target->transform().position()).x, 100.0f);
    pointer->SetItemTransformForTutorials(&target->transform());
    step();
    EXPECT_EQ(image->sprite, &arrow);
    EXPECT_EQ(markerPosition().x, 100.0f);
    EXPECT_NEAR(markerPosition().y, 960, 0.01);
}

TEST_F(ItemPointerTest, OutsideSitsAtTheNearestPointOfTheInsetRectangle) {
    struct Case {
        float x, y;
        float wantX, wantY;
    };
    pointer->SetItemTransformForTutorials(&target->transform());
    for (Case c : {Case{-5000, 3000, 100, 1820}, Case{50, 900, 100, 900}, Case{1030, 60, 980, 100},
                   Case{540, 1870, 540, 1820}, Case{99000, -400, 980, 100}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        aimAt(c.x, c.y);
        step();
        EXPECT_EQ(image->sprite, &arrow);
        EXPECT_NEAR(markerPosition().x, c.wantX, 0.01);
        EXPECT_NEAR(markerPosition().y, c.wantY, 0.01);
        EXPECT_EQ(marker->transform().localPosition().z, 0);
    }
}

TEST_F(ItemPointerTest, TurnsInTheScreenPlaneTowardsTheTarget) {
    camera->transform().setPosition(Vec3(2, 5, -10));
    pointer->SetItemTransformForTutorials(&target->transform());
    struct Case {
        Vec3 at;
        float degrees;
    };
    // Same x as the camera and ahead: 90; larger x on z = 0: 0; the y difference plays no part.
    for (Case c : {Case{{2, 40, 6}, 90}, Case{{7, -3, 0}, 0}, Case{{-3, 5, -5}, -135}, Case{{2, 5, 0}, 0}}) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y << ", " << c.at.z);
        target->transform().setPosition(c.at);
        EXPECT_NEAR(ItemPointer::turnDegrees(camera->transform().position(), c.at), c.degrees, 1e-3);
        step();
        EXPECT_NEAR(markerTurn(), c.degrees, 1e-2);
    }
}

// With signTurns off the sign stands upright over its target whatever the angle; the arrow at
// the border still turns towards the target.
TEST_F(ItemPointerTest, AnUprightSignTurnsOnlyAsTheArrow) {
    pointer->signTurns = false;
    pointer->SetItemTransformForTutorials(&target->transform());
    struct Case {
        float x, y;
        bool sign;
    };
    for (Case c :
         {Case{300, 1500, true}, Case{900, 200, true}, Case{-5000, 3000, false}, Case{1030, 60, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        aimAt(c.x, c.y);
        const float turn =
            ItemPointer::turnDegrees(camera->transform().position(), target->transform().position());
        ASSERT_GT(std::abs(turn), 1) << "a case that tells an upright sign from a turned one";
        step();
        EXPECT_EQ(image->sprite, c.sign ? &sign : &arrow);
        EXPECT_NEAR(markerTurn(), c.sign ? 0 : turn, 1e-2);
    }
}

TEST_F(ItemPointerTest, DestroyedTargetLeavesTheMarkerWhereItWas) {
    aimAt(400, 800);
    pointer->SetItemTransformForTutorials(&target->transform());
    step();
    const Vec3 last = markerPosition();
    world.destroy(*target);
    step(3);
    EXPECT_EQ(markerPosition(), last);
    EXPECT_TRUE(marker->activeSelf());
}

TEST_F(ItemPointerTest, MissingPointerChildIsReported) {
    SceneObject& bare = object("BareUI");
    auto* broken = bare.addComponent<ItemPointer>();
    broken->SetItemTransformForTutorials(&target->transform());
    step();
    auto logs = events("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].fields["message"], "BareUI: the item pointer needs a direct child \"Pointer\"");
}

} // namespace
} // namespace sf::test
