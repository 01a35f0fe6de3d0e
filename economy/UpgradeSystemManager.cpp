/*
 * Turns clicks on the upgrade buttons into purchases. Scene start writes the resets and the button
 * count before it runs the base's start, which works from both. InitObjects then ties each button
 * found to its handler, and the four handlers share Purchase. Purchase makes its checks before its
 * first write, so a refused click leaves store and labels as they were. After a payment the store,
 * the labels, the level controller and the colours follow in that order, since later steps rely on
 * what earlier ones stored.
 */
#include "economy/UpgradeSystemManager.h"

#include "economy/MoneyFormat.h"
#include "economy/MoneyManager.h"
#include "frame/HapticManager.h"
#include "frame/Key.h"
#include "frame/LevelController.h"
#include "frame/Sounds.h"
#include "frame/UIManager.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace sf {

namespace {

// The whole number a price label shows: an optional '-' and decimal digits, nothing else.
std::optional<int> parseWholeNumber(std::string_view text) {
    // from_chars stops at the first character it cannot use, so the end pointer has to be compared
    // too: "250" gives 250, while "250$" and "12.5" give nothing. A number beyond int sets ec and
    // gives nothing as well.
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

} // namespace

void UpgradeSystemManager::describe(Fields& f) {
    UpgradeSystemBaseManager::describe(f);
    f.method("OnClickUpgrade1", [this] { OnClickUpgrade1(); });
    f.method("OnClickUpgrade2", [this] { OnClickUpgrade2(); });
    f.method("OnClickUpgrade3", [this] { OnClickUpgrade3(); });
    f.method("OnClickUpgrade4", [this] { OnClickUpgrade4(); });
    f.method("CloseButtons", [this] { CloseButtons(); });
}

void UpgradeSystemManager::onSceneStart() {
    // The level controller resets its capacity and size upgrades at its own start.
    SettingsStore& store = world().store();
    // These writes come before the base's start, which sets the levels and prices up from the
    // store; done later, the panel would still show the last scene's values.
    store.setInt(Key::Button1_Level, 0);
    store.setInt(Key::Button2_Level, 0);
    store.setFloat(Key::Button1_Money, 0);
    store.setFloat(Key::Button2_Money, 0);
    // A controller that names no positive count leaves the scene's own upgradeButtonCount in
    // force. The count has to be settled before the base's start switches the buttons on.
    if (const auto* controller = world().findComponent<LevelController>())
        if (const int wanted = controller->upgradeButtons(); wanted > 0) upgradeButtonCount = wanted;
    UpgradeSystemBaseManager::onSceneStart();
    UIManager::OnStart.subscribe(GameStatus(this, &UpgradeSystemManager::CloseButtons));
}

void UpgradeSystemManager::InitObjects() {
    UpgradeSystemBaseManager::InitObjects();
    using Handler = void (UpgradeSystemManager::*)();
    static constexpr Handler handlers[] = {
        &UpgradeSystemManager::OnClickUpgrade1, &UpgradeSystemManager::OnClickUpgrade2,
        &UpgradeSystemManager::OnClickUpgrade3, &UpgradeSystemManager::OnClickUpgrade4};
    // The base has just found the buttons, so this must follow its InitObjects; a button the scene
    // lacks is skipped. The listener holds a Ref instead of a bare pointer and looks the panel up
    // at each click, so a click without a panel does nothing.
    for (int n = 1; n <= 4; ++n)
        if (Button* button = upgradeButton(n).button.get())
            button->onClick().addListener(
                [panel = Ref<UpgradeSystemManager>(this), handler = handlers[n - 1]] {
                    if (UpgradeSystemManager* p = panel.get()) (p->*handler)();
                });
}

void UpgradeSystemManager::OnClickUpgrade1() {
    Purchase(1);
}
void UpgradeSystemManager::OnClickUpgrade2() {
    Purchase(2);
}
void UpgradeSystemManager::OnClickUpgrade3() {
    Purchase(3);
}
void UpgradeSystemManager::OnClickUpgrade4() {
    Purchase(4);
}

void UpgradeSystemManager::CloseButtons() {}

// With a wallet of 120, a price of 100 and a step of 50, a button at level 1 goes to level 2, the
// wallet drops to 20 and the next price is 150.
void UpgradeSystemManager::Purchase(int number) {
    UpgradeButton b = upgradeButton(number);
    // Checked first: the level must not rise for a price that nobody can take.
    if (!MoneyManager::Instance()) {
        Warn("no MoneyManager in the scene: upgrade " + std::to_string(number) + " cannot be bought");
        return;
    }
    SettingsStore& store = world().store();
    Text* priceLabel = b.moneyText.get();
    const std::optional<int> shownPrice = priceLabel ? parseWholeNumber(priceLabel->text) : std::nullopt;
    if (!shownPrice) {
        Warn("the price label of upgrade " + std::to_string(number) + " is not a whole number (\"" +
             (priceLabel ? priceLabel->text : std::string("no label")) + "\"): the purchase is refused");
        return;
    }
    // A price of 100.4 labelled 100 is refused to a wallet of 100.2: the label is covered, the
    // price is not. Because the test is negated, an amount or price that is not a number is
    // refused too.
    const float wallet = store.getFloat(Key::Money);
    const float price = store.getFloat(b.moneyKey);
    // The label is the price rounded; the stored price is what gets paid, so it must be
    // covered as well, or a fractional price could take more than the wallet holds.
    if (!(wallet >= static_cast<float>(*shownPrice) && wallet >= price)) {
        world().sound().play(Sounds::Refusal);
        return;
    }

    // One more level would overflow the int.
    if (store.getInt(b.levelKey) >= kTopLevel) {
        Warn("upgrade " + std::to_string(number) + " stands at its highest level; it sells no more");
        return;
    }
    const int level = store.getInt(b.levelKey) + 1;
    store.setInt(b.levelKey, level);
    SetMoney(price);
    // A negative price step can bring the price down to 0 but no further.
    const float nextPrice =
        std::clamp(price + static_cast<float>(b.increasingMoneyAmountPerLevel), 0.0f, kTopPrice);
    store.setFloat(b.moneyKey, nextPrice);
    // The next click parses this text again, so the label has to follow the stored price.
    if (priceLabel) priceLabel->text = formatMoney(nextPrice, moneyFormat());
    if (Text* levelLabel = b.levelText.get()) levelLabel->text = "LVL " + std::to_string(level);
    world().trace().emit("upgrade", {{"button", number}, {"level", level}, {"price", price}});
    world().sound().play(Sounds::Purchase);

    if (auto* controller = world().findComponent<LevelController>()) controller->upgradeBought(number);
    if (number <= 3) HapticManager::Haptic(HapticType::Selection); // button 4 is felt by nobody
    // The payment already made the wallet recolour the panel, but against the old price. This
    // second pass uses the new one: with 120 left after paying 100, a next price of 150 now dims
    // the button.
    SetUpgradeSystem();
}

} // namespace sf
