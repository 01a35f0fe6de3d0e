// What the saw level's upgrade panel buttons do. A purchase on button n pays the price
// through the wallet, raises the button's level and price, and tells the level controller
// (LevelController::upgradeBought), which gives the button its effect in play; buttons 1 to
// 3 also give a selection haptic. Buttons 1 and 2 buy upgrades that last one level, so the
// panel resets them at every scene start; buttons 3 and 4 keep their level and price.
//
// Each purchase is traced as "upgrade" with "button", the new "level" and the "price" paid.
#pragma once

#include "economy/UpgradeSystemBaseManager.h"

namespace sf {

class UpgradeSystemManager : public UpgradeSystemBaseManager {
public:
    void describe(Fields& f) override; // the base's, OnClickUpgrade1..4, CloseButtons

    // Scene start: resets buttons 1 and 2, runs the base's, subscribes CloseButtons to OnStart.
    void onSceneStart() override;
    // The base's, then each button's click listener.
    void InitObjects() override;

    // Buys one level of a button if the amount in the store covers its price; a refused
    // purchase changes nothing.
    void OnClickUpgrade1();
    void OnClickUpgrade2();
    void OnClickUpgrade3();
    void OnClickUpgrade4();
    // Subscribed to OnStart; the panel has nothing to do when the level starts.
    void CloseButtons();

private:
    void Purchase(int number);
};

} // namespace sf
