#include "platform/ui/ClickEvent.h"

namespace sf {

void ClickEvent::invoke() {
    const std::vector<SceneCall> scene = scene_;
    const std::vector<std::function<void()>> code = code_;
    // A scene call whose target has gone since the load is skipped: its object was destroyed.
    for (const SceneCall& call : scene)
        call.invoke();
    for (const auto& fn : code)
        fn();
}

} // namespace sf
