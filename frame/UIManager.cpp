/*
 * Extends the overlay's operations with status events: each runs the base version first and raises
 * its event last, so handlers see the overlay already changed.
 */
#include "frame/UIManager.h"

namespace sf {

void UIManager::onSceneStart() {
    UIBaseManager::onSceneStart();
}

void UIManager::TapToContinue() {
    UIBaseManager::TapToContinue();
    OnLoadNextLevel.raise();
}

void UIManager::TapToRetry() {
    UIBaseManager::TapToRetry();
    OnRetry.raise();
}

void UIManager::TapToStart() {
    UIBaseManager::TapToStart();
    // By now the start button is hidden and a LevelController, if present, has been set running.
    OnStart.raise();
}

void UIManager::SuccesGame() {
    UIBaseManager::SuccesGame();
    OnSuccess.raise();
}

void UIManager::FailGame() {
    UIBaseManager::FailGame();
    OnFail.raise();
}

} // namespace sf
