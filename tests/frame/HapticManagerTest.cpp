// Haptic kinds reach the output unchanged, with or without a HapticManager; the manager
// prepares and releases the engine with its enabled state and survives scene loads.
#include "support/SceneFixture.h"

#include "frame/HapticManager.h"
#include "frame/Vibrations.h"

#include <string>
#include <utility>
#include <vector>

namespace sf::test {
namespace {

// One call of play() with its arguments. The defaulted comparison lets a test compare whole lists,
// which checks the order and number of calls as well as their values.
struct Played {
    int kind;
    bool fallback, rumble;
    bool operator==(const Played&) const = default;
};

class RecordingHaptics : public HapticOutput {
public:
    // The engine calls go to a list owned by the caller and held by reference, while the played
    // kinds stay in this object.
    explicit RecordingHaptics(std::vector<std::string>& log) : log_(log) {}
    void prepare() override { log_.push_back("prepare"); }
    void release() override { log_.push_back("release"); }
    void play(int kind, bool fallback, bool rumble) override { played.push_back({kind, fallback, rumble}); }
    std::vector<Played> played;

private:
    std::vector<std::string>& log_;
};

class HapticManagerTest : public SceneFixture {
protected:
    HapticManagerTest() {
        auto h = std::make_unique<RecordingHaptics>(engine);
        // The plain pointer is taken before the move, which leaves h null. The world owns the
        // output from then on, and the fixture only looks at it.
        haptics = h.get();
        world.setHaptics(std::move(h));
    }
    std::vector<std::string> engine;
    RecordingHaptics* haptics = nullptr;
};

TEST_F(HapticManagerTest, ShortcutsPassTheirKindsWithBothOptionsOff) {
    // No HapticManager exists yet: every call still plays.
    const std::vector<std::pair<void (*)(), int>> shortcuts = {
        {&Vibrations::Failure, 3}, {&Vibrations::Heavy, 6},  {&Vibrations::Light, 4},
        {&Vibrations::Warning, 2}, {&Vibrations::Medium, 5}, {&Vibrations::Soft, 8},
        {&Vibrations::Rigid, 7},   {&Vibrations::Succes, 1}, {&Vibrations::Selection, 0},
    };
    // Grows in step with the calls, so the final comparison also proves that each shortcut plays
    // exactly once.
    std::vector<Played> expected;
    for (auto [shortcut, kind] : shortcuts) {
        shortcut();
        expected.push_back({kind, false, false});
    }
    EXPECT_EQ(haptics->played, expected);
}

// No frame runs between the calls, so merging equal kinds within a frame would leave one entry
// instead of two.
TEST_F(HapticManagerTest, TwoCallsInOneFramePlayTwice) {
    HapticManager::Haptic(HapticType::SoftImpact);
    HapticManager::Haptic(HapticType::SoftImpact);
    EXPECT_EQ(haptics->played, (std::vector<Played>{{8, false, false}, {8, false, false}}));
}

// The engine list is cumulative: adding the manager prepares, disabling releases, enabling
// prepares again, and deactivating its object releases just as disabling does. The scene id of -1
// is expected as soon as the component is added.
TEST_F(HapticManagerTest, EngineIsPreparedWhileEnabledAndTheManagerSurvivesLoads) {
    SceneObject& o = object("Haptics");
    auto* manager = o.addComponent<HapticManager>();
    EXPECT_EQ(engine, (std::vector<std::string>{"prepare"}));
    EXPECT_EQ(o.sceneId(), -1);
    manager->setEnabled(false);
    manager->setEnabled(true);
    o.setActive(false);
    EXPECT_EQ(engine, (std::vector<std::string>{"prepare", "release", "prepare", "release"}));
}

// A plain TEST, since the fixture would bring a world with it. The ASSERT makes sure no world is
// current; otherwise the call would not reach the case meant here.
TEST(HapticWithoutWorldTest, HapticWithNoWorldDoesNothing) {
    ASSERT_EQ(World::current(), nullptr);
    HapticManager::Haptic(HapticType::Success); // must not crash
}

} // namespace
} // namespace sf::test
