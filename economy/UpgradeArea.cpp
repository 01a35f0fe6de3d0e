#include "economy/UpgradeArea.h"

#include "economy/HubCharacter.h"
#include "frame/Tags.h"
#include "platform/scene/Fields.h"
#include "platform/scene/World.h"

#include <cmath>

namespace sf {

namespace {
constexpr const char* kNeedMoneyCount = "NeedMoneyCount";
constexpr const char* kLevel = "Level";
} // namespace

void UpgradeArea::describe(Fields& f) {
    f.field("needMoneyCount", needMoneyCount);
    f.method("SetMoneyToUpgradeArea", [this] { SetMoneyToUpgradeArea(); });
}

void UpgradeArea::onSceneStart() {
    idleMoneyManager = playerComponent<HubBuyer>("IdleCharacter");
    jControl = playerComponent<HubWalker>("JoystickControl");
    SettingsStore& store = world().store();
    needMoneyCount = store.getFloat(key(kNeedMoneyCount), needMoneyCount);
    level = store.getInt(key(kLevel), level);
    if (object().compareTag(Tags::UpgradeSpeed))
        if (HubWalker* walker = jControl.get())
            for (int i = 1; i < level; ++i)
                walker->movSpeed += 1;
    findParts(false);
    showPrice(wholePriceLabel(needMoneyCount));
}

void UpgradeArea::SetMoneyToUpgradeArea() {
    tryPayment(needMoneyCount, idleMoneyManager.get());
}

void UpgradeArea::filled() {
    setFill(0);
    SettingsStore& store = world().store();
    needMoneyCount += std::trunc(needMoneyCount * 0.5f);
    store.setFloat(key(kNeedMoneyCount), needMoneyCount);
    level += 1;
    store.setInt(key(kLevel), level);
    showPrice(wholePriceLabel(needMoneyCount));
    if (object().compareTag(Tags::UpgradeSpeed))
        if (HubWalker* walker = jControl.get()) walker->movSpeed += 1;
    isOpenProcess = false;
    emit("zone_level", {{"level", level}, {"price", needMoneyCount}});
}

} // namespace sf
