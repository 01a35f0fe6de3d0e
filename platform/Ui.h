// The user interface: a screen-space overlay measured in pixels (origin bottom left). Every
// object at or below a Canvas is a UI object; its world position is its pivot point in
// screen pixels and its RectTransform gives the size. The UiSystem hit-tests the pointer at
// the top of each frame, tells Input whether the pointer is over a raycast target, clicks
// buttons and moves the floating joysticks. Include this header for all of it.
#pragma once

#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/CanvasGroup.h"
#include "platform/ClickEvent.h"
#include "platform/FloatingJoystick.h"
#include "platform/Graphic.h"
#include "platform/RectTransform.h"
#include "platform/UiSystem.h"
