// The way out of an idle hub: a trigger volume that ends the visit through the overlay's
// success (UIManager::SuccesGame, then continue goes on with the level progression) when the
// character (tag "Player") walks into it, once something of the hub has been bought: a
// BuyNewArea bought or a BuyNewThing paid in full, now or on an earlier visit. Upgrades do not
// count: a speed zone may share its name, and so its level, with the other hubs.
// `gate` (optional) is shown while the exit is still closed.
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"

#include <vector>

namespace sf {

class Collider;
class SceneObject;
class Zone;

class HubExit : public Component {
public:
    void describe(Fields& f) override; // gate
    void onSceneStart() override;      // finds every zone of the scene, shown or not
    void onFrame() override;           // opens once something is bought
    void onTriggerEnter(Collider& other) override { leave(other); }
    void onTriggerStay(Collider& other) override { leave(other); }

    bool isOpen() const { return open_; }

    Ref<SceneObject> gate;

private:
    bool somethingBought() const;
    void leave(Collider& other);
    std::vector<Ref<Zone>> zones_;
    bool open_ = false;
    bool left_ = false;
};

} // namespace sf
