// What the idle hub's character does with what it touches. Money (tag "Money") is collected
// on contact, walking or not: the pickup goes and one coin flies from it to the wallet.
// While the stick is released it asks the zone it stands in to take payment, once per stop
// (the latch `onProcess`, shared by all zones, cleared on leaving a zone or pushing the
// stick), and takes a ball from the shelf (tag "RafBallArea") at most every 0.3 s up to
// `maxBallCount`, showing `fullText` when the stack is full. Zones it walks into are
// highlighted (their "Canvas/ImageBg" at alpha 200/255, 100/255 on leaving).
#pragma once

#include "economy/HubCharacter.h"
#include "platform/core/Handle.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sf {

class BallDistributorManager;
class Collider;
class JoystickControl;
class SceneObject;
class Template;

class IdleCharacter : public HubBuyer {
public:
    void describe(Fields& f) override; // moneyInstantiateSystem, maxBallCount, fullText
    void onSceneStart() override;      // its joystick control, the shelf, "MoneyStackPoint"
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    // Plays the money burst at the character: a clone of moneyInstantiateSystem for 3 s.
    void InstantiateMoney() override;
    // Collects one money pickup.
    virtual void SetMoney(Collider& other);

    float lastCollectionTime = 0;
    const Template* moneyInstantiateSystem = nullptr;
    bool onProcess = false;
    Ref<JoystickControl> playerJoystick;
    Ref<SceneObject> ballStackPoint;
    Ref<BallDistributorManager> ballDistributorManager;
    std::vector<Ref<SceneObject>> stackingBallList;
    int maxBallCount = 6;
    Ref<SceneObject> fullText;

private:
    void highlight(SceneObject& zone, float alpha);
    // Says `what` of `about` once.
    void warnOnce(const SceneObject& about, const std::string& what);
    std::set<std::pair<HandleId, std::string>> warned_;
    bool fullShown_ = false; // the full notice is up (for the trace: said once per stay)
};

} // namespace sf
