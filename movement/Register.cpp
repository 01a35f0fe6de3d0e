/*
 * Makes the movement components and the movement scene checks known to the rest of the program.
 * One function adds component types to a registry by name. The other adds a single check that
 * walks a scene's index, puts runner objects through validateRunnerObject, then runs the hub check
 * and the search for hazards out of the chain's reach. Findings of the first two go to errors,
 * those of the last to warnings.
 */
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
#include "movement/StackCounter.h"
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
    r.add<StackCounter>("StackCounter");
}

void registerMovementChecks(SceneChecks& checks) {
    checks.add([](const std::string& sceneFile, World&, const SceneIndex& index,
                  std::vector<std::string>& errors, std::vector<std::string>& warnings) {
        // Only the track's pieces and loose objects tagged as pieces have anything to check.
        const std::vector<bool> runner = index.marks<SwerveInput, MainPlatformManager, PlatformManager>();
        // The flags in runner line up with index.objects() by position. The tag is tested too,
        // because an object tagged "Platform" that lacks a PlatformManager is itself a problem to
        // report.
        for (std::size_t i = 0; i < index.objects().size(); ++i)
            if (runner[i] || index.objects()[i]->compareTag("Platform"))
                for (const std::string& problem : validateRunnerObject(*index.objects()[i]))
                    errors.push_back(sceneFile + ": " + problem);
        checkHubScene(sceneFile, index, errors);
        warnUnreachableRunnerBindings(sceneFile, index, warnings);
    });
}

} // namespace sf
