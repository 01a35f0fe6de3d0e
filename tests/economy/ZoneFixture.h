// An idle-hub scene built in code for the zones and the money spawners: a wallet on an
// overlay "Canvas", the object "Player" with a recording buyer and a walker (the economy's
// views of the character and its joystick control), and the zones added by each test with the
// layout the zones expect ("Canvas" with "Image", "TextMP", "NotEnough", "ImageBg", and
// "NewArea"). The scene is loaded as a scene is, and loaded again to see what was stored.
#pragma once

#include "economy/BuyNewArea.h"
#include "economy/BuyNewThing.h"
#include "economy/HubCharacter.h"
#include "economy/MoneyManager.h"
#include "economy/UpgradeArea.h"
#include "frame/Key.h"
#include "frame/Tags.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Build.h"
#include "platform/ui/Ui.h"
#include "support/SceneFixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sf::test {

class RecordingBuyer : public HubBuyer {
public:
    void InstantiateMoney() override { ++bursts; }
    int bursts = 0;
};

class TestWalker : public HubWalker {};

struct ZoneSpec {
    enum Kind { Area, Upgrade, Thing } kind = Area;
    std::string name = "Zone";
    float price = 0;      // needMoneyCount, or cost
    std::string tag = ""; // default: the kind's own
    bool canvas = true;
};

class ZoneFixture : public SceneFixture {
protected:
    static constexpr float kDesignerSpeed = 7;

    // Loads (again) a scene holding these zones; runs one frame, so scene start is done.
    void load(std::vector<ZoneSpec> zones) {
        specs_ = std::move(zones);
        world.setBuild(std::make_shared<OneScene>([this](World& w) { build(w); }));
        world.loadScene(0);
        world.loadPending();
        step();
    }
    void setMoney(float money) { world.store().setFloat(Key::Money, money); }
    float money() const { return wallet->money(); }

    template <class T> T& zone(const std::string& name) const { return *world.find(name)->getComponent<T>(); }
    SceneObject* child(const std::string& zoneName, const std::string& name) const {
        Transform* z = world.find(zoneName)->transform().find(name);
        return z ? &z->object() : nullptr;
    }
    SceneObject* canvasPart(const std::string& zoneName, const std::string& name) const {
        Transform* c = world.find(zoneName)->transform().find("Canvas");
        Transform* p = c ? c->find(name) : nullptr;
        return p ? &p->object() : nullptr;
    }
    std::string priceLabel(const std::string& zoneName) const {
        return canvasPart(zoneName, "TextMP")->getComponent<Text>()->text;
    }
    float fill(const std::string& zoneName) const {
        return canvasPart(zoneName, "Image")->getComponent<Image>()->fillAmount;
    }
    std::vector<int> haptics() const {
        std::vector<int> out;
        for (auto& e : events("haptic"))
            out.push_back(e.fields["kind"].get<int>());
        return out;
    }
    // The stored writes of one key, as "type value".
    std::vector<std::string> writes(const std::string& key) const {
        std::vector<std::string> out;
        for (auto& e : events("setting"))
            if (e.fields["key"] == key)
                out.push_back(e.fields["type"].get<std::string>() + " " + e.fields["value"].dump());
        return out;
    }

    // The warnings logged, but the wallet's: the fixture's wallet has no coins, which is not what is tested.
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (auto& e : events("log"))
            if (e.fields["level"] == "warning" &&
                e.fields["message"].get<std::string>().find("MoneyManager") == std::string::npos)
                out.push_back(e.fields["message"]);
        return out;
    }

    bool withoutPlayer = false;
    MoneyManager* wallet = nullptr;
    RecordingBuyer* buyer = nullptr;
    TestWalker* walker = nullptr;
    Collider* playerCollider = nullptr;

private:
    class OneScene : public Build {
    public:
        explicit OneScene(std::function<void(World&)> fn) : fn_(std::move(fn)) {}
        int sceneCount() const override { return 1; }
        std::string sceneName(int) const override { return "hub"; }
        void buildScene(int, World& world) const override { fn_(world); }

    private:
        std::function<void(World&)> fn_;
    };

    void build(World& w) {
        SceneObject& canvas = w.createBuildObject("Overlay");
        canvas.addComponent<Canvas>();
        wallet = w.createBuildObject("Wallet", &canvas.transform()).addComponent<MoneyManager>();
        buyer = nullptr;
        walker = nullptr;
        if (withoutPlayer) {
            for (const ZoneSpec& z : specs_)
                buildZone(w, z);
            return;
        }
        SceneObject& player = w.createBuildObject("Player");
        player.setTag("Player");
        buyer = player.addComponent<RecordingBuyer>();
        walker = player.addComponent<TestWalker>();
        walker->movSpeed = kDesignerSpeed;
        playerCollider = player.addComponent<BoxCollider>();
        for (const ZoneSpec& z : specs_)
            buildZone(w, z);
    }

    void buildZone(World& w, const ZoneSpec& z) {
        SceneObject& o = w.createBuildObject(z.name);
        o.transform().setPosition({20, 0, 0}); // away from the player: the tests drive the contacts
        auto* box = o.addComponent<BoxCollider>();
        box->setTrigger(true);
        switch (z.kind) {
        case ZoneSpec::Area:
            o.setTag(z.tag.empty() ? Tags::NewArea : z.tag);
            o.addComponent<BuyNewArea>()->needMoneyCount = z.price;
            break;
        case ZoneSpec::Upgrade:
            o.setTag(z.tag.empty() ? Tags::UpgradeSpeed : z.tag);
            o.addComponent<UpgradeArea>()->needMoneyCount = z.price;
            break;
        case ZoneSpec::Thing:
            o.addComponent<BuyNewThing>()->cost = z.price;
            break;
        }
        w.createBuildObject("NewArea", &o.transform()).setActive(false);
        if (!z.canvas) return;
        SceneObject& c = w.createBuildObject("Canvas", &o.transform());
        w.createBuildObject("Image", &c.transform()).addComponent<Image>()->fillAmount = 0;
        w.createBuildObject("TextMP", &c.transform()).addComponent<Text>()->text = "?";
        w.createBuildObject("NotEnough", &c.transform()).setActive(false);
        w.createBuildObject("ImageBg", &c.transform()).addComponent<Image>();
    }

    std::vector<ZoneSpec> specs_;
};

} // namespace sf::test
