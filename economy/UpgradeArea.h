// An upgrade zone, bought like BuyNewArea but again and again: each purchase raises its level
// by one and its price by half (rounded down: 100, 150, 225, 337, 505, 757), and a zone
// tagged "UpgradeSpeed" raises the character's walking speed by 1 per level, applied again
// at every scene start. Stored as the float "NeedMoneyCount" + name (the price) and the int
// "Level" + name (the level, from 1).
#pragma once

#include "economy/Zone.h"

namespace sf {

class HubBuyer;
class HubWalker;

class UpgradeArea : public Zone {
public:
    void describe(Fields& f) override; // needMoneyCount; SetMoneyToUpgradeArea
    void onSceneStart() override;      // stored price and level, the speed bonus, the label
    void SetMoneyToUpgradeArea();

    float needMoneyCount = 0;
    int level = 1;
    Ref<HubWalker> jControl;
    Ref<HubBuyer> idleMoneyManager;

protected:
    const char* kind() const override { return "UpgradeArea"; }
    void filled() override;
};

} // namespace sf
