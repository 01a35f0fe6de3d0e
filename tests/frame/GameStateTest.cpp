// The game-state tracker and the analytics hooks, driven by the status events and the pointer.
#include "support/SceneFixture.h"

#include "frame/CurrentGameState.h"
#include "frame/Key.h"
#include "frame/LogManager.h"
#include "frame/UIManager.h"

#include <string>
#include <vector>

namespace sf::test {
namespace {

class GameStateTest : public SceneFixture {
protected:
    // One full press and release at a fixed point. A frame runs after each half, so code that
    // looks at the pointer once per frame meets both the held and the released state.
    void release() {
        world.input().feed(true, Vec2(10, 10));
        step();
        world.input().feed(false, Vec2(10, 10));
        step();
    }
    // Flattens the recorded analytics events, in order, to one string each, so a test can compare
    // the whole sequence at once. An event with a level gives "level_started 7"; one without gives
    // just its name.
    std::vector<std::string> analytics() {
        std::vector<std::string> out;
        for (auto& e : events("analytics")) {
            std::string s = e.fields["name"];
            if (e.fields.contains("level")) s += " " + e.fields["level"].dump();
            out.push_back(s);
        }
        return out;
    }
};

// The pointer is fed by hand at first, not through release(), because the state between the press
// and the release is checked too. After OnSuccess and OnFail no frame is run: the state must
// change within raise() itself.
TEST_F(GameStateTest, FirstPointerReleasePlaysAndTheEndOfTheLevelSticks) {
    auto* tracker = object("state").addComponent<CurrentGameState>();
    step();
    world.input().feed(true, Vec2(10, 10));
    step();
    EXPECT_EQ(tracker->state, GameState::Stop); // a press is not enough
    world.input().feed(false, Vec2(10, 10));
    step();
    EXPECT_EQ(tracker->state, GameState::Play);
    UIManager::OnSuccess.raise();
    EXPECT_EQ(tracker->state, GameState::Succes);
    release();
    EXPECT_EQ(tracker->state, GameState::Succes);
    UIManager::OnFail.raise();
    EXPECT_EQ(tracker->state, GameState::Fail);
    release();
    EXPECT_EQ(tracker->state, GameState::Fail);
    tracker->StartGame(); // from any state
    EXPECT_EQ(tracker->state, GameState::Play);
}

// The first tracker is left at Fail before it goes, so a state carried over to the second one
// would show up as something other than Stop.
TEST_F(GameStateTest, ANewSceneBringsANewTrackerAtStop) {
    SceneObject& first = object("state");
    first.addComponent<CurrentGameState>();
    UIManager::OnFail.raise();
    world.destroy(first);
    auto* second = object("state").addComponent<CurrentGameState>();
    EXPECT_EQ(second->state, GameState::Stop);
    UIManager::OnSuccess.raise();
    EXPECT_EQ(second->state, GameState::Succes);
}

TEST_F(GameStateTest, AnalyticsFollowTheStatusEvents) {
    object("analytics").addComponent<LogManager>();
    UIManager::OnStart.raise(); // no level stored: 0, although the label shows 1
    world.store().setInt(Key::Level, 7);
    UIManager::OnStart.raise();
    // Raised twice to show that repeated events are not merged: each gives its own
    // "level_completed".
    UIManager::OnSuccess.raise();
    UIManager::OnSuccess.raise();
    UIManager::OnFail.raise();
    UIManager::OnRetry.raise(); // not an analytics event
    EXPECT_EQ(analytics(), (std::vector<std::string>{"level_started 0", "level_started 7", "level_completed",
                                                     "level_completed", "level_failed"}));
    EXPECT_NE(LogManager::Instance(), nullptr);
}

// The status events are static members of UIManager and outlive the destroyed object, so its hooks
// must no longer answer when they are raised.
TEST_F(GameStateTest, DestroyedAnalyticsHooksSendNothing) {
    SceneObject& o = object("analytics");
    o.addComponent<LogManager>();
    world.destroy(o);
    UIManager::OnStart.raise();
    UIManager::OnSuccess.raise();
    EXPECT_TRUE(analytics().empty());
}

} // namespace
} // namespace sf::test
