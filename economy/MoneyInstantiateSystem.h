// The money burst played at the character when it pays at a zone: the idle character clones
// the template that carries this component, activates the clone and destroys it 3 s later;
// at scene start (the clone's activation) it sends eight bills from "PathInstantiatePoint",
// clones of the child "PathMoney", 0.05 s apart, each living 0.65 s. The bill's own motion
// belongs to "PathMoney".
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"
#include "platform/schedule/Routine.h"

namespace sf {

class SceneObject;

class MoneyInstantiateSystem : public Component {
public:
    void onSceneStart() override; // finds the children and starts SpawnMoney

    Ref<SceneObject> pathMoney;       // "PathMoney": one bill
    Ref<SceneObject> moneySpawnPoint; // "PathInstantiatePoint": where the bills start

    static constexpr int kBills = 8;

private:
    static Routine SpawnMoney(Ref<MoneyInstantiateSystem> self);
};

} // namespace sf
