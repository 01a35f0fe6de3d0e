#include "economy/BuyNewThing.h"

#include "economy/HubCharacter.h"
#include "economy/MoneyFormat.h"
#include "economy/MoneyManager.h"
#include "frame/Sounds.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Fields.h"
#include "platform/scene/World.h"
#include "platform/schedule/Scheduler.h"
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>

namespace sf {

namespace {
constexpr const char* kIsBought = "IsBought";
constexpr double kInstalmentSeconds = 0.1;
constexpr double kTimeEpsilon = 1e-5; // exactly 0.1 s apart is not more, whatever the rounding
} // namespace

void BuyNewThing::describe(Fields& f) {
    Zone::describe(f);
    f.field("cost", cost);
}

void BuyNewThing::onCreate() {
    // What was paid lies between nothing and the cost: more (3e38, infinity, a cost lowered since)
    // is the cost, so that the wallet never gets back what was not paid.
    openPart = storedFloat(kIsBought, 0, 0, std::max(cost, 0.0f));
    findParts(true);
    if (openPart >= cost) reveal();
}

void BuyNewThing::onSceneStart() {
    showProgress();
}

void BuyNewThing::showProgress() {
    setFill(cost > 0 ? openPart * (1 / cost) : 1); // a free zone is complete from the start
    showPrice(formatGeneral(cost - openPart) + "$");
}

void BuyNewThing::onTriggerStay(Collider& other) {
    if (!other.object().compareTag("Player")) return;
    if (!walker_) walker_ = world().findComponent<HubWalker>();
    HubWalker* walker = walker_.get();
    if (!walker || !walker->isRelase) return;
    const float now = static_cast<float>(world().time());
    if (!(now - time > kInstalmentSeconds + kTimeEpsilon)) return;
    MoneyManager* wallet = this->wallet();
    if (!wallet) return;
    const float money = wallet->money();
    if (money <= 0) {
        // Said once per stay: the notice stays up until the character leaves.
        if (!notEnoughShown_) {
            notEnoughShown_ = true;
            setNotEnough(true);
            if (Text* label = textMP.get())
                world().scheduler().tweenScale(label->transform(), Vec3(1), 0.25f);
            world().sound().play(Sounds::Refusal);
            emit("zone_refused", {{"price", cost - openPart}, {"money", money}});
        }
        return;
    }
    const float step = static_cast<float>(static_cast<long long>(std::trunc(cost)) / 20);
    const float remaining = cost - openPart;
    float pay;
    if (money > step && remaining >= step)
        pay = step;
    else if (remaining > money)
        pay = money;
    else
        pay = remaining;
    wallet->IncreaseMoneyAndWrite(-pay);
    openPart += pay;
    showProgress();
    time = now;
    emit("zone_instalment", {{"pay", pay}, {"paid", openPart}, {"cost", cost}, {"money", wallet->money()}});
    if (openPart >= cost) {
        const bool first = canvas() && canvas()->activeSelf();
        reveal();
        openPart = cost;
        if (first) {
            world().sound().play(Sounds::Purchase);
            emit("zone_opened", {});
        }
    }
    SaveSystem();
}

void BuyNewThing::onTriggerExit(Collider& other) {
    if (!other.object().compareTag("Player")) return;
    setNotEnough(false);
    notEnoughShown_ = false;
}

void BuyNewThing::SaveSystem() {
    world().store().setFloat(key(kIsBought), openPart);
}

} // namespace sf
