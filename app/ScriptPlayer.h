// Feeds an input script into the pointer, frame by frame: each event applies in the first
// frame whose time has reached it; a click or tap lifts one frame after it went down.
#pragma once

#include "app/InputScript.h"
#include "platform/core/Math.h"

#include <cstddef>

namespace sf {

class Input;
class World;

class ScriptPlayer {
public:
    // `script` may be null: the player then only lifts a pending press.
    explicit ScriptPlayer(const InputScript* script) : script_(script) {}

    // Before the frame that will end at `frameTime` game seconds.
    void beforeFrame(World& world, double frameTime);

private:
    void apply(World& world, const InputEvent& e);
    void press(Input& input);

    const InputScript* script_;
    std::size_t next_ = 0;
    bool held_ = false;
    bool releaseDue_ = false;
    Vec2 position_{0};
};

} // namespace sf
