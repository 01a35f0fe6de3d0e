// The wallet: the player's money, one float persisted under "Money" and shown in a label.
// Every gain and every spending goes through IncreaseMoneyAndWrite, which also adds the
// income level "upg2" (bought on the upgrade panel) to each change and ends by storing the
// amount, so the store always holds what `money` holds. The wallet also flies coins across
// the overlay, from a screen point to the money icon; a coin credits the wallet when it lands.
//
// Created: loads the amount (on first run it takes the level controller's start money),
// starts the coin pool (built over the next frames, and at once when a coin is first wanted,
// so that a scene's load frame does not clone hundreds of coins), takes the main camera, subscribes SaveMoney
// to OnSuccess and finds the scene's upgrade panel, which SaveMoney recolours after every change. One wallet
// per scene, reached with MoneyManager::Instance().
#pragma once

#include "economy/MoneyFormat.h"
#include "frame/Singleton.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/schedule/Routine.h"

#include <deque>
#include <string>

namespace sf {

class Camera;
class SceneObject;
class Template;
class Text;
class Transform;
class UpgradeSystemManager;

class MoneyManager : public Singleton<MoneyManager> {
public:
    void describe(Fields& f) override; // moneyObject, moneyTargetInUI, moneyText; SaveMoney
    void onCreate() override;

    // Flies `count` coins, 0.05 s apart, from the screen point of a world position.
    void CreateMoney(int count, bool saveMoneyImmediately, Vec3 position);
    // The same from the centre of the screen.
    void CreateMoney(int count, bool saveMoneyImmediately);
    // Adds addingMoney plus the income level (negative to spend), shows and stores the
    // amount. A change that is not a finite number is refused, so the store never holds one;
    // false then, so that nothing is bought for a payment that was not taken.
    bool IncreaseMoneyAndWrite(float addingMoney);
    // Stores the amount and recolours the upgrade panel, if the scene has one.
    void SaveMoney();
    // Tells the front-end that `amount` was earned at a world position, for a "+N" there and
    // coins flying from it to the money icon (drawn only: the money is paid by the caller).
    void ShowEarned(const Vec3& at, float amount, bool walletFlies = false);

    // Starts a pool of `coins` instead of 600: set before the wallet is created (small test scenes).
    void setPoolSize(int coins) { poolSize_ = coins; }
    // The pool, finished first if it is still being built: taken at the front, returned at the back.
    const std::deque<Ref<SceneObject>>& pool();
    float money() const { return money_; }
    const std::string& moneyFormat() const { return format_; } // read by the upgrade panel too

    // The scene contract.
    const Template* moneyObject = nullptr; // one coin, a UI object
    Ref<Transform> moneyTargetInUI;        // the money icon the coins fly to
    Ref<Text> moneyText;

private:
    // The stored amount; one of the other type is kept, a negative one becomes 0, one that
    // is not finite is replaced as on first run; each with one warning and a rewrite.
    void LoadMoney();
    void InstantiateMoneyPool();
    // Clones coins up to `count` in all (at most the pool size), appended in order.
    void growPool(int count);
    static Routine BuildPoolOverFrames(Ref<MoneyManager> wallet);
    // Waits `time`, then flies one coin from `position` (screen pixels) to the money icon.
    Routine CreateMoneyInUI(float time, Vec3 position, bool saveMoney);
    static Routine FlyCoinAfter(Ref<MoneyManager> wallet, float time, Vec3 position, bool saveMoney);
    void FlyCoin(Vec3 position, bool saveMoney);
    void CoinLanded(Ref<SceneObject> coin, bool saveMoney);
    void ShowMoney();
    void Warn(const std::string& what) const;
    std::deque<Ref<SceneObject>> pool_;
    int poolSize_ = 600;
    int coinsMade_ = 0;
    float money_ = 0;
    float coinValue_ = 5; // the credit of one landed coin
    std::string format_ = kDefaultMoneyFormat;
    Ref<Camera> camera_;
    Ref<UpgradeSystemManager> panel_; // absent in scenes without an upgrade panel
};

} // namespace sf
