// The upgrade panel of the saw level: up to four buttons, each with a level ("LVL n") and a
// price. A button is bought with the wallet's money; it is dimmed while its price is above
// the amount. Levels and prices live in the store under "ButtonN_Level" and "ButtonN_Money"
// (the store is the single source of truth: they are read at every use); after k purchases
// a button is at level k + 1 and costs its first price plus k times its price step.
//
// This base finds the buttons and sets up their levels, prices and colours; the derived
// UpgradeSystemManager adds what the buttons do. Scene layout: the panel's object has the
// children "Upgrade1" to "Upgrade4", each with a Button and an Image, and below it "Image"
// (Image), "Level" (Text), "Money" (Image), "MoneyAmount" (Text, the price) and "MoneyBg"
// (Image). Buttons beyond upgradeButtonCount may be missing.
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"

#include <limits>
#include <string>

namespace sf {

class Button;
class Image;
class SceneObject;
class Text;

class UpgradeSystemBaseManager : public Component {
public:
    void describe(Fields& f) override;                 // upgradeButtonCount, the prices; SetUpgradeSystem
    void requirements(Requirements& r) const override; // the buttons it shows and their parts

    // Virtual slots, in this order.
    // Scene start: InitObjects, SetUpgradeSystem, SetActiveUpgradeButtons.
    void onSceneStart() override;
    // Finds the four buttons' parts, then ConfigureInitializedObjects.
    virtual void InitObjects();

    // Recolours the four buttons for the amount in the store; the wallet calls it after
    // every change, the panel at scene start and after each purchase.
    void SetUpgradeSystem();
    // Spends `number` through the wallet.
    void SetMoney(float number);

    int upgradeButtonCount = 2; // 1 to 4
    int upgrade1BeginMoney = 0;
    int upgrade1IncreasingMoneyAmountPerLevel = 0;
    int upgrade2BeginMoney = 0;
    int upgrade2IncreasingMoneyAmountPerLevel = 0;
    int upgrade3BeginMoney = 0;
    int upgrade3IncreasingMoneyAmountPerLevel = 0;
    int upgrade4BeginMoney = 0;
    int upgrade4IncreasingMoneyAmountPerLevel = 0;

    // The object of button `number` (1 to 4) as found at scene start; null when the scene has none.
    SceneObject* buttonObject(int number);

protected:
    // One button's parts, keys and prices, so that the four share one piece of code.
    struct UpgradeButton {
        int number; // 1 to 4
        const char* levelKey;
        const char* moneyKey;
        int beginMoney;
        int increasingMoneyAmountPerLevel;
        Ref<SceneObject>& object;
        Ref<Text>& levelText;
        Ref<Text>& moneyText;
        Ref<Button>& button;
        Ref<Image>& image;
        Ref<Image>& moneyImage;
    };
    UpgradeButton upgradeButton(int number); // 1 to 4

    // Sets the buttons' levels and prices up from the store; a stored value the panel cannot use
    // is mended, said once and written back.
    void ConfigureInitializedObjects();
    static constexpr int kTopLevel = std::numeric_limits<int>::max();
    static constexpr float kTopPrice = std::numeric_limits<float>::max();
    // The first price plus (level - 1) price steps, held at 0 to kTopPrice.
    static float priceAtLevel(const UpgradeButton& b, int level);
    void Mended(const char* key, const std::string& problem, const std::string& readAs);
    void SetActiveUpgradeButtons();
    void SetUpgrade1UpgradeSystem();
    void SetUpgrade2UpgradeSystem();
    void SetUpgrade3UpgradeSystem();
    void SetUpgrade4UpgradeSystem();

    // The wallet's label format, so that prices read like the amount.
    std::string moneyFormat() const;
    void Warn(const std::string& what) const;

private:
    // Found at scene start under "Upgrade1" to "Upgrade4".
    Ref<SceneObject> upgrade1Object;
    Ref<Text> upgarede1LevelText;
    Ref<Text> upgrade1MoneyText;
    Ref<Button> upgrade1Button;
    Ref<Image> upgrade1Image;
    Ref<Image> upgrade1MoneyImage;
    Ref<SceneObject> upgrade2Object;
    Ref<Text> upgarede2LevelText;
    Ref<Text> upgrade2MoneyText;
    Ref<Button> upgrade2Button;
    Ref<Image> upgrade2Image;
    Ref<Image> upgrade2MoneyImage;
    Ref<SceneObject> upgrade3Object;
    Ref<Text> upgarede3LevelText;
    Ref<Text> upgrade3MoneyText;
    Ref<Button> upgrade3Button;
    Ref<Image> upgrade3Image;
    Ref<Image> upgrade3MoneyImage;
    Ref<SceneObject> upgrade4Object;
    Ref<Text> upgarede4LevelText;
    Ref<Text> upgrade4MoneyText;
    Ref<Button> upgrade4Button;
    Ref<Image> upgrade4Image;
    Ref<Image> upgrade4MoneyImage;

    void FindParts(int number);
    void Recolour(int number);
};

} // namespace sf
