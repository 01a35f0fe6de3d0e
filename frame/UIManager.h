// The screen flow of a level scene: the overlay of UIBaseManager plus the five status
// events through which the rest of the game follows the level. The events are static and
// live for the whole run; components subscribe when they are created and their
// subscriptions end when they are destroyed (see StatusEvent).
//
//   OnStart          first click on the start button      (TapToStart)
//   OnSuccess        the level is won                     (SuccesGame, called by the controller)
//   OnFail           the level is lost                    (FailGame)
//   OnRetry          click on the fail panel's button     (TapToRetry)
//   OnLoadNextLevel  click on the success panel's button  (TapToContinue)
#pragma once

#include "frame/StatusEvent.h"
#include "frame/UIBaseManager.h"

namespace sf {

class UIManager : public UIBaseManager {
public:
    inline static StatusEvent OnStart{"OnStart"};
    inline static StatusEvent OnSuccess{"OnSuccess"};
    inline static StatusEvent OnFail{"OnFail"};
    inline static StatusEvent OnRetry{"OnRetry"};
    inline static StatusEvent OnLoadNextLevel{"OnLoadNextLevel"};

    void onSceneStart() override;
    void TapToContinue() override; // then raises OnLoadNextLevel
    void TapToRetry() override;    // then raises OnRetry
    void TapToStart() override;    // then raises OnStart
    void SuccesGame() override;    // then raises OnSuccess, even when the panel was shown
    void FailGame() override;      // then raises OnFail, even when the panel was shown
};

} // namespace sf
