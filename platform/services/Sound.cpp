/*
 * Drops repeated sound cues by remembering, per name, the last frame it was traced in; the same
 * name passes again once the trace's frame changes.
 */
#include "platform/services/Sound.h"

#include "platform/services/Trace.h"

namespace sf {

bool TraceSound::take(std::string_view name) {
    const long frame = trace_.frame();
    auto it = lastFrame_.find(name);
    if (it != lastFrame_.end() && it->second == frame) return false;
    if (it == lastFrame_.end())
        lastFrame_.emplace(std::string(name), frame);
    else
        it->second = frame;
    trace_.emit("sound", {{"name", std::string(name)}});
    return true;
}

} // namespace sf
