// A button's click event. Listeners bound in the scene file are kept apart from those that
// code adds, so that code can drop its own listeners (a button that works once) and leave
// the designer's. An invoke works on a copy of both lists: a listener may add or remove
// listeners, or destroy the button, without disturbing the call in progress.
#pragma once

#include "platform/scene/Fields.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace sf {

class ClickEvent {
public:
    void addListener(std::function<void()> fn) { code_.push_back(std::move(fn)); }
    void removeAllListeners() { code_.clear(); } // the scene's stay
    std::vector<SceneCall>& sceneListeners() { return scene_; }
    std::size_t codeListenerCount() const { return code_.size(); }
    // Scene listeners first, then code listeners, each in the order they were added. A
    // listener added or removed during the call takes effect from the next invoke.
    void invoke();

private:
    std::vector<SceneCall> scene_;
    std::vector<std::function<void()>> code_;
};

} // namespace sf
