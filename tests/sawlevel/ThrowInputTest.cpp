// The throw input through the real pointer path: the user interface's hit test decides
// what a press reaches, the camera maps it onto the plane Z = 0, and the controller throws.
// Also the diagnostic probe's two log messages.
#include "sawlevel/SawLevelFixture.h"

#include "platform/scene/Camera.h"
#include "sawlevel/RayCast.h"
#include "sawlevel/TouchControl.h"

#include <cmath>

namespace sf::test {
namespace {

const Vec3 kCameraAt(0, 10, -20);
const Vec2 kUpgradeButtonAt(900, 200); // a button that stays on screen while the level runs
const Vec2 kOpenField(540, 1500);      // over no user interface, above the saw

class ThrowInputTest : public SawLevelFixture {
protected:
    // A level with a main camera, a throw input, and an overlay whose start button covers
    // the screen and which keeps an upgrade button in the lower right while the level runs.
    void throwLevel(bool withCamera = true) {
        build({});
        if (withCamera) {
            SceneObject& cameraObject = make("Main Camera");
            cameraObject.setTag("MainCamera");
            cameraObject.transform().setPosition(kCameraAt);
            camera = cameraObject.addComponent<Camera>();
        }

        overlay.root->addComponent<Canvas>();
        SceneObject& start = overlay.start->object();
        start.addComponent<RectTransform>()->stretch = true;
        start.addComponent<Image>();
        upgradeButton = &make("UpgradeButton", overlay.root);
        upgradeButton->transform().setPosition({kUpgradeButtonAt, 0});
        upgradeButton->addComponent<RectTransform>()->size = {200, 200};
        upgradeButton->addComponent<Image>();
        upgradeButton->addComponent<Button>();

        make("Input").addComponent<TouchControl>();
        begin();
    }

    void pointer(bool held, Vec2 at) {
        world.input().feed(held, at);
        step();
    }
    void tap(Vec2 at) {
        pointer(true, at);
        pointer(false, at);
    }
    // Tap to start as a player does it: on the full-screen start button.
    void tapToStart() {
        tap(kOpenField);
        ASSERT_TRUE(gm->gameRunning());
    }
    int throws() const { return static_cast<int>(events("throw").size()); }
    // Where the ray through the pixel meets the plane Z = 0.
    Vec3 onPlayPlane(Vec2 pixels) const {
        const Ray ray = camera->screenPointToRay(pixels);
        return ray.origin + ray.direction * (-ray.origin.z / ray.direction.z);
    }

    Camera* camera = nullptr;
    SceneObject* upgradeButton = nullptr;
};

TEST_F(ThrowInputTest, TheTapToStartAndPressesOnButtonsNeverThrow) {
    throwLevel();
    // The press that starts the level lands on the start button.
    tapToStart();
    EXPECT_EQ(throws(), 0);
    EXPECT_FALSE(gm->sawFlying());

    tap(kUpgradeButtonAt);
    EXPECT_EQ(throws(), 0);
    EXPECT_FALSE(gm->sawFlying());

    // The same point throws once nothing of the interface is there.
    upgradeButton->setActive(false);
    tap(kUpgradeButtonAt);
    EXPECT_EQ(throws(), 1);
    EXPECT_TRUE(gm->sawFlying());
}

TEST_F(ThrowInputTest, PressesTheControllerMustIgnoreChangeNothing) {
    throwLevel();
    const Ref<SceneObject> waiting = gm->currentSawObject();

    // Before the tap to start: the start button covers the screen, so reach the open field
    // as a pointer would if the scene had none.
    overlay.start->object().setActive(false);
    tap(kOpenField);
    step(10);
    EXPECT_EQ(throws(), 0);
    EXPECT_FALSE(gm->sawFlying());
    expectNear(waiting->transform().position(), Vec3(0, 7, 0));

    click(overlay.start);
    tap(kOpenField);
    ASSERT_EQ(throws(), 1);
    tap({100, 1700}); // while the saw flies
    tap({980, 1700});
    EXPECT_EQ(throws(), 1);
    EXPECT_EQ(gm->currentSawObject(), waiting);
}

TEST_F(ThrowInputTest, HoldingThePointerDownThrowsAtMostOnce) {
    throwLevel();
    tapToStart();
    pointer(true, kOpenField);
    ASSERT_EQ(throws(), 1);

    // The thrown saw leaves and the next one waits while the pointer is still held.
    gm->currentSawObject()->transform().setPosition(Vec3(0, -6, 0));
    for (int i = 0; i < 30; ++i)
        pointer(true, kOpenField + Vec2(i, 0));
    ASSERT_FALSE(gm->sawFlying());
    EXPECT_EQ(throws(), 1);

    pointer(false, kOpenField);
    pointer(true, kOpenField);
    EXPECT_EQ(throws(), 2);
}

TEST_F(ThrowInputTest, ThePressMapsOntoThePlaneOfTheSaw) {
    // Off-centre pixels pin the depth: only the point on Z = 0 has these x and y on the ray.
    const Vec2 pixels[] = {{540, 960}, {540, 1900}, {20, 1700}, {1060, 1200}, {300, 1000}, {800, 1400}};
    for (Vec2 p : pixels) {
        SCOPED_TRACE(::testing::Message() << "pixel " << p.x << ", " << p.y);
        reset();
        throwLevel();
        tapToStart();
        tap(p);
        ASSERT_EQ(throws(), 1);
        const Vec3 expected = onPlayPlane(p);
        const Json thrown = events("throw")[0].fields;
        EXPECT_NEAR(thrown["x"].get<double>(), expected.x, 2e-3);
        EXPECT_NEAR(thrown["y"].get<double>(), expected.y, 2e-3);
    }
    // The centre of the screen is straight ahead of the camera.
    expectNear(onPlayPlane({540, 960}), Vec3(0, 10, 0), 1e-3f);
}

TEST_F(ThrowInputTest, WithoutAMainCameraPressesThrowNothingAndTheSceneIsReported) {
    throwLevel(false);
    tapToStart();
    tap(kOpenField);
    tap(kOpenField);
    EXPECT_EQ(throws(), 0);
    EXPECT_EQ(warningsContaining("main camera"), 1);
}

// --- the probe ------------------------------------------------------------------------------

class ProbeTest : public SceneFixture {
protected:
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const TraceEvent& e : events("log")) {
            EXPECT_EQ(e.fields.value("level", ""), "info");
            out.push_back(e.fields.value("message", ""));
        }
        return out;
    }
};

struct ProbeCase {
    const char* name;
    Vec3 box;         // a 0.2-unit box, static
    float probeTurnZ; // degrees about Z: 90 points the probe's up along -X
    int layer;
    bool hit;
};

TEST_F(ProbeTest, ReportsEveryStepWhetherTheShortRayUpHits) {
    const ProbeCase cases[] = {
        {"AboveWithinOneUnit", {0, 0.8f, 0}, 0, 0, true},
        {"AboveBeyondOneUnit", {0, 1.3f, 0}, 0, 0, false},
        {"Below", {0, -0.8f, 0}, 0, 0, false},
        {"UpIsTheProbesOwn", {-0.8f, 0, 0}, 90, 0, true},
        {"TurnedAway", {0, 0.8f, 0}, 90, 0, false},
        {"NotOnDefault", {0, 0.8f, 0}, 0, 4, false},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& target = object("Target");
        target.setLayer(c.layer);
        target.transform().setPosition(c.box);
        target.addComponent<BoxCollider>()->setSize(Vec3(0.2f));
        SceneObject& probe = object("Probe");
        probe.transform().setEulerAngles({0, 0, c.probeTurnZ});
        probe.addComponent<RayCast>();
        world.trace().clearRecorded();

        step(5, 0.02); // five physics steps
        const std::vector<std::string> expected(5, c.hit ? "Hedefi Vurduk" : "Hedefi Iskaladık");
        EXPECT_EQ(messages(), expected);
        world.destroy(target);
        world.destroy(probe);
        step();
    }
}

TEST_F(ProbeTest, LogsOnlyTheChangesWhenAskedTo) {
    SceneObject& target = object("Target");
    target.transform().setPosition({0, 0.8f, 0});
    target.addComponent<BoxCollider>()->setSize(Vec3(0.2f));
    SceneObject& probe = object("Probe");
    probe.addComponent<RayCast>()->logChangesOnly = true;
    world.trace().clearRecorded();
    step(3, 0.02);
    target.transform().setPosition({0, 3, 0}); // out of reach: one more line, then quiet
    step(3, 0.02);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Hedefi Vurduk", "Hedefi Iskaladık"}));
}

} // namespace
} // namespace sf::test
