/*
 * Carries a zone from priced to bought: scene start reads the stored flag, UnlockNewArea starts
 * the payment, purchased records it and filled opens the area. A restored zone and a newly filled
 * one close through the same helper.
 */
#include "economy/BuyNewArea.h"

#include "economy/HubCharacter.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Fields.h"
#include "platform/scene/World.h"

namespace sf {

namespace {
constexpr const char* kIsBought = "IsBought";
}

void BuyNewArea::describe(Fields& f) {
    Zone::describe(f);
    f.field("needMoneyCount", needMoneyCount);
    f.method("UnlockNewArea", [this] { UnlockNewArea(); });
}

void BuyNewArea::onSceneStart() {
    idleMoneyManager = playerComponent<HubBuyer>("IdleCharacter");
    // 1 is bought; any other amount (a purchase stored by another program, or as a float) too.
    isBought = storedInt(kIsBought, 0, 0, 1);
    findParts(true);
    if (isBought == 1) {
        closeForGood();
        return;
    }
    showPrice(wholePriceLabel(needMoneyCount));
}

void BuyNewArea::UnlockNewArea() {
    tryPayment(needMoneyCount, idleMoneyManager.get());
}

// Only the store changes here; isBought stays 0 until filled, so a scene started again in between
// already finds the zone bought.
void BuyNewArea::purchased() {
    world().store().setInt(key(kIsBought), 1);
}

void BuyNewArea::filled() {
    isBought = 1;
    closeForGood();
    isOpenProcess = false;
    emit("zone_opened", {});
}

void BuyNewArea::closeForGood() {
    if (auto* box = getComponent<BoxCollider>()) box->setEnabled(false);
    reveal();
}

} // namespace sf
