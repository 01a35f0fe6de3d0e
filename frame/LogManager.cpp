/*
 * Passes UIManager's level events on to analytics; only the start carries a level number.
 */
#include "frame/LogManager.h"

#include "frame/Key.h"
#include "frame/UIManager.h"
#include "platform/scene/World.h"

namespace sf {

void LogManager::onCreate() {
    UIManager::OnStart.subscribe(GameStatus(this, &LogManager::LevelStarted));
    UIManager::OnSuccess.subscribe(GameStatus(this, &LogManager::Success));
    UIManager::OnFail.subscribe(GameStatus(this, &LogManager::Fail));
}

void LogManager::LevelStarted() {
    // Read when the event fires, so it reports the level stored at that moment, not the scene's
    // build index.
    world().analytics().levelStarted(world().store().getInt(Key::Level, 0));
}

void LogManager::Success() {
    world().analytics().levelCompleted();
}

void LogManager::Fail() {
    world().analytics().levelFailed();
}

} // namespace sf
