/*
 * Records haptic requests as trace entries without driving a device; play keeps the kind and
 * ignores both options.
 */
#include "platform/services/Haptics.h"

#include "platform/services/Trace.h"

namespace sf {

void TraceHaptics::prepare() {
    trace_.emit("haptic_engine", {{"state", "prepared"}});
}
void TraceHaptics::release() {
    trace_.emit("haptic_engine", {{"state", "released"}});
}
void TraceHaptics::play(int kind, bool, bool) {
    trace_.emit("haptic", {{"kind", kind}});
}

} // namespace sf
