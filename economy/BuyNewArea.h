// A purchase zone bought in one payment. When the character stops in it (IdleCharacter calls
// UnlockNewArea) and the wallet holds the price, the price is paid, the fill image fills in
// about a second and the zone reveals its "NewArea" for good; a short wallet shows
// "NotEnough" for a second. Stored as the int "IsBought" + the zone's name (1 = bought), in
// the frame of the payment: the fill only shows the purchase.
//
//   zone (tag "NewArea", BoxCollider trigger, BuyNewArea)
//     Canvas: Image (fill), TextMP (price), NotEnough, ImageBg
//     NewArea (inactive until bought)
#pragma once

#include "economy/Zone.h"

namespace sf {

class HubBuyer;

class BuyNewArea : public Zone {
public:
    void describe(Fields& f) override; // needMoneyCount; UnlockNewArea
    void onSceneStart() override;      // restores a bought zone, else shows the price
    void UnlockNewArea();

    float needMoneyCount = 0;
    int isBought = 0;
    Ref<HubBuyer> idleMoneyManager; // the character on "Player"

    const char* kind() const override { return "BuyNewArea"; }

protected:
    void purchased() override;
    void filled() override;

private:
    void closeForGood();
};

} // namespace sf
