#include "movement/RunnerCheck.h"

#include "movement/MainPlatformManager.h"
#include "movement/PlatformManager.h"
#include "movement/SwerveInput.h"
#include "platform/motion/ParentConstraint.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"

namespace sf {

std::vector<std::string> validateRunnerObject(const SceneObject& o) {
    std::vector<std::string> problems;
    const std::string at = o.path() + ": ";
    if (o.getComponent<SwerveInput>() && !o.getComponent<CharacterController>())
        problems.push_back(at + "SwerveInput needs a CharacterController on the same object");
    const bool head = o.getComponent<MainPlatformManager>() != nullptr;
    if (head && !o.compareTag("Player"))
        problems.push_back(at + "MainPlatformManager belongs on the object tagged \"Player\"");
    if (o.getComponent<PlatformManager>()) {
        if (!o.getComponent<Collider>())
            problems.push_back(at + "PlatformManager needs a collider to pick pieces up");
        if (!head && !o.getComponent<ParentConstraint>())
            problems.push_back(at +
                               "a piece's PlatformManager needs a ParentConstraint to hang in the chain");
    } else if (o.compareTag("Platform")) {
        problems.push_back(at + "an object tagged \"Platform\" is a loose piece and needs a PlatformManager");
    }
    return problems;
}

} // namespace sf
