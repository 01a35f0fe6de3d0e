#include "movement/Register.h"

#include "frame/SceneChecks.h"
#include "movement/BallDistributorManager.h"
#include "movement/BallMovement.h"
#include "movement/HubCheck.h"
#include "movement/HubExit.h"
#include "movement/IdleCharacter.h"
#include "movement/JoystickControl.h"
#include "movement/MainPlatformManager.h"
#include "movement/PlatformManager.h"
#include "movement/RunnerCheck.h"
#include "movement/RunnerLevel.h"
#include "movement/SwerveInput.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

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

void registerMovementChecks(SceneChecks& checks) {
    checks.add([](const std::string& sceneFile, World& built, std::vector<std::string>& errors,
                  std::vector<std::string>&) {
        for (SceneObject* root : std::vector<SceneObject*>(built.roots()))
            World::visitTree(*root, [&](SceneObject& o) {
                for (const std::string& problem : validateRunnerObject(o))
                    errors.push_back(sceneFile + ": " + problem);
            });
        checkHubScene(sceneFile, built, errors);
    });
}

} // namespace sf
