// An upgrade zone, bought like BuyNewArea but again and again: each purchase raises its level
// by one and its price by half (rounded down: 100, 150, 225, 337, 505, 757), and a zone
// tagged "UpgradeSpeed" raises the character's walking speed by 1 per level, applied again
// at every scene start. Stored as the float "NeedMoneyCount" + name (the price) and the int
// "Level" + name (the level, from 1), both in the frame of the payment: the fill only shows
// the purchase. The level stops at the int's top, where the zone sells no more, and the price
// at the float's.
#pragma once

#include "economy/Zone.h"

#include <limits>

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

    static constexpr int kTopLevel = std::numeric_limits<int>::max();
    static constexpr float kTopPrice = std::numeric_limits<float>::max();
    // The price after `price`: half of it more, rounded down, held at kTopPrice.
    static float nextPrice(float price);
    // The price at `level` of a zone whose first price is `firstPrice` (a few hundred steps at
    // most, whatever the level).
    static float priceAtLevel(float firstPrice, int level);

    const char* kind() const override { return "UpgradeArea"; }

protected:
    void purchased() override;
    void filled() override;

private:
    bool warnedTop_ = false;
};

} // namespace sf
