/*
 * Runs a panel of up to four upgrade buttons: it finds their parts by name, mends and labels the
 * stored levels and prices, and tints each button by whether the stored money covers its price.
 * Code that works on a button by number goes through upgradeButton, which gathers that button's
 * keys, numbers and parts in one view. Levels and prices live in the settings store, not in the
 * panel, so each step reads them from there. After the scene start, the wallet has the colours set
 * again whenever it saves.
 */
#include "economy/UpgradeSystemBaseManager.h"

#include "economy/MoneyFormat.h"
#include "economy/MoneyManager.h"
#include "frame/Key.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Requirements.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace sf {

namespace {

constexpr float kAffordableAlpha = 1.0f;
constexpr float kDimmedAlpha = 0.6f;
constexpr Color kPressedWhite{1, 1, 1, 1};
constexpr Color kPressedGrey{0.76f, 0.76f, 0.76f, 1};

// A component on the direct child `name` of `holder`, or nullptr.
template <class T> T* partOf(const SceneObject& holder, std::string_view name) {
    Transform* t = holder.transform().find(name);
    return t ? t->object().getComponent<T>() : nullptr;
}

} // namespace

// The parts of the buttons are not listed as fields, because FindParts looks them up by name at
// scene start.
void UpgradeSystemBaseManager::describe(Fields& f) {
    f.field("upgradeButtonCount", upgradeButtonCount);
    f.field("upgrade1BeginMoney", upgrade1BeginMoney);
    f.field("upgrade1IncreasingMoneyAmountPerLevel", upgrade1IncreasingMoneyAmountPerLevel);
    f.field("upgrade2BeginMoney", upgrade2BeginMoney);
    f.field("upgrade2IncreasingMoneyAmountPerLevel", upgrade2IncreasingMoneyAmountPerLevel);
    f.field("upgrade3BeginMoney", upgrade3BeginMoney);
    f.field("upgrade3IncreasingMoneyAmountPerLevel", upgrade3IncreasingMoneyAmountPerLevel);
    f.field("upgrade4BeginMoney", upgrade4BeginMoney);
    f.field("upgrade4IncreasingMoneyAmountPerLevel", upgrade4IncreasingMoneyAmountPerLevel);
    f.method("SetUpgradeSystem", [this] { SetUpgradeSystem(); });
}

// FindParts assigns through the returned view and later calls read the result back, so its object
// and part members must refer to the panel's own fields, not to copies. The values are matched by
// position: neighbours of one type, such as the two keys or the two texts, could be swapped
// without a compile error.
UpgradeSystemBaseManager::UpgradeButton UpgradeSystemBaseManager::upgradeButton(int number) {
    assert(number >= 1 && number <= 4);
    switch (number) {
    case 1:
        return {1,
                Key::Button1_Level,
                Key::Button1_Money,
                upgrade1BeginMoney,
                upgrade1IncreasingMoneyAmountPerLevel,
                upgrade1Object,
                upgarede1LevelText,
                upgrade1MoneyText,
                upgrade1Button,
                upgrade1Image,
                upgrade1MoneyImage};
    case 2:
        return {2,
                Key::Button2_Level,
                Key::Button2_Money,
                upgrade2BeginMoney,
                upgrade2IncreasingMoneyAmountPerLevel,
                upgrade2Object,
                upgarede2LevelText,
                upgrade2MoneyText,
                upgrade2Button,
                upgrade2Image,
                upgrade2MoneyImage};
    case 3:
        return {3,
                Key::Button3_Level,
                Key::Button3_Money,
                upgrade3BeginMoney,
                upgrade3IncreasingMoneyAmountPerLevel,
                upgrade3Object,
                upgarede3LevelText,
                upgrade3MoneyText,
                upgrade3Button,
                upgrade3Image,
                upgrade3MoneyImage};
    // Takes 4 and, where assert is compiled out, also a number out of range, so that a button is
    // returned in every case.
    default:
        return {4,
                Key::Button4_Level,
                Key::Button4_Money,
                upgrade4BeginMoney,
                upgrade4IncreasingMoneyAmountPerLevel,
                upgrade4Object,
                upgarede4LevelText,
                upgrade4MoneyText,
                upgrade4Button,
                upgrade4Image,
                upgrade4MoneyImage};
    }
}

// Null for a button that has no child in the scene, so the caller must check.
SceneObject* UpgradeSystemBaseManager::buttonObject(int number) {
    return upgradeButton(number).object.get();
}

void UpgradeSystemBaseManager::onSceneStart() {
    if (!MoneyManager::Instance()) Warn("the scene has no MoneyManager: no upgrade can be bought");
    // The order matters: InitObjects finds the buttons and fills in first prices. Before that a
    // fresh button's price reads as 0, and the colours would show it as affordable.
    InitObjects();
    SetUpgradeSystem();
    SetActiveUpgradeButtons();
}

void UpgradeSystemBaseManager::InitObjects() {
    // All four are looked up whatever upgradeButtonCount says, so a button that is not shown still
    // gets its stored level and price.
    for (int n = 1; n <= 4; ++n)
        FindParts(n);
    ConfigureInitializedObjects();
}

void UpgradeSystemBaseManager::FindParts(int number) {
    UpgradeButton b = upgradeButton(number);
    const std::string name = "Upgrade" + std::to_string(number);
    Transform* t = transform().find(name);
    if (!t) {
        // Buttons the panel does not show may be left out of the scene.
        if (number <= upgradeButtonCount)
            Warn("it shows " + std::to_string(upgradeButtonCount) + " buttons but has no child \"" + name +
                 "\"");
        // The null object is what makes Recolour and SetActiveUpgradeButtons pass over this
        // button.
        b.object = nullptr;
        return;
    }
    SceneObject& o = t->object();
    b.object = &o;
    b.button = o.getComponent<Button>();
    b.image = partOf<Image>(o, "Image");
    b.levelText = partOf<Text>(o, "Level");
    b.moneyImage = partOf<Image>(o, "Money");
    b.moneyText = partOf<Text>(o, "MoneyAmount");
    // A missing part is reported but does not stop the panel: the code that uses a part tests it
    // for null first. "MoneyBg" is not asked for here; Recolour tints it where it exists.
    const auto expect = [&](bool found, const char* what) {
        if (!found) world().log().warning(o.path() + ": an upgrade button needs " + what);
    };
    expect(b.button.get(), "a Button on it");
    expect(o.getComponent<Image>(), "an Image on it");
    expect(b.image.get(), "a child \"Image\" with an Image");
    expect(b.levelText.get(), "a child \"Level\" with a Text");
    expect(b.moneyImage.get(), "a child \"Money\" with an Image");
    expect(b.moneyText.get(), "a child \"MoneyAmount\" with a Text");
}

void UpgradeSystemBaseManager::ConfigureInitializedObjects() {
    SettingsStore& store = world().store();
    for (int n = 1; n <= 4; ++n) {
        UpgradeButton b = upgradeButton(n);
        // 0 (or absent) is a fresh button, at level 1; below 0 can only be damage.
        const StoredValue<int> level = store.readInt(b.levelKey);
        // For example, -3 and 0 both become 1 and 7 stays 7. Only -3 is reported, since 0 is the
        // normal state of a new button.
        const int kept = std::max(level.value, 1);
        if (level.value < 0 || !level.problem.empty())
            Mended(b.levelKey,
                   (level.problem.empty() ? "holds " + std::to_string(level.value) : level.problem),
                   std::to_string(kept));
        // Writes only when the level changed or its stored form had a problem, so that the next
        // read finds a plain value.
        if (kept != level.value || !level.problem.empty()) store.setInt(b.levelKey, kept);
        if (Text* label = b.levelText.get()) label->text = "LVL " + std::to_string(store.getInt(b.levelKey));
    }
    // Prices come after the levels because a damaged price is rebuilt from the stored level, which
    // must already be 1 or more.
    for (int n = 1; n <= 4; ++n) {
        UpgradeButton b = upgradeButton(n);
        // 0 (or absent) is a fresh button at its first price. One that would pay the player
        // (below 0, not a finite number) is the price of the button's level.
        const StoredValue<float> price = store.readFloat(b.moneyKey);
        // NaN and infinity fail the first half of the test, a negative price the second.
        if (!(std::isfinite(price.value) && price.value >= 0)) {
            const float atLevel = priceAtLevel(b, store.getInt(b.levelKey));
            Mended(b.moneyKey, "holds " + formatGeneral(price.value), formatGeneral(atLevel));
            store.setFloat(b.moneyKey, atLevel);
        } else if (!price.problem.empty()) {
            // The number itself is usable, so it is kept and written back, and the message names
            // no replacement.
            Mended(b.moneyKey, price.problem, "");
            store.setFloat(b.moneyKey, price.value);
        }
        // Reads the store again rather than using `price`, which is out of date once a branch
        // above has written.
        if (store.getFloat(b.moneyKey) == 0) store.setFloat(b.moneyKey, static_cast<float>(b.beginMoney));
        if (Text* label = b.moneyText.get())
            label->text = formatMoney(store.getFloat(b.moneyKey), moneyFormat());
    }
}

// The price grows by a fixed step for each level above the first: a first price of 100 with a step
// of 50 gives 200 at level 3.
float UpgradeSystemBaseManager::priceAtLevel(const UpgradeButton& b, int level) {
    // The product is taken in double, because a high level times the step could overflow an int.
    // The clamp comes before the cast, so the float never receives more than kTopPrice.
    const double price = b.beginMoney + (static_cast<double>(level) - 1) * b.increasingMoneyAmountPerLevel;
    return static_cast<float>(std::clamp(price, 0.0, static_cast<double>(kTopPrice)));
}

// Only reports the repair; writing the store is left to the caller.
void UpgradeSystemBaseManager::Mended(const char* key, const std::string& problem,
                                      const std::string& readAs) {
    Warn(std::string("the setting \"") + key + "\" " + problem +
         (readAs.empty() ? "" : "; read as " + readAs));
}

void UpgradeSystemBaseManager::SetActiveUpgradeButtons() {
    // Only activates: buttons beyond the count keep the active flag the scene gives them.
    if (upgradeButtonCount < 1 || upgradeButtonCount > 4) {
        // A count out of range is not clamped: 5 activates no button at all, rather than four.
        Warn("upgradeButtonCount is " + std::to_string(upgradeButtonCount) +
             ", expected 1 to 4: no button is shown");
        return;
    }
    for (int n = 1; n <= upgradeButtonCount; ++n)
        if (SceneObject* o = upgradeButton(n).object.get()) o->setActive(true);
}

// The wallet's SaveMoney calls this after it has stored the amount, so the comparison in Recolour
// sees the new money.
void UpgradeSystemBaseManager::SetUpgradeSystem() {
    SetUpgrade1UpgradeSystem();
    SetUpgrade2UpgradeSystem();
    SetUpgrade3UpgradeSystem();
    SetUpgrade4UpgradeSystem();
}

void UpgradeSystemBaseManager::SetUpgrade1UpgradeSystem() {
    Recolour(1);
}
void UpgradeSystemBaseManager::SetUpgrade2UpgradeSystem() {
    Recolour(2);
}
void UpgradeSystemBaseManager::SetUpgrade3UpgradeSystem() {
    Recolour(3);
}
void UpgradeSystemBaseManager::SetUpgrade4UpgradeSystem() {
    Recolour(4);
}

void UpgradeSystemBaseManager::Recolour(int number) {
    UpgradeButton b = upgradeButton(number);
    SceneObject* o = b.object.get();
    if (!o) return;
    const SettingsStore& store = world().store();
    // Compares the stored amount, not the wallet's member, so a change shows only once it is
    // saved. Equal counts as affordable: 100 covers a price of 100.
    const bool affordable = store.getFloat(Key::Money) >= store.getFloat(b.moneyKey);
    const float alpha = affordable ? kAffordableAlpha : kDimmedAlpha;

    if (Button* button = b.button.get()) {
        // Works on a copy of the whole block and changes only the pressed colour, so the button's
        // other state colours stay as they were.
        ColorBlock colors = button->colors();
        // Button 1 never darkens when pressed; the others do only while affordable.
        colors.pressed = affordable && number != 1 ? kPressedGrey : kPressedWhite;
        button->setColors(colors);
    }
    // These three images have their whole colour replaced by white with the alpha, while the
    // background below keeps its own colour and takes only the alpha.
    const Color tint{1, 1, 1, alpha};
    if (Image* own = o->getComponent<Image>()) own->color = tint;
    if (Image* image = b.image.get()) image->color = tint;
    if (Image* image = b.moneyImage.get()) image->color = tint;
    if (number <= 3)
        if (Image* background = partOf<Image>(*o, "MoneyBg")) background->color.a = alpha;
}

// Takes the price as a positive number and passes it on negated. The wallet adds the income level
// to this change as to any other: a price of 100 at income level 3 lowers the amount by 97.
void UpgradeSystemBaseManager::SetMoney(float number) {
    if (MoneyManager* wallet = MoneyManager::Instance())
        wallet->IncreaseMoneyAndWrite(-number);
    else
        Warn("the scene has no MoneyManager to pay " + formatMoney(number, kDefaultMoneyFormat) + " with");
}

// The fallback lets the price labels be written in a scene without a wallet.
std::string UpgradeSystemBaseManager::moneyFormat() const {
    const MoneyManager* wallet = MoneyManager::Instance();
    return wallet ? wallet->moneyFormat() : kDefaultMoneyFormat;
}

void UpgradeSystemBaseManager::Warn(const std::string& what) const {
    world().log().warning(object().path() + ": the upgrade panel: " + what);
}

void UpgradeSystemBaseManager::requirements(Requirements& r) const {
    r.inScene<MoneyManager>();
    // With a count of 3, "Upgrade4" is passed over only when the scene has no such child; if it is
    // there, it must be complete.
    for (int n = 1; n <= 4; ++n) {
        const std::string name = "Upgrade" + std::to_string(n);
        // Buttons the panel does not show may be left out, as FindParts allows.
        if (n > upgradeButtonCount && !transform().find(name)) continue;
        // These are the parts FindParts looks for, written as paths, so a renamed child has to be
        // changed in both places.
        r.component<Button>(name);
        r.component<Image>(name);
        r.component<Image>(name + "/Image");
        r.component<Text>(name + "/Level");
        r.component<Image>(name + "/Money");
        r.component<Text>(name + "/MoneyAmount");
    }
}

} // namespace sf
