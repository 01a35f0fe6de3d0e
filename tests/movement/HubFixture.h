// A small idle hub built in code on the real physics: the overlay with the wallet and the
// floating joystick (tagged "FloatingJoystick"), the object "Player" at the origin with its
// character controller, animator, JoystickControl (placed disabled, as hubs do),
// IdleCharacter and "MoneyStackPoint", and a ball shelf of eight balls. Tests add zones,
// pickups and areas as trigger boxes, then start the level.
#pragma once

#include "economy/BuyNewArea.h"
#include "economy/MoneyManager.h"
#include "frame/Tags.h"
#include "frame/UIManager.h"
#include "movement/BallDistributorManager.h"
#include "movement/BallMovement.h"
#include "movement/IdleCharacter.h"
#include "movement/JoystickControl.h"
#include "platform/physics/CharacterController.h"
#include "platform/scene/Camera.h"
#include "platform/ui/Ui.h"
#include "platform/visual/Animator.h"
#include "platform/visual/Renderers.h"
#include "support/SceneFixture.h"

#include <string>
#include <vector>

namespace sf::test {

// Builds a hub in two stages so that tests can add to it before anything runs. The fixture's
// constructor makes the camera, canvas and joystick, then the player and the shelf as built
// objects that wait in a list; area() and zone() add to the same list through root(). start() then
// adds the wallet, awakens the list in order, runs scene start and raises UIManager::OnStart. The
// coin template here gives the wallet its coins. Tests should call start() once, after placing
// everything.
class CoinTemplate : public Template {
public:
    CoinTemplate() { name_ = "Coin"; }
    SceneObject& build(World& world) const override {
        SceneObject& coin = world.createBuildObject("Coin");
        coin.addComponent<Image>();
        return coin;
    }
};

class HubFixture : public SceneFixture {
protected:
    static constexpr float kSpeed = 6;
    static constexpr int kShelfBalls = 8;

    HubFixture() {
        SceneObject& cam = object("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 30, -20});
        cam.transform().setEulerAngles({50, 0, 0});
        cam.addComponent<Camera>();
        SceneObject& canvas = object("Canvas");
        canvas.addComponent<Canvas>();
        SceneObject& icon = object("MoneyIcon", &canvas);
        icon.transform().setPosition({900, 1800, 0});
        SceneObject& stickObject = object("Joystick", &canvas);
        stickObject.setTag("FloatingJoystick");
        stick = stickObject.addComponent<FloatingJoystick>();

        // Made with root(), not object(), so the player stays dormant until start() and a test can
        // still change its components.
        player = &root("Player");
        player->setTag("Player");
        player->transform().setPosition({0, JoystickControl::kHeight, 0});
        controller = player->addComponent<CharacterController>();
        animator = player->addComponent<Animator>();
        control = player->addComponent<JoystickControl>();
        control->movSpeed = kSpeed;
        control->rotSpeed = 720;
        control->setEnabled(false);
        character = player->addComponent<IdleCharacter>();
        SceneObject& point = world.createBuildObject("MoneyStackPoint", &player->transform());
        point.transform().setLocalPosition({0, 1.5f, -0.6f});
        // Children of this point shrink to a tenth: a local offset of 1 is only 0.1 in the world.
        point.transform().setLocalScale(Vec3(0.1f));
        stackPoint = &point;
        SceneObject& full = world.createBuildObject("Full", &player->transform());
        full.setActive(false);
        character->fullText = &full;

        SceneObject& shelfObject = root("Shelf");
        shelf = shelfObject.addComponent<BallDistributorManager>();
        for (int i = 0; i < kShelfBalls; ++i) {
            SceneObject& ball = world.createBuildObject("Ball" + std::to_string(i), &shelfObject.transform());
            // The balls stand one unit apart from x = -20 to x = -13 at z = 10, well away from the
            // player at the origin.
            ball.transform().setPosition({-20 + static_cast<float>(i), 4, 10});
            ball.addComponent<MeshRenderer>()->mesh = "sphere";
            // Filled in index order, so rafBalls[i] is the object named "Ball" plus i.
            shelf->rafBalls.emplace_back(&ball);
        }
    }

    // A trigger box of this tag around a point, at the character's height.
    SceneObject& area(const std::string& name, const char* tag, Vec3 at, Vec3 size = {4, 6, 4}) {
        // Goes through root(), so the area must be added before start() or it is never awakened.
        // The default size reaches 2 units from the centre in x and z, and 3 in y.
        SceneObject& o = root(name);
        o.setTag(tag);
        o.transform().setPosition(at);
        auto* box = o.addComponent<BoxCollider>();
        box->setTrigger(true);
        box->setSize(size);
        return o;
    }
    // A one-payment zone with its canvas, as hubs lay them out.
    BuyNewArea& zone(const std::string& name, Vec3 at, float price) {
        SceneObject& o = area(name, Tags::NewArea, at);
        auto* z = o.addComponent<BuyNewArea>();
        z->needMoneyCount = price;
        // These children are found by name, so the names and nesting must match what the zone code
        // looks up. NotEnough and NewArea begin hidden and the fill begins at 0, the state of a
        // zone nobody has paid for.
        SceneObject& c = world.createBuildObject("Canvas", &o.transform());
        world.createBuildObject("Image", &c.transform()).addComponent<Image>()->fillAmount = 0;
        world.createBuildObject("TextMP", &c.transform()).addComponent<Text>();
        world.createBuildObject("NotEnough", &c.transform()).setActive(false);
        // Sets an alpha of about 0.39, a faint background to begin with.
        world.createBuildObject("ImageBg", &c.transform()).addComponent<Image>()->color = {1, 1, 1,
                                                                                           100.0f / 255};
        world.createBuildObject("NewArea", &o.transform()).setActive(false);
        return *z;
    }

    // Brings the built objects to life (creation, then scene start) and starts the level.
    void start(float money = 0) {
        // Stored before the wallet object exists, so whatever reads the balance while waking or
        // starting already finds this amount.
        world.store().setFloat("Money", money);
        SceneObject& walletObject = world.createBuildObject("Wallet", &world.find("Canvas")->transform());
        wallet = walletObject.addComponent<MoneyManager>();
        wallet->moneyTargetInUI = &world.find("Canvas/MoneyIcon")->transform();
        wallet->moneyObject = &coin_;
        wallet->moneyText =
            world.createBuildObject("MoneyText", &walletObject.transform()).addComponent<Text>();
        wallet->setPoolSize(20);
        // The wallet needs the canvas as its parent, so it cannot come from root() and is queued
        // by hand. Being last, it awakens after the player, the shelf and the test's own areas.
        built_.push_back(&walletObject);
        // The list holds only the top object of each group; the children are reached through it.
        for (SceneObject* o : built_)
            world.awaken(*o);
        // Scene start has to run before the raise, so that handlers subscribed during creation or
        // start hear OnStart. The second step gives them a frame to act on it.
        step();
        UIManager::OnStart.raise();
        step();
    }
    // Sets the stick's value directly, so tests can steer without feeding pointer input.
    void push(Vec2 v) { stick->setValue(v); }
    SceneObject& root(const std::string& name) {
        built_.push_back(&world.createBuildObject(name));
        // The list stores pointers, so the returned reference stays good when the list grows.
        return *built_.back();
    }

    // Gives one entry per recorded change, oldest first: a parameter P set to true and then to
    // false reads "P=1", "P=0".
    std::vector<std::string> animatorChanges() const {
        std::vector<std::string> out;
        for (auto& e : events("animator"))
            out.push_back(e.fields["parameter"].get<std::string>() + "=" +
                          (e.fields["value"].get<bool>() ? "1" : "0"));
        return out;
    }

    FloatingJoystick* stick = nullptr;
    SceneObject* player = nullptr;
    SceneObject* stackPoint = nullptr;
    CharacterController* controller = nullptr;
    Animator* animator = nullptr;
    JoystickControl* control = nullptr;
    IdleCharacter* character = nullptr;
    BallDistributorManager* shelf = nullptr;
    // Null until start() creates the wallet; the pointers above are set in the constructor.
    MoneyManager* wallet = nullptr;

private:
    std::vector<SceneObject*> built_;
    // A member rather than a local in start(), because the wallet is handed a pointer to it and
    // may build coins after start() returns.
    CoinTemplate coin_;
};

} // namespace sf::test
