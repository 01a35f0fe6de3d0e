// A purchase zone paid in instalments: while the character (tagged "Player") stands in it with
// the stick released, it takes a twentieth of its cost (whole part of the cost, integer
// division by 20) at most every 0.1 s, stores what has been paid as the float "IsBought" +
// name, and reveals its "NewArea" once the cost is reached. An empty wallet shows
// "NotEnough" until the character leaves.
#pragma once

#include "economy/Zone.h"

namespace sf {

class Collider;
class HubWalker;

class BuyNewThing : public Zone {
public:
    void describe(Fields& f) override; // cost
    void onCreate() override;          // loads the paid part; reveals a completed zone
    void onSceneStart() override;      // fill and label
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void SaveSystem();

    float cost = 20;
    float openPart = 0; // paid so far
    float time = 0;     // game time of the last instalment

    const char* kind() const override { return "BuyNewThing"; }

private:
    void showProgress();
    Ref<HubWalker> walker_; // the scene's joystick control, found by type
    bool notEnoughShown_ = false;
};

} // namespace sf
