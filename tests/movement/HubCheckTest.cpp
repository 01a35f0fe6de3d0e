// `sawfield check` on idle hubs: what a hub scene must hold, and zone names.
#include "movement/HubCheck.h"

#include "economy/BuyNewArea.h"
#include "economy/UpgradeArea.h"
#include "frame/Tags.h"
#include "movement/IdleCharacter.h"
#include "movement/JoystickControl.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Ui.h"
#include "support/SceneFixture.h"

namespace sf::test {
namespace {

// Each test builds a small scene, runs checkHubScene over it and looks at the error lines that
// come back. The helpers build a complete zone and a complete player with its joystick, so a test
// makes a faulty scene by leaving out or changing one piece. The objects are only built, and no
// frame is run: the check reads the structure of the scene.
class HubCheckTest : public SceneFixture {
protected:
    SceneObject& build(const std::string& name, SceneObject* parent = nullptr) {
        return world.createBuildObject(name, parent ? &parent->transform() : nullptr);
    }
    SceneObject& zone(const std::string& name, bool withLabel = true) {
        SceneObject& o = build(name);
        o.setTag(Tags::NewArea);
        o.addComponent<BoxCollider>()->setTrigger(true);
        o.addComponent<BuyNewArea>();
        SceneObject& c = build("Canvas", &o);
        build("Image", &c).addComponent<Image>();
        if (withLabel) build("TextMP", &c).addComponent<Text>();
        build("NotEnough", &c);
        build("ImageBg", &c).addComponent<Image>();
        build("NewArea", &o);
        return o;
    }
    void player() {
        SceneObject& p = build("Player");
        p.setTag("Player");
        p.addComponent<CharacterController>();
        p.addComponent<JoystickControl>();
        p.addComponent<IdleCharacter>();
        build("MoneyStackPoint", &p);
        SceneObject& stick = build("Stick");
        stick.setTag("FloatingJoystick");
        stick.addComponent<FloatingJoystick>();
    }
    // Starts from an empty list each time, so a test can check, add objects and check again.
    std::vector<std::string> check() {
        std::vector<std::string> errors;
        checkHubScene("hub.json", world, errors);
        return errors;
    }
};

TEST_F(HubCheckTest, AWholeHubPassesAndASawLevelIsNotAsked) {
    build("Field");
    // A scene without zones or a player gives no errors: the missing player is not reported here,
    // though it is once a zone exists.
    EXPECT_TRUE(check().empty());
    player();
    zone("Garden");
    zone("Pond");
    EXPECT_TRUE(check().empty()) << ::testing::PrintToString(check());
}

TEST_F(HubCheckTest, EachMissingPieceIsOneLineNamingTheFileTheObjectAndWhatWasExpected) {
    // Two faults share one scene: the first zone lacks its label, and both have the same name. The
    // clash is reported as one line for the pair, not one for each zone.
    zone("Garden", false);
    zone("Garden");
    const auto errors = check();
    const std::vector<std::string> expected = {
        "hub.json: Garden: expected a child \"Canvas/TextMP\"",
        "hub.json: Garden, Garden: 2 zones are named \"Garden\"; zone names must be unique (they are part of "
        "the store keys)",
        "hub.json: Player: expected an object named \"Player\" with IdleCharacter and JoystickControl",
        "hub.json: FloatingJoystick: expected an object tagged \"FloatingJoystick\" with a FloatingJoystick"};
    // Compares the whole list, so the order counts too: zone faults, then the name clash, then the
    // player and the joystick.
    EXPECT_EQ(errors, expected);
}

TEST_F(HubCheckTest, APlayerWithoutItsPartsAndAMistaggedZoneAreNamed) {
    build("Player");
    SceneObject& z = zone("Speed");
    // Overrides the tag that zone() set while the BuyNewArea component stays, so the object is
    // still checked as a zone.
    z.setTag(Tags::UpgradeSpeed);
    const auto errors = check();
    // Searches for single lines instead of comparing the list, because this scene also lacks other
    // pieces, such as the joystick, whose lines are not the subject here.
    auto has = [&](const std::string& line) {
        return std::find(errors.begin(), errors.end(), line) != errors.end();
    };
    EXPECT_TRUE(
        has("hub.json: Speed: expected the tag \"NewArea\" (the character pays only at zones so tagged)"));
    EXPECT_TRUE(has("hub.json: Player: expected an IdleCharacter on it"));
    EXPECT_TRUE(has("hub.json: Player: expected a child \"MoneyStackPoint\" (carried balls stack above it)"));
}

} // namespace
} // namespace sf::test
