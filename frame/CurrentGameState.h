// Keeps the GameState of the running level for any component that wants to read it. It
// starts at Stop, turns Play at the first pointer release (the start tap is one) or on
// StartGame, and follows OnSuccess and OnFail. A new scene brings a new tracker.
#pragma once

#include "frame/GameState.h"
#include "platform/scene/Component.h"

namespace sf {

class CurrentGameState : public Component {
public:
    void describe(Fields& f) override; // state; StartGame, Succes, Fail
    void onCreate() override;          // subscribes Fail to OnFail, Succes to OnSuccess
    void onFrame() override;           // Stop -> Play on a pointer release

    void StartGame(); // bound in scenes
    void Succes();    // OnSuccess
    void Fail();      // OnFail

    GameState state = GameState::Stop;
};

} // namespace sf
