/*
 * A store made by inMemory is a plain SettingsStore owned by the caller.
 */
#include "platform/SettingsStore.h"

namespace sf {
SettingsStore::~SettingsStore() = default;
std::unique_ptr<SettingsStore> SettingsStore::inMemory() { return std::unique_ptr<SettingsStore>(new SettingsStore()); }
} // namespace sf
