// What the idle hub's three kinds of zone share: the zone's child "Canvas" with its fill
// "Image", price label "TextMP", "NotEnough" notice and "ImageBg" background, the content
// "NewArea" that a purchase reveals, the trace of payments, and the check of that layout.
// The zone's object name is part of its store keys, so it must be unique among the scene's
// zones and not empty (checkZoneNames; `sawfield check` refuses a scene that breaks it).
//
// A missing part is said once, at scene start, and the zone does without it.
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Json.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/schedule/Routine.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

class HubBuyer;
class Image;
class MoneyManager;
class SceneObject;
class Text;
class World;

class Zone : public Component {
public:
    // The problems of a zone's layout, one line each ("expected a child \"Canvas/TextMP\""), for check.
    static std::vector<std::string> validate(const SceneObject& zone, bool needsNewArea);
    // Two zones of one name, or a zone without a name, among `zones` (one line per problem).
    static std::vector<std::string> checkZoneNames(const std::vector<const SceneObject*>& zones);

    // sharedAcrossScenes, which a subclass's describe() adds to its own fields.
    void describe(Fields& f) override;
    virtual const char* kind() const = 0; // the component's name, for messages and the trace

    Ref<Image> fillImage; // "Canvas/Image"
    Ref<Text> textMP;     // "Canvas/TextMP"
    bool isOpenProcess = false;
    // Set by the designer on zones of one name in several scenes that are meant to be one
    // purchase (the speed bought in one hub holds in all); `check` refuses a shared name without it.
    bool sharedAcrossScenes = false;

protected:
    // Finds the parts below "Canvas" (and "NewArea" when the kind reveals it), warning once
    // about each missing one.
    void findParts(bool needsNewArea);
    SceneObject* canvas() const { return canvas_.get(); }
    SceneObject* newArea() const { return newArea_.get(); }
    void setNotEnough(bool shown);
    void showPrice(const std::string& text);
    float fill() const;
    void setFill(float amount);
    // Reveals the content for good: "Canvas" off, "NewArea" on.
    void reveal();
    // The component on the object named "Player" (warning once, from the first zone, when the
    // scene has no such object).
    template <class T> T* playerComponent(const char* what);
    void warn(const std::string& what) const;
    void emit(std::string_view event, Json fields) const;
    // The one-payment attempt of BuyNewArea and UpgradeArea: with the wallet holding `price`
    // it pays, stores what was bought (purchased()) in the same frame, so that the payment and
    // the purchase reach the store in one commit or not at all, plays the character's money
    // burst and starts SetFill, which only shows it; else it shows "NotEnough" for a second. A
    // second call while one runs is ignored, and so is a price that is not a number of 0 or more.
    void tryPayment(float price, HubBuyer* buyer);
    // Stores what a payment bought; called in the payment's frame.
    virtual void purchased() {}
    // The zone's int under prefix + name through the store's typed read (a value of the other
    // type keeps what it can), held in [lo, hi]. A value that had to be mended is said once and
    // written back, so that the next read is clean. Absent: `absent`, nothing written.
    int storedInt(const char* prefix, int absent, int lo, int hi);
    // The same for a float, within [lo, hi]: a value beyond them, or not a number, becomes
    // `outside` when given, else the nearer bound (not a number: lo).
    float storedFloat(const char* prefix, float absent, float lo, float hi,
                      std::optional<float> outside = std::nullopt);
    // The scene's wallet; said once when the scene has none.
    MoneyManager* wallet();
    // "250$" for 250.7: the whole-number part of a price and a dollar sign.
    static std::string wholePriceLabel(float price);
    std::string key(const char* prefix) const { return prefix + object().name(); }

    // The fill routine of the one-payment zones: fills "Image" in about a second with a
    // smooth-damp step per frame, then calls filled().
    static Routine SetFill(Ref<Zone> zone);
    virtual void filled() {}
    // Hides "NotEnough" after a second and lets the zone be tried again.
    static Routine SetFalse(Ref<Zone> zone);

private:
    SceneObject* findPlayer();
    Ref<SceneObject> canvas_, notEnough_, newArea_;
    float fill_ = 0; // the fill when the zone has no "Image"
    bool partsFound_ = false;
    bool warnedNoWallet_ = false;
};

template <class T> T* Zone::playerComponent(const char* what) {
    SceneObject* player = findPlayer();
    if (!player) return nullptr;
    T* found = player->getComponent<T>();
    if (!found) warn(std::string("the object named \"Player\" has no ") + what);
    return found;
}

} // namespace sf
