#include "economy/UpgradeArea.h"

#include "economy/HubCharacter.h"
#include "frame/Tags.h"
#include "platform/scene/Fields.h"
#include "platform/scene/World.h"

#include <algorithm>
#include <cmath>

namespace sf {

namespace {
constexpr const char* kNeedMoneyCount = "NeedMoneyCount";
constexpr const char* kLevel = "Level";
} // namespace

void UpgradeArea::describe(Fields& f) {
    Zone::describe(f);
    f.field("needMoneyCount", needMoneyCount);
    f.method("SetMoneyToUpgradeArea", [this] { SetMoneyToUpgradeArea(); });
}

void UpgradeArea::onSceneStart() {
    idleMoneyManager = playerComponent<HubBuyer>("IdleCharacter");
    jControl = playerComponent<HubWalker>("JoystickControl");
    const float firstPrice = needMoneyCount;
    level = storedInt(kLevel, level, 1, kTopLevel);
    // A stored price that cannot be paid honestly (below 0, or not a finite number) is the price
    // the level would have.
    needMoneyCount =
        storedFloat(kNeedMoneyCount, needMoneyCount, 0, kTopPrice, priceAtLevel(firstPrice, level));
    // The speed the levels give, in one step: the designer's speed + (level - 1).
    if (object().compareTag(Tags::UpgradeSpeed))
        if (HubWalker* walker = jControl.get()) walker->movSpeed += static_cast<float>(level - 1);
    findParts(false);
    showPrice(wholePriceLabel(needMoneyCount));
}

float UpgradeArea::nextPrice(float price) {
    // Beyond the float range it stays at the top: no wallet reaches it.
    return std::min(price + std::trunc(price * 0.5f), kTopPrice);
}

float UpgradeArea::priceAtLevel(float firstPrice, int level) {
    float price = std::clamp(firstPrice, 0.0f, kTopPrice);
    // A price grows by half, so it reaches the top within a few hundred levels; one too small
    // to grow (below 2) stays.
    for (int l = 1; l < level; ++l) {
        const float next = nextPrice(price);
        if (next == price) break;
        price = next;
    }
    return price;
}

void UpgradeArea::SetMoneyToUpgradeArea() {
    if (level >= kTopLevel) {
        if (!warnedTop_)
            warn("it stands at its highest level, " + std::to_string(level) + "; it sells no more");
        warnedTop_ = true;
        return;
    }
    tryPayment(needMoneyCount, idleMoneyManager.get());
}

void UpgradeArea::purchased() {
    SettingsStore& store = world().store();
    store.setFloat(key(kNeedMoneyCount), nextPrice(needMoneyCount));
    store.setInt(key(kLevel), level + 1);
}

void UpgradeArea::filled() {
    setFill(0);
    needMoneyCount = nextPrice(needMoneyCount);
    level += 1;
    showPrice(wholePriceLabel(needMoneyCount));
    if (object().compareTag(Tags::UpgradeSpeed))
        if (HubWalker* walker = jControl.get()) walker->movSpeed += 1;
    isOpenProcess = false;
    emit("zone_level", {{"level", level}, {"price", needMoneyCount}});
}

} // namespace sf
