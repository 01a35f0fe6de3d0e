// The frame's and the economy's view of a scene's level controller. Neither can know the
// controller of a kind of level (it lives in a later layer), yet tap to start must set that
// controller's running flag, the wallet takes its start money from it on first run and the
// upgrade panel tells it what was bought. So a controller component also derives from this
// interface:
//
//   class GManager : public Component, public LevelController {
//   public:
//       void setGameRunning(bool running) override { IsGameRunning = running; }
//       int firstMoney() const override { return FirstMoney; }
//       void upgradeBought(int button) override; // the saw level's own upgrades
//       bool IsGameRunning = false;
//       int FirstMoney = 0;
//   };
//
// and the callers find it by type, world().findComponent<LevelController>() (the first one
// on an active object): UIBaseManager::TapToStart calls setGameRunning(true), MoneyManager
// reads firstMoney() at its creation when no money is stored yet, and the upgrade panel
// calls upgradeBought(n) after a purchase on its button n. What a button does in play is the
// level's to say; the panel only counts levels and prices. A scene without a controller
// simply has none to tell.
#pragma once

namespace sf {

class LevelController {
public:
    virtual ~LevelController() = default;
    virtual void setGameRunning(bool running) = 0;
    // Money the player starts with when the store holds none yet.
    virtual int firstMoney() const = 0;
    // The upgrade panel's button `button` (1 to 4) was bought, its level and price already
    // raised. A level without upgrades in play ignores it.
    virtual void upgradeBought(int button) {}
    // How many of the panel's buttons the level has a use for (1 to 4); 0 leaves the panel's own
    // upgradeButtonCount. A level that gives button 4 a meaning shows it this way.
    virtual int upgradeButtons() const { return 0; }
};

} // namespace sf
