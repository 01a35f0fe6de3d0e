#include "economy/Register.h"

#include "economy/MoneyManager.h"
#include "economy/UpgradeSystemManager.h"
#include "platform/scene/Registry.h"

namespace sf {

void registerEconomy(Registry& r) {
    r.add<MoneyManager>("MoneyManager");
    r.add<UpgradeSystemManager>("UpgradeSystemManager");
}

} // namespace sf
