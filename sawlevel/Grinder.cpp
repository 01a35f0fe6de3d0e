/*
 * Turns each collected object into money, an effect and sometimes a coin, all within
 * onTriggerEnter. The object's tag decides whether it counts and how much it pays; clearing the
 * tag and hiding the object ends its part. Payment goes through the level controller, while the
 * wallet is read before and after to show the gain.
 */
#include "sawlevel/Grinder.h"

#include "economy/MoneyManager.h"
#include "frame/HapticManager.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Requirements.h"
#include "platform/scene/World.h"
#include "platform/visual/Renderers.h"
#include "sawlevel/GManager.h"

namespace sf {

void Grinder::describe(Fields& f) {
    f.field("CoinTemplate", CoinTemplate);
    f.field("BloodVfx", BloodVfx);
}

void Grinder::onSceneStart() {
    _GManager = world().findComponent<GManager>();
    const std::string at = object().path() + ": ";
    if (!_GManager)
        world().log().warning(at + "the scene has no GManager; what the grinder collects earns nothing");
    if (!CoinTemplate) world().log().warning(at + "Grinder.CoinTemplate is not set; no coins are tossed");
    if (!BloodVfx) world().log().warning(at + "Grinder.BloodVfx is not set; no grinding effect is shown");
}

void Grinder::onTriggerEnter(Collider& other) {
    SceneObject& o = other.object();
    // A copy, because the object's tag is cleared below while the original value still decides the
    // pay.
    const std::string tag = o.tag();
    if (tag != "ReadyForCoin" && tag != "baloncuk" && tag != "diamond") return;
    GManager* controller = _GManager.get();
    if (tag == "baloncuk") {
        // Must come before BaloncukGoes, which counts the objects that still carry the tag.
        o.setTag("Untagged");
        if (controller) controller->BaloncukGoes();
    }
    MoneyManager* wallet = MoneyManager::Instance();
    const float before = wallet ? wallet->money() : 0;
    if (controller) controller->MoneyEarn(tag == "diamond" ? 10 : 2);
    // Shows what the wallet really gained, not the 2 or 10 asked for, and nothing if the balance
    // did not rise.
    if (wallet && wallet->money() > before)
        wallet->ShowEarned(o.transform().position(), wallet->money() - before);
    // Another contact with the same object now fails the tag test, so it is not paid twice.
    o.setTag("Untagged");
    o.setActive(false);
    ++cnt;
    const Vec3 at = o.transform().position();
    if (BloodVfx) {
        SceneObject& vfx = world().instantiate(*BloodVfx, at, o.transform().rotation());
        auto* particles = vfx.getComponentInChildren<ParticleRenderer>();
        auto* renderer = o.getComponent<MeshRenderer>();
        if (renderer && renderer->material()) {
            if (particles) particles->material = renderer->material();
        } else if (!warnedNoMaterial_) {
            // The effect keeps its own colour; said once, as every such object would repeat it.
            world().log().warning(
                o.path() +
                ": a collected object needs a MeshRenderer with a material for the grinding effect");
            warnedNoMaterial_ = true;
        }
        world().destroy(vfx, 2.0);
    }
    // True for catches 1, 3, 5 and so on, so the first one already tosses a coin. The haptic pulse
    // comes even when no coin template is set.
    if (cnt % 2 == 1) {
        HapticManager::Haptic(HapticType::RigidImpact);
        if (CoinTemplate) {
            SceneObject& coin = world().instantiate(*CoinTemplate, at + Vec3(0, -1, 0), identityQuat());
            coin.setActive(true);
            coin.transform().setEulerAngles({-35, 90, 90});
        }
    }
}

void Grinder::requirements(Requirements& r) const {
    r.inScene<GManager>();
}

} // namespace sf
