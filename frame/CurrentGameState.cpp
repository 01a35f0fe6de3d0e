/*
 * Turns UIManager's fail and success events and the first pointer release into one state value
 * that other components can read. The handlers assign without looking at the previous state, so
 * the last one called wins.
 */
#include "frame/CurrentGameState.h"

#include "frame/UIManager.h"
#include "platform/scene/Fields.h"
#include "platform/scene/World.h"

namespace sf {

void CurrentGameState::describe(Fields& f) {
    f.field("state", state,
            {{"Stop", GameState::Stop},
             {"Play", GameState::Play},
             {"Fail", GameState::Fail},
             {"Succes", GameState::Succes},
             {"Wait", GameState::Wait},
             {"Final", GameState::Final}});
    f.method("StartGame", [this] { StartGame(); });
    f.method("Succes", [this] { Succes(); });
    f.method("Fail", [this] { Fail(); });
}

void CurrentGameState::onCreate() {
    UIManager::OnFail.subscribe(GameStatus(this, &CurrentGameState::Fail));
    UIManager::OnSuccess.subscribe(GameStatus(this, &CurrentGameState::Succes));
}

void CurrentGameState::onFrame() {
    // Tests for Stop first, so a release after Fail or Succes leaves the result standing and one
    // during Play changes nothing.
    if (state == GameState::Stop && world().input().pointerUp()) state = GameState::Play;
}

void CurrentGameState::StartGame() {
    state = GameState::Play;
}
void CurrentGameState::Succes() {
    state = GameState::Succes;
}
void CurrentGameState::Fail() {
    state = GameState::Fail;
}

} // namespace sf
