/*
 * Takes a zone's payment from the price check to the filled image, and reads and mends the zone's
 * stored values. tryPayment takes the money and calls purchased() before any wait; the SetFill
 * routine then raises the fill frame by frame and calls filled() at the end. isOpenProcess holds
 * off further attempts: SetFalse clears it a second after a refusal, while the paid path here
 * leaves it set. findParts has to run before the display helpers have anything to act on, and they
 * skip parts that are null.
 */
#include "economy/Zone.h"

#include "economy/HubCharacter.h"
#include "economy/MoneyFormat.h"
#include "economy/MoneyManager.h"
#include "frame/Sounds.h"
#include "frame/Vibrations.h"
#include "platform/core/Math.h"
#include "platform/scene/Fields.h"
#include "platform/scene/World.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

namespace sf {

namespace {

constexpr const char* kCanvas = "Canvas";
constexpr const char* kNewArea = "NewArea";
const char* const kCanvasParts[] = {"Image", "TextMP", "NotEnough", "ImageBg"};

std::string quote(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

} // namespace

// Collects the problems instead of stopping at the first, and changes nothing in the scene.
// Without "Canvas" there is one line for the whole group, not one for each part below it.
std::vector<std::string> Zone::validate(const SceneObject& zone, bool needsNewArea) {
    std::vector<std::string> problems;
    const Transform* canvas = zone.transform().find(kCanvas);
    if (!canvas) {
        problems.push_back(
            "expected a child \"Canvas\" holding \"Image\", \"TextMP\", \"NotEnough\" and \"ImageBg\"");
    } else {
        for (const char* part : kCanvasParts) {
            const Transform* t = canvas->find(part);
            const std::string place = std::string("Canvas/") + part;
            if (!t)
                problems.push_back("expected a child " + quote(place));
            else if ((std::string_view(part) == "Image" || std::string_view(part) == "ImageBg") &&
                     !t->object().getComponent<Image>())
                problems.push_back(quote(place) + ": expected an Image on it");
            else if (std::string_view(part) == "TextMP" && !t->object().getComponent<Text>())
                problems.push_back(quote(place) + ": expected a Text on it");
        }
    }
    if (needsNewArea && !zone.transform().find(kNewArea))
        problems.push_back("expected a child \"NewArea\", the content the purchase reveals");
    return problems;
}

// Nameless zones are reported one by one and kept out of the map, so two of them do not also count
// as sharing a name. Three zones called "Speed" give a single line that lists their three paths.
std::vector<std::string> Zone::checkZoneNames(const std::vector<const SceneObject*>& zones) {
    std::vector<std::string> problems;
    std::map<std::string, std::vector<std::string>> byName;
    for (const SceneObject* z : zones) {
        if (z->name().empty())
            problems.push_back(z->path() +
                               ": a zone needs a name (its store keys are a prefix and the name)");
        else
            byName[z->name()].push_back(z->path());
    }
    for (const auto& [name, paths] : byName) {
        if (paths.size() < 2) continue;
        std::string list;
        for (const std::string& p : paths)
            list += (list.empty() ? "" : ", ") + p;
        problems.push_back(list + ": " + std::to_string(paths.size()) + " zones are named " + quote(name) +
                           "; zone names must be unique (they are part of the store keys)");
    }
    return problems;
}

void Zone::describe(Fields& f) {
    f.field("sharedAcrossScenes", sharedAcrossScenes);
}

void Zone::findParts(bool needsNewArea) {
    // Set before the search, so a later call returns at once even if parts were missing. That
    // keeps each warning to one, but parts added afterwards are not picked up.
    if (partsFound_) return;
    partsFound_ = true;
    Transform* canvasT = transform().find(kCanvas);
    if (!canvasT) {
        warn("expected a child \"Canvas\"; the zone shows no fill, price or notice");
    } else {
        canvas_ = &canvasT->object();
        auto part = [&](const char* name) -> SceneObject* {
            Transform* t = canvasT->find(name);
            if (!t) warn(std::string("expected a child \"Canvas/") + name + "\"");
            return t ? &t->object() : nullptr;
        };
        if (SceneObject* o = part("Image")) fillImage = o->getComponent<Image>();
        if (SceneObject* o = part("TextMP")) textMP = o->getComponent<Text>();
        notEnough_ = part("NotEnough");
        // Nothing uses the background later; the call is made for its warning.
        part("ImageBg");
    }
    if (needsNewArea) {
        if (Transform* t = transform().find(kNewArea))
            newArea_ = &t->object();
        else
            warn("expected a child \"NewArea\"; the purchase reveals nothing");
    }
}

void Zone::setNotEnough(bool shown) {
    if (SceneObject* o = notEnough_.get()) o->setActive(shown);
}

void Zone::showPrice(const std::string& text) {
    if (Text* label = textMP.get()) label->text = text;
}

// The image's own amount counts while there is one. Without it fill_ stands in, so SetFill can
// still reach 1 and call filled().
float Zone::fill() const {
    return fillImage ? fillImage->fillAmount : fill_;
}

void Zone::setFill(float amount) {
    fill_ = amount;
    if (Image* image = fillImage.get()) image->fillAmount = amount;
}

void Zone::reveal() {
    if (SceneObject* c = canvas_.get()) c->setActive(false);
    if (SceneObject* n = newArea_.get()) n->setActive(true);
}

SceneObject* Zone::findPlayer() {
    SceneObject* player = world().find("Player");
    // Every zone would say the same: the joystick control says it, else the first zone.
    if (!player && world().findComponent<Zone>() == this && !world().findComponent<HubWalker>())
        warn("the scene has no object named \"Player\"; no zone can be bought");
    return player;
}

void Zone::warn(const std::string& what) const {
    world().log().warning(object().path() + ": " + kind() + ": " + what);
}

void Zone::emit(std::string_view event, Json fields) const {
    Json all = {{"zone", object().name()}, {"kind", kind()}};
    // Copied after the two standard entries, so a caller's field named "zone" or "kind" would
    // replace them.
    for (auto& [k, v] : fields.items())
        all[k] = v;
    world().trace().emit(event, std::move(all));
}

void Zone::tryPayment(float price, HubBuyer* buyer) {
    if (isOpenProcess) return;
    // The price is paid by adding its negative, so a negative price would hand money out. Zero
    // passes and makes the zone free.
    if (!(std::isfinite(price) && price >= 0)) {
        warn("its price " + formatGeneral(price) + " is not a number of 0 or more; it is not for sale");
        return;
    }
    MoneyManager* wallet = this->wallet();
    if (!wallet) return;
    if (wallet->money() >= price) {
        // The flag is still clear here, so a payment the wallet declines leaves the zone open to
        // another try.
        if (!wallet->IncreaseMoneyAndWrite(-price)) return; // not taken: nothing bought
        isOpenProcess = true;
        // Stored before the routine starts: if the zone goes away while the image fills, the
        // purchase stands and just the display is lost.
        purchased();
        Vibrations::Succes();
        world().sound().play(Sounds::Purchase);
        // The amount is read after the payment: a wallet of 300 and a price of 250 trace "money"
        // as 50.
        emit("zone_paid", {{"price", price}, {"money", wallet->money()}});
        if (buyer) buyer->InstantiateMoney();
        startRoutine(SetFill(Ref<Zone>(this)));
    } else {
        // Keeps calls made while the notice is up from repeating the sound and starting more
        // routines.
        isOpenProcess = true;
        Vibrations::Failure();
        world().sound().play(Sounds::Refusal);
        setNotEnough(true);
        emit("zone_refused", {{"price", price}, {"money", wallet->money()}});
        startRoutine(SetFalse(Ref<Zone>(this)));
    }
}

int Zone::storedInt(const char* prefix, int absent, int lo, int hi) {
    SettingsStore& store = world().store();
    const std::string k = key(prefix);
    StoredValue<int> stored = store.readInt(k, absent);
    if (!stored.present) return absent;
    // With bounds 0 to 5, a stored 12 is kept as 5 and reported as "holds 12, expected 0 to 5;
    // read as 5". A problem the typed read already found is reported and written back even if the
    // value lies within the bounds.
    const int kept = std::clamp(stored.value, lo, hi);
    if (kept != stored.value)
        stored.problem = (stored.problem.empty() ? "holds " + std::to_string(stored.value) : stored.problem) +
                         ", expected " + std::to_string(lo) +
                         (hi == std::numeric_limits<int>::max() ? " or more" : " to " + std::to_string(hi)) +
                         "; read as " + std::to_string(kept);
    if (!stored.problem.empty()) {
        warn("the setting " + quote(k) + " " + stored.problem);
        store.setInt(k, kept);
    }
    return kept;
}

float Zone::storedFloat(const char* prefix, float absent, float lo, float hi, std::optional<float> outside) {
    SettingsStore& store = world().store();
    const std::string k = key(prefix);
    StoredValue<float> stored = store.readFloat(k, absent);
    if (!stored.present) return absent;
    const float v = stored.value;
    const bool inside = v >= lo && v <= hi; // false for not a number
    // With bounds 0 to 100, 130 becomes 100 and -5 becomes 0. Not a number fails both comparisons
    // and ends at 0. When `outside` is given it replaces all three, and it is not itself held to
    // the bounds.
    const float kept = inside ? v : outside ? *outside : v > hi ? hi : lo;
    if (!inside)
        stored.problem = (stored.problem.empty() ? "holds " + formatGeneral(v) : stored.problem) +
                         ", expected " + formatGeneral(lo) +
                         (hi == std::numeric_limits<float>::max() ? " or more" : " to " + formatGeneral(hi)) +
                         "; read as " + formatGeneral(kept);
    if (!stored.problem.empty()) {
        warn("the setting " + quote(k) + " " + stored.problem);
        store.setFloat(k, kept);
    }
    return kept;
}

MoneyManager* Zone::wallet() {
    // Looked up at each call, so a wallet that appears later is found; the flag limits the
    // warning, not the search.
    MoneyManager* found = MoneyManager::Instance();
    if (!found && !warnedNoWallet_) warn("the scene has no MoneyManager; nothing can be paid");
    warnedNoWallet_ = warnedNoWallet_ || !found;
    return found;
}

std::string Zone::wholePriceLabel(float price) {
    if (!std::isfinite(price)) return "?$";
    // Every digit of the whole part: a price may reach the float's top, beyond any integer type
    // (+ 0.0 turns a negative zero into 0).
    char digits[64];
    // Truncated first because "%.0f" rounds: 250.7 would print as 251. The largest float has 39
    // digits, which fit the buffer.
    std::snprintf(digits, sizeof digits, "%.0f", std::trunc(static_cast<double>(price)) + 0.0);
    return std::string(digits) + "$";
}

Routine Zone::SetFill(Ref<Zone> zone) {
    // Lives in the routine so that the damping speed carries over from frame to frame.
    float velocity = 0;
    while (zone && zone->fill() < 1) {
        co_await wait(0);
        // The zone can go away during the wait, so the pointer is fetched anew after each one and
        // not kept across it.
        Zone* self = zone.get();
        if (!self) co_return;
        const float dt = static_cast<float>(self->world().deltaTime());
        // A smooth-damp step covers at most about top speed times smoothing time, here 10 * 0.1 *
        // dt = dt. A frame of 0.02 s thus adds about 0.02, and a fill from 0 takes about a second
        // at any frame rate.
        self->setFill(smoothDamp(self->fill(), 1.0f, velocity, 0.1f * dt, 10.0f, dt));
    }
    // A zone whose fill is already 1 gets here without waiting a frame.
    if (Zone* self = zone.get()) self->filled();
}

Routine Zone::SetFalse(Ref<Zone> zone) {
    co_await wait(1.0);
    if (Zone* self = zone.get()) {
        self->setNotEnough(false);
        // From here on tryPayment accepts a new attempt.
        self->isOpenProcess = false;
    }
}

} // namespace sf
