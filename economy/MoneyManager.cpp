#include "economy/MoneyManager.h"

#include "economy/MoneyFormat.h"
#include "economy/UpgradeSystemManager.h"
#include "frame/Key.h"
#include "frame/LevelController.h"
#include "frame/Sounds.h"
#include "frame/UIManager.h"
#include "platform/scene/Build.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/schedule/Scheduler.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace sf {

namespace {
constexpr const char* kIncomeKey = Key::upg2; // the income level, owned by the level controller
constexpr float kCoinSpacingSeconds = 0.05f;
constexpr float kCoinFlightSeconds = 1.0f;
constexpr int kCoinsPerFrame = 60; // the pool of 600 in ten frames, a tenth of a millisecond each
} // namespace

void MoneyManager::describe(Fields& f) {
    f.field("moneyObject", moneyObject);
    f.field("moneyTargetInUI", moneyTargetInUI);
    f.field("moneyText", moneyText);
    f.method("SaveMoney", [this] { SaveMoney(); });
}

void MoneyManager::onCreate() {
    LoadMoney();
    InstantiateMoneyPool();
    camera_ = world().mainCamera();
    UIManager::OnSuccess.subscribe(GameStatus(this, &MoneyManager::SaveMoney));
    panel_ = world().findComponent<UpgradeSystemManager>();
    if (!moneyTargetInUI) Warn("moneyTargetInUI is not set: coins land where they start");
    if (!moneyText) Warn("moneyText is not set: the amount is shown nowhere");
}

void MoneyManager::LoadMoney() {
    SettingsStore& store = world().store();
    const StoredValue<float> stored = store.readFloat(Key::Money);
    if (stored.present && std::isfinite(stored.value)) {
        money_ = stored.value;
        bool rewrite = false;
        if (!stored.problem.empty()) { // an int, or beyond the float range: its value is kept
            Warn(std::string("the setting \"") + Key::Money + "\" " + stored.problem);
            rewrite = true;
        }
        if (money_ < 0) {
            // Callers never spend more than they have, so a debt can only be damage.
            std::ostringstream amount;
            amount << money_;
            Warn("the amount stored under \"Money\" is negative (" + amount.str() + "); it is set to 0");
            money_ = 0;
            rewrite = true;
        }
        if (rewrite) store.setFloat(Key::Money, money_); // once: the next read is clean
        ShowMoney();
        return;
    }
    // A damaged amount would spread into every later change: start over as on first run.
    if (stored.present) Warn("the amount stored under \"Money\" is not a finite number; it is replaced");
    // First run: the label keeps its scene text until the amount first changes.
    if (auto* controller = world().findComponent<LevelController>()) {
        money_ = static_cast<float>(controller->firstMoney());
        store.setFloat(Key::Money, money_);
    } else {
        // No start money here. The key stays absent, so that the first level controller
        // the player meets still grants its own, unless a damaged amount must be overwritten.
        money_ = 0;
        if (stored.present) store.setFloat(Key::Money, money_);
    }
}

void MoneyManager::InstantiateMoneyPool() {
    pool_.clear();
    if (!moneyObject) {
        Warn("moneyObject is not set: no coin can fly, and coins credit nothing");
        return;
    }
    coinsMade_ = 0;
    startRoutine(BuildPoolOverFrames(Ref<MoneyManager>(this)));
}

void MoneyManager::growPool(int count) {
    if (!moneyObject) return;
    for (; coinsMade_ < std::min(count, poolSize_); ++coinsMade_) {
        SceneObject& coin = world().instantiate(*moneyObject);
        coin.transform().setParent(&transform(), true);
        coin.setActive(false);
        pool_.emplace_back(&coin);
    }
}

// The wallet is held weakly, as the coins' routines hold it.
Routine MoneyManager::BuildPoolOverFrames(Ref<MoneyManager> wallet) {
    for (int made = kCoinsPerFrame;; made += kCoinsPerFrame) {
        co_await wait(0);
        MoneyManager* self = wallet.get();
        if (!self || self->coinsMade_ >= self->poolSize_) co_return;
        self->growPool(made);
    }
}

const std::deque<Ref<SceneObject>>& MoneyManager::pool() {
    growPool(poolSize_);
    return pool_;
}

void MoneyManager::CreateMoney(int count, bool saveMoneyImmediately, Vec3 position) {
    Camera* camera = camera_.get();
    if (!camera) {
        Warn("no main camera to place coins at a world position; they start at the screen centre");
        CreateMoney(count, saveMoneyImmediately);
        return;
    }
    const Vec3 screenPoint = camera->worldToScreenPoint(position);
    if (count > 0)
        ShowEarned(position,
                   static_cast<float>(count) *
                       (coinValue_ + static_cast<float>(world().store().getInt(kIncomeKey))),
                   true);
    for (int i = 0; i < count; ++i)
        startRoutine(
            CreateMoneyInUI(static_cast<float>(i) * kCoinSpacingSeconds, screenPoint, saveMoneyImmediately));
}

void MoneyManager::CreateMoney(int count, bool saveMoneyImmediately) {
    // Integer halves: an odd screen size rounds down.
    const Vec3 centre(world().screenWidth() / 2, world().screenHeight() / 2, 0);
    for (int i = 0; i < count; ++i)
        startRoutine(
            CreateMoneyInUI(static_cast<float>(i) * kCoinSpacingSeconds, centre, saveMoneyImmediately));
}

Routine MoneyManager::CreateMoneyInUI(float time, Vec3 position, bool saveMoney) {
    return FlyCoinAfter(Ref<MoneyManager>(this), time, position, saveMoney);
}

// The wallet is held weakly: the routine may outlive the component, never its object.
Routine MoneyManager::FlyCoinAfter(Ref<MoneyManager> wallet, float time, Vec3 position, bool saveMoney) {
    co_await wait(time);
    if (MoneyManager* self = wallet.get()) self->FlyCoin(position, saveMoney);
}

void MoneyManager::FlyCoin(Vec3 position, bool saveMoney) {
    growPool(poolSize_); // the first coin finds the whole pool, in its order
    while (!pool_.empty() && !pool_.front())
        pool_.pop_front();     // destroyed by someone else
    if (pool_.empty()) return; // more coins in flight than the pool holds: this one is skipped
    Ref<SceneObject> coin = pool_.front();
    coin->setActive(true);
    Transform& t = coin->transform();
    t.setPosition(position);
    pool_.pop_front();
    const Vec3 target = moneyTargetInUI ? moneyTargetInUI->position() : position;
    world()
        .scheduler()
        .tweenPosition(t, target, kCoinFlightSeconds)
        .onComplete([wallet = Ref<MoneyManager>(this), coin, saveMoney] {
            if (MoneyManager* self = wallet.get()) self->CoinLanded(coin, saveMoney);
        });
}

void MoneyManager::CoinLanded(Ref<SceneObject> coin, bool saveMoney) {
    if (saveMoney) SaveMoney(); // the amount before this coin's credit
    if (SceneObject* c = coin.get()) {
        c->setActive(false);
        pool_.push_back(coin);
    }
    IncreaseMoneyAndWrite(coinValue_);
}

bool MoneyManager::IncreaseMoneyAndWrite(float addingMoney) {
    const int income = world().store().getInt(kIncomeKey);
    const float next = money_ + (static_cast<float>(income) + addingMoney);
    if (!std::isfinite(next)) {
        Warn("refused to change the amount " + formatMoney(money_, format_) + " by " +
             std::to_string(addingMoney) + ": the result is not a finite number");
        return false;
    }
    money_ = next;
    ShowMoney();
    SaveMoney();
    if (addingMoney > 0) world().sound().play(Sounds::Coin);
    return true;
}

void MoneyManager::ShowEarned(const Vec3& at, float amount, bool walletFlies) {
    FeedbackCue cue{
        .kind = FeedbackCue::Kind::Earned, .at = at, .amount = amount, .walletFlies = walletFlies};
    if (const Transform* icon = moneyTargetInUI.get()) cue.walletAt = Vec2(icon->position());
    world().feedback().cue(cue);
}

void MoneyManager::SaveMoney() {
    world().store().setFloat(Key::Money, money_);
    if (UpgradeSystemManager* panel = panel_.get()) panel->SetUpgradeSystem();
}

void MoneyManager::ShowMoney() {
    if (Text* label = moneyText.get()) label->text = formatMoney(money_, format_);
}

void MoneyManager::Warn(const std::string& what) const {
    world().log().warning(object().path() + ": MoneyManager: " + what);
}

} // namespace sf
