/*
 * Registers the economy's components by name and adds a scene check for the prices set by the
 * designer. The check walks the zones and the upgrade panels of the scene's index and adds one
 * error line for each bad price, so a single run reports them together. Zones and panels go
 * through the same test and so follow one rule.
 */
#include "economy/Register.h"

#include "economy/BuyNewArea.h"
#include "economy/BuyNewThing.h"
#include "economy/MoneyInstantiateSystem.h"
#include "economy/MoneyManager.h"
#include "economy/MoneyThrower.h"
#include "economy/UpgradeArea.h"
#include "economy/UpgradeSystemManager.h"
#include "economy/WalletHud.h"
#include "frame/SceneChecks.h"
#include "platform/scene/Registry.h"
#include "platform/scene/World.h"

#include <cmath>
#include <sstream>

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

namespace {

// One line when `value` is no price: below 0, or not a finite number.
void checkPrice(const std::string& at, const char* component, const char* field, double value,
                std::vector<std::string>& errors) {
    // Infinity would pass the comparison alone, so finiteness is tested as well. A price of 0
    // passes.
    if (std::isfinite(value) && value >= 0) return;
    // A stream writes -5 as "-5", where std::to_string would give "-5.000000".
    std::ostringstream shown;
    shown << value;
    errors.push_back(at + component + "." + field + " is " + shown.str() +
                     "; expected a price of 0 or more (a finite number)");
}

} // namespace

void registerEconomyChecks(SceneChecks& checks) {
    // Only component fields are read, so the World goes unused, and the second list of strings is
    // left as it is.
    checks.add([](const std::string& sceneFile, World&, const SceneIndex& index,
                  std::vector<std::string>& errors, std::vector<std::string>&) {
        for (const SceneObject* o : index.holding<Zone>()) {
            const std::string at = sceneFile + ": " + o->path() + ": ";
            // The three tests are independent: an object that holds two of these components has
            // both prices checked.
            if (const auto* area = o->getComponent<BuyNewArea>())
                checkPrice(at, "BuyNewArea", "needMoneyCount", area->needMoneyCount, errors);
            if (const auto* up = o->getComponent<UpgradeArea>())
                checkPrice(at, "UpgradeArea", "needMoneyCount", up->needMoneyCount, errors);
            if (const auto* thing = o->getComponent<BuyNewThing>())
                checkPrice(at, "BuyNewThing", "cost", thing->cost, errors);
        }
        for (const SceneObject* o : index.holding<UpgradeSystemBaseManager>()) {
            const std::string at = sceneFile + ": " + o->path() + ": ";
            const auto* p = o->getComponent<UpgradeSystemBaseManager>();
            // The values are ints here, so only one below 0 can fail. The panel's
            // upgradeButtonCount is not consulted, so a bad price on a button the panel does not
            // show is reported too.
            const std::pair<const char*, int> prices[] = {
                {"upgrade1BeginMoney", p->upgrade1BeginMoney},
                {"upgrade1IncreasingMoneyAmountPerLevel", p->upgrade1IncreasingMoneyAmountPerLevel},
                {"upgrade2BeginMoney", p->upgrade2BeginMoney},
                {"upgrade2IncreasingMoneyAmountPerLevel", p->upgrade2IncreasingMoneyAmountPerLevel},
                {"upgrade3BeginMoney", p->upgrade3BeginMoney},
                {"upgrade3IncreasingMoneyAmountPerLevel", p->upgrade3IncreasingMoneyAmountPerLevel},
                {"upgrade4BeginMoney", p->upgrade4BeginMoney},
                {"upgrade4IncreasingMoneyAmountPerLevel", p->upgrade4IncreasingMoneyAmountPerLevel}};
            for (const auto& [field, value] : prices)
                checkPrice(at, "UpgradeSystemManager", field, value, errors);
        }
    });
}

} // namespace sf
