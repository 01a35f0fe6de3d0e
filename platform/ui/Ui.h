// The user interface: a screen-space overlay measured in pixels (origin bottom left). Every
// object at or below a Canvas is a UI object; its world position is its pivot point in
// screen pixels and its RectTransform gives the size. The UiSystem hit-tests the pointer at
// the top of each frame, tells Input whether the pointer is over a raycast target, clicks
// buttons and moves the floating joysticks. Include this header for all of it.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ClickEvent.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutRow.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
