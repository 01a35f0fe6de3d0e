// The screen flow on an overlay built in code: label, start, success, fail, continue, retry
// and the video-capture switch.
#include "support/SceneFixture.h"

#include "OverlayFixture.h"
#include "frame/Key.h"
#include "frame/LevelController.h"
#include "frame/UIManager.h"
#include "platform/ui/Ui.h"

#include <string>
#include <vector>

namespace sf::test {
namespace {

// The tests click the overlay's buttons or call its manager directly, then check the panels, the
// haptic records and this log of status events. An EventRecorder subscribed to the static
// UIManager events fills the log, which the fixture clears before each test. The overlay must
// exist before the frame that runs its scene start, because that is when the manager looks up its
// children; tests that alter the overlay first build it themselves and step afterwards.
std::vector<std::string> raised;

// Records every status event it hears.
class EventRecorder : public Component {
public:
    void onCreate() override {
        UIManager::OnStart.subscribe(GameStatus(this, &EventRecorder::Start));
        UIManager::OnSuccess.subscribe(GameStatus(this, &EventRecorder::Success));
        UIManager::OnFail.subscribe(GameStatus(this, &EventRecorder::Fail));
        UIManager::OnRetry.subscribe(GameStatus(this, &EventRecorder::Retry));
        UIManager::OnLoadNextLevel.subscribe(GameStatus(this, &EventRecorder::Next));
    }
    void Start() { raised.push_back("OnStart"); }
    void Success() { raised.push_back("OnSuccess"); }
    void Fail() { raised.push_back("OnFail"); }
    void Retry() { raised.push_back("OnRetry"); }
    void Next() { raised.push_back("OnLoadNextLevel"); }
};

class Controller : public Component, public LevelController {
public:
    // Keeps the last value it was told, so a test can see whether the start click reached the
    // controller.
    void setGameRunning(bool running) override { IsGameRunning = running; }
    int firstMoney() const override { return 0; }
    bool IsGameRunning = false;
};

class UIManagerTest : public SceneFixture {
protected:
    UIManagerTest() {
        raised.clear();
        // The recorder is created before any overlay, so it is already subscribed when the first
        // event can be raised.
        object("recorder").addComponent<EventRecorder>();
    }
    // Builds the overlay and runs its scene start.
    Overlay start() {
        Overlay o = buildOverlay(world);
        step();
        return o;
    }
    // Counts the records of one kind. In these tests a success produces kind 1 and a failure kind
    // 3.
    std::size_t haptics(int kind) {
        std::size_t n = 0;
        for (auto& e : events("haptic"))
            if (e.fields["kind"] == kind) ++n;
        return n;
    }
};

TEST_F(UIManagerTest, LabelShowsTheStoredLevelAndOneWhenNoneIsStored) {
    struct Case {
        bool stored;
        int level;
        const char* label;
    };
    // The unstored case has to come first, since nothing removes the key once a later case has set
    // it. The last case shows that a stored 0 is kept as 0; the fallback to 1 is only for a
    // missing key.
    for (Case c : {Case{false, 0, "LVL 1"}, Case{true, 12, "LVL 12"}, Case{true, 0, "LVL 0"}}) {
        SCOPED_TRACE(c.label);
        if (c.stored) world.store().setInt(Key::Level, c.level);
        Overlay o = start();
        EXPECT_EQ(o.label->text, c.label);
        // Removes this turn's overlay so that the next turn's manager and label are the only ones
        // in the world.
        world.destroy(*o.root);
    }
}

TEST_F(UIManagerTest, SceneStartFindsTheOverlayAndShowsAHiddenStartButton) {
    Overlay o = buildOverlay(world);
    // Hidden before the step, so scene start has to find an inactive button and show it.
    o.start->object().setActive(false);
    step();
    EXPECT_TRUE(o.start->object().activeSelf());
    EXPECT_EQ(UIBaseManager::Instance(), o.manager);
    EXPECT_TRUE(events("log").empty());
    // The panels' buttons were found while their panels were hidden: each answers its click.
    click(o.next);
    click(o.retry);
    EXPECT_EQ(raised, (std::vector<std::string>{"OnLoadNextLevel", "OnRetry"}));
}

TEST_F(UIManagerTest, TapToStartWorksOnceAndTellsTheLevelController) {
    auto* controller = object("GManager").addComponent<Controller>();
    Overlay o = start();
    click(o.start);
    EXPECT_FALSE(o.start->object().activeSelf());
    EXPECT_TRUE(o.tapTap->activeSelf());
    EXPECT_TRUE(controller->IsGameRunning);
    EXPECT_EQ(raised, (std::vector<std::string>{"OnStart"}));
    // The first click hid the button. It is shown again so that the second click lands on an
    // active button, and the unchanged count proves that the start listener is gone.
    o.start->object().setActive(true);
    click(o.start);
    EXPECT_EQ(raised.size(), 1u);
}

// The controller is optional: with none in the world, the panel switch and OnStart still happen.
TEST_F(UIManagerTest, TapToStartWithoutALevelControllerStillStarts) {
    Overlay o = start();
    click(o.start);
    EXPECT_FALSE(o.start->object().activeSelf());
    EXPECT_TRUE(o.tapTap->activeSelf());
    EXPECT_EQ(raised, (std::vector<std::string>{"OnStart"}));
}

TEST_F(UIManagerTest, ListenersBoundInTheSceneSurviveTheClick) {
    Overlay o = start();
    SceneCall bound;
    bound.target = o.manager;
    // The scene's listener is bound by method name. FailGame is chosen because it raises an event
    // of its own, which makes each firing visible in the log.
    bound.method = "FailGame";
    o.next->onClick().sceneListeners().push_back(bound);
    o.manager->SuccesGame();
    // The first click adds OnFail and then OnLoadNextLevel, so the scene's listener runs before
    // the code's. The second click adds only OnFail.
    click(o.next);
    click(o.next);
    // The code's listener went with the first click; the scene's fired both times.
    EXPECT_EQ(raised, (std::vector<std::string>{"OnSuccess", "OnFail", "OnLoadNextLevel", "OnFail"}));
}

TEST_F(UIManagerTest, ContinueAndRetryRaiseOnceEach) {
    Overlay o = start();
    o.manager->SuccesGame();
    click(o.next);
    click(o.next); // during the wait before the next scene loads
    o.manager->FailGame();
    click(o.retry);
    click(o.retry);
    EXPECT_EQ(raised, (std::vector<std::string>{"OnSuccess", "OnLoadNextLevel", "OnFail", "OnRetry"}));
}

TEST_F(UIManagerTest, SuccessTwicePlaysOneHapticButRaisesTwice) {
    Overlay o = start();
    o.manager->SuccesGame();
    o.manager->SuccesGame();
    EXPECT_TRUE(o.success->activeSelf());
    // Only the haptic is limited to once; the event is raised for each call, so its listeners must
    // cope with repeats.
    EXPECT_EQ(haptics(1), 1u);
    EXPECT_EQ(raised, (std::vector<std::string>{"OnSuccess", "OnSuccess"}));
}

TEST_F(UIManagerTest, FailAfterSuccessShowsBothPanels) {
    Overlay o = start();
    o.manager->SuccesGame();
    o.manager->FailGame();
    o.manager->FailGame();
    EXPECT_TRUE(o.success->activeSelf());
    EXPECT_TRUE(o.fail->activeSelf());
    EXPECT_EQ(haptics(1), 1u);
    // The success haptic does not use up the failure one: each kind plays once, even though
    // FailGame ran twice.
    EXPECT_EQ(haptics(3), 1u);
    EXPECT_EQ(raised, (std::vector<std::string>{"OnSuccess", "OnFail", "OnFail"}));
}

TEST_F(UIManagerTest, CpiVideoHidesOnlyDirectChildrenWithACanvasGroup) {
    Overlay o = buildOverlay(world);
    auto* barGroup = o.root->transform().find("LevelBar")->object().addComponent<CanvasGroup>();
    auto* labelGroup = o.label->object().addComponent<CanvasGroup>(); // a grandchild
    auto* startGroup = o.start->object().addComponent<CanvasGroup>();
    // The flag must be set before the step, because scene start reads it and fades the groups.
    o.manager->isCpiVideo = true;
    step();
    EXPECT_EQ(barGroup->alpha, 0);
    EXPECT_EQ(startGroup->alpha, 0);
    // The label sits below LevelBar rather than directly below the root, so its own group keeps
    // alpha 1 while its parent's group goes to 0.
    EXPECT_EQ(labelGroup->alpha, 1);
    EXPECT_TRUE(o.start->object().activeSelf()); // hidden, yet it still takes the click
    click(o.start);
    EXPECT_EQ(raised, (std::vector<std::string>{"OnStart"}));
}

TEST_F(UIManagerTest, CpiVideoOffTouchesNothing) {
    Overlay o = buildOverlay(world);
    auto* startGroup = o.start->object().addComponent<CanvasGroup>();
    step();
    // Called directly with the flag left at its default, to show that the method checks the flag
    // itself.
    o.manager->CPIVideo();
    EXPECT_EQ(startGroup->alpha, 1);
}

TEST_F(UIManagerTest, MissingOverlayChildIsReportedAndTheRestStillWorks) {
    Overlay o = buildOverlay(world);
    // Destroyed before scene start, so the lookup of this child fails there and logs one message
    // while the other children are still found.
    world.destroy(*o.fail);
    step();
    auto logs = events("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].fields["message"],
              "Canvas: the screen overlay needs a direct child \"FullscreenFail\"");
    o.manager->FailGame(); // no panel to show, but the level still reports its end
    EXPECT_EQ(haptics(3), 1u);
    click(o.start);
    EXPECT_EQ(raised, (std::vector<std::string>{"OnFail", "OnStart"}));
}

} // namespace
} // namespace sf::test
