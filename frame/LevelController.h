// The frame's and the economy's view of a scene's level controller. Neither can know the
// saw-cutting level's controller (it lives in a later layer), yet tap to start must set
// that controller's running flag, the wallet takes its start money from it on first run and
// the upgrade panel applies bought upgrades through it. So a controller component also
// derives from this interface:
//
//   class GManager : public Component, public LevelController {
//   public:
//       void setGameRunning(bool running) override { IsGameRunning = running; }
//       int firstMoney() const override { return FirstMoney; }
//       void SetUpgrade(int ind, bool IsUpg) override;
//       bool IsGameRunning = false;
//       int FirstMoney = 0;
//   };
//
// and the callers find it by type, world().findComponent<LevelController>() (the first one
// on an active object): UIBaseManager::TapToStart calls setGameRunning(true), MoneyManager
// reads firstMoney() at its creation when no money is stored yet, and the upgrade panel
// calls SetUpgrade(n - 1, true) for a purchase on its buttons 1 to 3. A scene without a
// controller simply has none to tell.
#pragma once

namespace sf {

class LevelController {
public:
    virtual ~LevelController() = default;
    virtual void setGameRunning(bool running) = 0;
    // Money the player starts with when the store holds none yet.
    virtual int firstMoney() const = 0;
    // Applies upgrade `index` (0 capacity, 1 size, 2 income); isUpgrade counts one more level.
    virtual void SetUpgrade(int index, bool isUpgrade) = 0;
};

} // namespace sf
