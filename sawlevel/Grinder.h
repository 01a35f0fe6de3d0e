// Pays for everything that falls into it: cut pieces and bubbles 2 units, diamonds 10, each
// with a grinding effect in the object's colour, and a coin tossed for every other catch.
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"

namespace sf {

class GManager;
class Template;

class Grinder : public Component {
public:
    void describe(Fields& f) override;                 // CoinTemplate, BloodVfx
    void requirements(Requirements& r) const override; // a GManager in the scene
    void onSceneStart() override;                      // finds the level controller
    // Collects objects tagged "ReadyForCoin", "baloncuk" or "diamond"; ignores the rest.
    void onTriggerEnter(Collider& other) override;

    const Template* CoinTemplate = nullptr;
    const Template* BloodVfx = nullptr;
    Ref<GManager> _GManager; // weak: the controller may go first at unload
    int cnt = 0;

private:
    bool warnedNoMaterial_ = false;
};

} // namespace sf
