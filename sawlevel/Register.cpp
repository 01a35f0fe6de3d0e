#include "sawlevel/Register.h"

#include "frame/SceneChecks.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "sawlevel/Baloncuk.h"
#include "sawlevel/BlackHole.h"
#include "sawlevel/BubbleGenerator.h"
#include "sawlevel/CuttedPieceManager.h"
#include "sawlevel/Destroy.h"
#include "sawlevel/DiamondsTransform.h"
#include "sawlevel/GManager.h"
#include "sawlevel/Grinder.h"
#include "sawlevel/PlayerTrigger.h"
#include "sawlevel/RayCast.h"
#include "sawlevel/SawColourSwatch.h"
#include "sawlevel/TouchControl.h"
#include "sawlevel/TransformDoorDiamonds.h"
#include "sawlevel/TransformDoorManager.h"
#include "sawlevel/TransformDoorObjects.h"

namespace sf {

void registerSawlevel(Registry& r) {
    r.add<CuttedPieceManager>("CuttedPieceManager");
    r.add<GManager>("GManager");
    r.add<PlayerTrigger>("PlayerTrigger");
    r.add<TouchControl>("TouchControl");
    r.add<RayCast>("RayCast");
    r.add<Grinder>("Grinder");
    r.add<BlackHole>("BlackHole");
    r.add<Baloncuk>("Baloncuk");
    r.add<BubbleGenerator>("BubbleGenerator");
    r.add<Destroy>("Destroy");
    r.add<TransformDoorDiamonds>("TransformDoorDiamonds");
    r.add<TransformDoorManager>("TransformDoorManager");
    r.add<TransformDoorObjects>("TransformDoorObjects");
    r.add<DiamondsTransform>("DiamondsTransform");
    r.add<SawColourSwatch>("SawColourSwatch");
}

void registerSawlevelChecks(SceneChecks& checks) {
    checks.add([](const std::string& sceneFile, World&, const SceneIndex& index,
                  std::vector<std::string>& errors, std::vector<std::string>&) {
        for (const SceneObject* o : index.holding<CuttedPieceManager>())
            for (const std::string& problem : CuttedPieceManager::validate(*o))
                errors.push_back(sceneFile + ": " + o->path() + ": " + problem);
    });
}

} // namespace sf
