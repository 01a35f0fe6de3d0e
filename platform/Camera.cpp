// Placeholder until the camera lands.
#include "platform/Camera.h"

namespace sf {
void Camera::describe(Fields&) {}
} // namespace sf
