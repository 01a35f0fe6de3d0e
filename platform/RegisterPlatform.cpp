#include "platform/Registry.h"

#include "platform/Camera.h"

namespace sf {

void registerPlatform(Registry& r) {
    r.add<Camera>("Camera");
}

} // namespace sf
