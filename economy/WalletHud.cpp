/*
 * Watches the wallet by polling: each frame compares the amount with the previous frame's, adds a
 * rise to the earned count and rewrites the end labels if the count changed. Without a wallet at
 * scene start it stays idle.
 */
#include "economy/WalletHud.h"

#include "economy/MoneyFormat.h"
#include "economy/MoneyManager.h"
#include "frame/LevelLabel.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Graphic.h"

namespace sf {

void WalletHud::describe(Fields& f) {
    f.field("earnedLabels", earnedLabels);
    f.field("earnedFormat", earnedFormat);
}

void WalletHud::onSceneStart() {
    MoneyManager* wallet = object().getComponent<MoneyManager>();
    if (!wallet) wallet = world().findComponent<MoneyManager>();
    wallet_ = Ref<MoneyManager>(wallet);
    if (!wallet) return;
    if (Text* label = wallet->moneyText.get())
        label->text = formatMoney(wallet->money(), wallet->moneyFormat());
    // Money brought into the scene is the baseline, not earnings.
    last_ = wallet->money();
    showEarned();
}

void WalletHud::onFrame() {
    MoneyManager* wallet = wallet_.get();
    if (!wallet) return;
    // Amounts of 500, 530, 510 and 515 in successive frames count 30 + 5 = 35. A gain and a spend
    // within one frame are seen as their difference.
    if (wallet->money() > last_) {
        earned_ += wallet->money() - last_;
        shown_ = false;
    }
    last_ = wallet->money();
    if (!shown_) showEarned();
}

void WalletHud::showEarned() {
    const std::string format = wallet_ ? wallet_->moneyFormat() : std::string(kDefaultMoneyFormat);
    for (const Ref<SceneObject>& o : earnedLabels)
        if (SceneObject* line = o.get())
            if (Text* label = line->getComponent<Text>())
                label->text = fillIn(earnedFormat, "money", formatMoney(earned_, format));
    shown_ = true;
}

} // namespace sf
