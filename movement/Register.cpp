#include "movement/Register.h"

#include "movement/BallDistributorManager.h"
#include "movement/BallMovement.h"
#include "movement/HubExit.h"
#include "movement/IdleCharacter.h"
#include "movement/JoystickControl.h"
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
    r.add<JoystickControl>("JoystickControl");
    r.add<IdleCharacter>("IdleCharacter");
    r.add<BallDistributorManager>("BallDistributorManager");
    r.add<BallMovement>("BallMovement");
    r.add<HubExit>("HubExit");
}

} // namespace sf
