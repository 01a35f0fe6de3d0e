// A saw-level scene built in code for the wallet and the upgrade panel, loaded as a scene
// is (every creation before any scene start): an optional main camera, an optional level
// controller stub that records SetUpgrade, and an overlay "Canvas" holding the wallet, the
// money icon, the money label and, optionally, the upgrade panel with its four buttons
// (all inactive in the scene, as buttons beyond the count are).
#pragma once

#include "economy/MoneyManager.h"
#include "economy/UpgradeSystemManager.h"
#include "frame/Key.h"
#include "frame/LevelController.h"
#include "platform/scene/Build.h"
#include "platform/scene/Camera.h"
#include "platform/ui/Ui.h"
#include "support/SceneFixture.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sf::test {

// Takes the level controller's place: it hands out FirstMoney as the start money and appends each
// purchase to a list, so a test can compare the whole sequence of purchases, repeats included.
class StubController : public Component, public LevelController {
public:
    void setGameRunning(bool) override {}
    int firstMoney() const override { return FirstMoney; }
    void upgradeBought(int button) override { bought.push_back(button); }
    // Set by build() after the component has been added, so a reader gets the scene's value only
    // if it asks later than that.
    int FirstMoney = 0;
    std::vector<int> bought; // buttons, in the order of their purchases
};

// What the wallet clones its coins from. Clones are looked up in the tests as "Coin(Clone)", so
// the name given here is part of what they check.
class CoinTemplate : public Template {
public:
    CoinTemplate() { name_ = "Coin"; }
    SceneObject& build(World& world) const override {
        SceneObject& coin = world.createBuildObject("Coin");
        coin.addComponent<RectTransform>()->size = {40, 40};
        coin.addComponent<Image>();
        return coin;
    }
};

// Says what to build, with defaults that suit the wallet tests, so a test names just what differs,
// as in load({.camera = false}). Designated initialisers must follow the order of declaration:
// moving controller below firstMoney breaks the calls that name both.
struct EconomyScene {
    bool camera = true;
    bool controller = true;
    int firstMoney = 0;
    bool wallet = true;
    bool coinTemplate = true;
    bool moneyIcon = true;
    bool panel = false;
    // Handed to the panel as it is. buildPanel() makes four buttons whatever the count, so a test
    // may also pass 0 or 5.
    int upgradeButtonCount = 4;
    // Button n uses index n - 1 here and in step. With 100 and 50 a button costs 100, then 150,
    // then 200.
    std::array<int, 4> beginMoney{100, 100, 100, 100};
    std::array<int, 4> step{50, 50, 50, 50};
};

class EconomyFixture : public SceneFixture {
protected:
    // Where a coin has to be when it has landed.
    static constexpr Vec3 kMoneyIconPixels{100, 1800, 0};
    // Deliberately not white: a panel that changes just the alpha can then be told from one that
    // overwrites the whole colour.
    static constexpr Color kMoneyBgColor{0.2f, 0.4f, 0.6f, 1};

    // Loads the scene (replacing the one before) and runs one frame, so scene start is done.
    void load(const EconomyScene& scene = {}) {
        // build() sets these four only for the parts the new scene has, so a pointer left from the
        // scene before would dangle. The label and the icon are made in every scene and need no
        // reset.
        wallet = nullptr;
        panel = nullptr;
        controller = nullptr;
        camera = nullptr;
        // The description is captured by copy, because the build function is kept by the world and
        // may outlive the argument of this call.
        world.setBuild(std::make_shared<OneScene>([this, scene](World& w) { build(w, scene); }));
        world.loadScene(0);
        world.loadPending();
        step();
    }

    // Reads the settings store and not the wallet, so a test can tell a saved amount from one held
    // in memory.
    float stored() { return world.store().getFloat(Key::Money); }
    // Every value written under "Money" so far, in order.
    std::vector<float> moneyWrites() const {
        // Taken from the recorded trace, so the list starts at the last clearRecorded(). A test's
        // own setFloat() counts too unless the trace is cleared after it.
        std::vector<float> out;
        for (auto& e : events("setting"))
            if (e.fields["key"] == Key::Money) out.push_back(e.fields["value"].get<float>());
        return out;
    }
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (auto& e : events("log"))
            if (e.fields["level"] == "warning") out.push_back(e.fields["message"].get<std::string>());
        return out;
    }

    // Numbers run from 1 to 4, and inactive buttons are found as well. The scene must have a
    // panel, since the pointer is not checked.
    SceneObject& button(int n) const {
        return panel->transform().find("Upgrade" + std::to_string(n))->object();
    }
    // The child's name has to match one made in buildPanel(), and that child must carry a T;
    // neither is checked.
    template <class T> T& part(int n, const char* child) const {
        return *button(n).transform().find(child)->object().getComponent<T>();
    }
    Text& priceLabel(int n) const { return part<Text>(n, "MoneyAmount"); }
    Text& levelLabel(int n) const { return part<Text>(n, "Level"); }
    // A click as the user interface delivers it.
    void click(int n) const { button(n).getComponent<Button>()->onClick().invoke(); }

    // Owned by the world and good until the next load; a part left out of the scene is null.
    MoneyManager* wallet = nullptr;
    Text* moneyLabel = nullptr;
    SceneObject* moneyIcon = nullptr;
    StubController* controller = nullptr;
    UpgradeSystemManager* panel = nullptr;
    Camera* camera = nullptr;

private:
    // A build of one scene whose content is the function it was given; the scene index is ignored.
    class OneScene : public Build {
    public:
        explicit OneScene(std::function<void(World&)> fn) : fn_(std::move(fn)) {}
        int sceneCount() const override { return 1; }
        std::string sceneName(int) const override { return "economy"; }
        void buildScene(int, World& world) const override { fn_(world); }

    private:
        std::function<void(World&)> fn_;
    };

    void build(World& w, const EconomyScene& scene) {
        if (scene.camera) {
            SceneObject& o = w.createBuildObject("Main Camera");
            o.setTag("MainCamera");
            o.transform().setPosition({0, 0, -10});
            camera = o.addComponent<Camera>();
        }
        if (scene.controller) {
            controller = w.createBuildObject("GameManager").addComponent<StubController>();
            controller->FirstMoney = scene.firstMoney;
        }
        SceneObject& canvas = w.createBuildObject("Canvas");
        canvas.addComponent<Canvas>();
        moneyIcon = &w.createBuildObject("MoneyIcon", &canvas.transform());
        moneyIcon->transform().setPosition(kMoneyIconPixels);
        moneyLabel = w.createBuildObject("MoneyLabel", &canvas.transform()).addComponent<Text>();
        // No amount is ever formatted like this, so a label the wallet left alone can be
        // recognised.
        moneyLabel->text = "scene text";
        if (scene.wallet) {
            wallet = w.createBuildObject("Wallet", &canvas.transform()).addComponent<MoneyManager>();
            // Leaving out either of the two references gives the scenes in which the wallet has to
            // warn and carry on.
            if (scene.coinTemplate) wallet->moneyObject = &coin_;
            if (scene.moneyIcon) wallet->moneyTargetInUI = &moneyIcon->transform();
            wallet->moneyText = moneyLabel;
        }
        if (scene.panel) buildPanel(w, canvas, scene);
    }

    void buildPanel(World& w, SceneObject& canvas, const EconomyScene& scene) {
        SceneObject& o = w.createBuildObject("UpgradePanel", &canvas.transform());
        panel = o.addComponent<UpgradeSystemManager>();
        panel->upgradeButtonCount = scene.upgradeButtonCount;
        // Lines the panel's separately named fields up as a table, so the loop can fill them: row
        // n - 1 holds button n's first price and its step.
        int* prices[4][2] = {{&panel->upgrade1BeginMoney, &panel->upgrade1IncreasingMoneyAmountPerLevel},
                             {&panel->upgrade2BeginMoney, &panel->upgrade2IncreasingMoneyAmountPerLevel},
                             {&panel->upgrade3BeginMoney, &panel->upgrade3IncreasingMoneyAmountPerLevel},
                             {&panel->upgrade4BeginMoney, &panel->upgrade4IncreasingMoneyAmountPerLevel}};
        for (int n = 1; n <= 4; ++n) {
            *prices[n - 1][0] = scene.beginMoney[static_cast<std::size_t>(n - 1)];
            *prices[n - 1][1] = scene.step[static_cast<std::size_t>(n - 1)];
            SceneObject& b = w.createBuildObject("Upgrade" + std::to_string(n), &o.transform());
            b.addComponent<Button>();
            b.addComponent<Image>();
            w.createBuildObject("Image", &b.transform()).addComponent<Image>();
            // The placeholders here and in "MoneyAmount" are texts the panel does not write, so a
            // label it forgot fails the comparison.
            w.createBuildObject("Level", &b.transform()).addComponent<Text>()->text = "LVL ?";
            w.createBuildObject("Money", &b.transform()).addComponent<Image>();
            w.createBuildObject("MoneyAmount", &b.transform()).addComponent<Text>()->text = "?";
            w.createBuildObject("MoneyBg", &b.transform()).addComponent<Image>()->color = kMoneyBgColor;
            b.setActive(false);
        }
    }

    CoinTemplate coin_;
};

} // namespace sf::test
