#include "movement/Register.h"

#include "movement/MainPlatformManager.h"
#include "movement/PlatformManager.h"
#include "movement/RunnerLevel.h"
#include "movement/SwerveInput.h"
#include "platform/scene/Registry.h"

namespace sf {

void registerMovement(Registry& r) {
    r.add<SwerveInput>("SwerveInput");
    r.add<MainPlatformManager>("MainPlatformManager");
    r.add<PlatformManager>("PlatformManager");
    r.add<RunnerLevel>("RunnerLevel");
}

} // namespace sf
