#include "economy/Register.h"

#include "economy/BuyNewArea.h"
#include "economy/BuyNewThing.h"
#include "economy/MoneyInstantiateSystem.h"
#include "economy/MoneyManager.h"
#include "economy/MoneyThrower.h"
#include "economy/UpgradeArea.h"
#include "economy/UpgradeSystemManager.h"
#include "economy/WalletHud.h"
#include "platform/scene/Registry.h"

namespace sf {

void registerEconomy(Registry& r) {
    r.add<MoneyManager>("MoneyManager");
    r.add<UpgradeSystemManager>("UpgradeSystemManager");
    r.add<BuyNewArea>("BuyNewArea");
    r.add<UpgradeArea>("UpgradeArea");
    r.add<BuyNewThing>("BuyNewThing");
    r.add<MoneyInstantiateSystem>("MoneyInstantiateSystem");
    r.add<MoneyThrower>("MoneyThrower");
    r.add<WalletHud>("WalletHud");
}

} // namespace sf
