// Placeholder until the user interface lands.
#include "platform/Ui.h"

namespace sf {
void UiSystem::dispatchPointer() {}
} // namespace sf
