/*
 * Turns the trigger callbacks of the hub character into actions: contact with money destroys the
 * pickup and credits the wallet, staying in a zone starts a payment or takes a ball, leaving
 * undoes the highlight and the full notice. Payments depend on two pieces of shared state, the
 * released flag that JoystickControl writes and the onProcess latch that it clears when the
 * character walks. Ball taking is paced separately through lastCollectionTime.
 */
#include "movement/IdleCharacter.h"

#include "economy/BuyNewArea.h"
#include "economy/MoneyManager.h"
#include "economy/UpgradeArea.h"
#include "frame/Tags.h"
#include "frame/Vibrations.h"
#include "movement/BallDistributorManager.h"
#include "movement/JoystickControl.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Fields.h"
#include "platform/scene/WarnOnce.h"
#include "platform/scene/World.h"
#include "platform/ui/Graphic.h"

#include <cmath>

namespace sf {

namespace {
constexpr double kBallSpacingSeconds = 0.3;
// Game time comes in whole physics steps: a spacing of exactly 0.3 s must not pass as more
// through rounding.
constexpr double kTimeEpsilon = 1e-5;
constexpr double kBurstSeconds = 3;
constexpr float kHighlightAlpha = 200.0f / 255.0f;
constexpr float kPlainAlpha = 100.0f / 255.0f;

bool isZone(const SceneObject& o) {
    return o.compareTag(Tags::UpgradeSpeed) || o.compareTag(Tags::NewArea);
}
} // namespace

void IdleCharacter::describe(Fields& f) {
    f.field("moneyInstantiateSystem", moneyInstantiateSystem);
    f.field("maxBallCount", maxBallCount);
    f.field("fullText", fullText);
    f.method("InstantiateMoney", [this] { InstantiateMoney(); });
}

void IdleCharacter::onSceneStart() {
    const std::string at = object().path() + ": IdleCharacter: ";
    playerJoystick = getComponent<JoystickControl>();
    if (!playerJoystick) world().log().warning(at + "expected a JoystickControl on the object");
    ballDistributorManager = world().findComponent<BallDistributorManager>();
    if (Transform* point = transform().find("MoneyStackPoint"))
        ballStackPoint = &point->object();
    else
        world().log().warning(at + "expected a child \"MoneyStackPoint\"; no ball can be carried");
}

void IdleCharacter::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag(Tags::Money)) return;
    Vibrations::Light();
    SetMoney(other);
}

void IdleCharacter::SetMoney(Collider& other) {
    SceneObject& pickup = other.object();
    // Name and position are read before the pickup is destroyed, as the trace and the coin's
    // starting point need them.
    const Vec3 at = pickup.transform().position();
    const auto mm = [](float v) { return std::round(static_cast<double>(v) * 1000) / 1000; }; // readable
    world().trace().emit("money_collected", {{"object", pickup.name()}, {"x", mm(at.x)}, {"z", mm(at.z)}});
    world().destroy(pickup);
    if (MoneyManager* wallet = MoneyManager::Instance())
        wallet->CreateMoney(1, true, at);
    else
        warnOnce(object(), "the scene has no MoneyManager; collected money credits nothing");
}

// Runs repeatedly while the contact lasts, so everything below must bear repetition: the highlight
// sets the same alpha again, payment is held back by onProcess, balls by the time test and the
// full event by fullShown_.
void IdleCharacter::onTriggerStay(Collider& other) {
    SceneObject& zone = other.object();
    if (isZone(zone)) highlight(zone, kHighlightAlpha);
    const JoystickControl* stick = playerJoystick.get();
    if (!stick || !stick->isRelase) return;
    if (zone.compareTag(Tags::UpgradeSpeed)) {
        if (onProcess) return;
        if (auto* area = zone.getComponent<UpgradeArea>())
            area->SetMoneyToUpgradeArea();
        else
            warnOnce(zone, "a zone tagged \"UpgradeSpeed\" needs an UpgradeArea");
        // Set even when the component is missing, so a stop makes one attempt whatever comes of
        // it.
        onProcess = true;
    } else if (zone.compareTag(Tags::NewArea)) {
        if (onProcess) return;
        if (auto* area = zone.getComponent<BuyNewArea>())
            area->UnlockNewArea();
        else
            warnOnce(zone, "a zone tagged \"NewArea\" needs a BuyNewArea");
        onProcess = true;
    } else if (zone.compareTag(Tags::RafBallArea)) {
        const float now = static_cast<float>(world().time());
        // With steps of 0.02 s, a gap of 0.30 s is refused and one of 0.32 s passes.
        if (!(now - lastCollectionTime > kBallSpacingSeconds + kTimeEpsilon)) return;
        const int n = static_cast<int>(stackingBallList.size());
        if (n < maxBallCount) {
            if (BallDistributorManager* shelf = ballDistributorManager.get())
                shelf->GetBall();
            else
                warnOnce(zone, "the scene has no BallDistributorManager; no ball can be taken");
            // The time is stamped whether or not a ball was handed over, so an unsuccessful
            // request waits out the spacing too.
            lastCollectionTime = now;
        } else if (n == maxBallCount) {
            if (SceneObject* text = fullText.get()) text->setActive(true);
            if (!fullShown_) world().trace().emit("stack_full", {{"balls", n}});
            fullShown_ = true;
        }
    }
}

void IdleCharacter::onTriggerExit(Collider& other) {
    SceneObject& zone = other.object();
    if (isZone(zone)) {
        Vibrations::Light();
        onProcess = false;
        highlight(zone, kPlainAlpha);
    } else if (zone.compareTag(Tags::RafBallArea)) {
        if (SceneObject* text = fullText.get()) text->setActive(false);
        fullShown_ = false;
    }
}

void IdleCharacter::InstantiateMoney() {
    if (!moneyInstantiateSystem) {
        warnOnce(object(), "moneyInstantiateSystem is not set; no money burst is shown");
        return;
    }
    // Each call makes its own clone with its own delayed destroy, so bursts can overlap without
    // cutting each other short.
    SceneObject& burst = world().instantiate(*moneyInstantiateSystem, transform().position(), identityQuat());
    burst.setActive(true);
    world().destroy(burst, kBurstSeconds);
}

// Each lookup is guarded by the one before it, so a zone lacking Canvas, ImageBg or the Image ends
// in the same warning, and the payment still goes ahead.
void IdleCharacter::highlight(SceneObject& zone, float alpha) {
    Transform* canvas = zone.transform().find("Canvas");
    Transform* bg = canvas ? canvas->find("ImageBg") : nullptr;
    Image* image = bg ? bg->object().getComponent<Image>() : nullptr;
    if (image)
        image->color.a = alpha;
    else
        warnOnce(zone, "expected an Image on \"Canvas/ImageBg\" of the zone");
}

void IdleCharacter::warnOnce(const SceneObject& about, const std::string& what) {
    // The key joins handle and text: the same complaint about another zone is still reported,
    // while a repeat about this one, which onTriggerStay would produce again and again, is not.
    sf::warnOnce(warned_, std::pair(about.handleId(), what), about, "IdleCharacter", what);
}

} // namespace sf
