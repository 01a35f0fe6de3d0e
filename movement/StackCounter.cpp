/*
 * Looks the chain up once at scene start and then copies its piece count into the label each
 * frame. If the Text or the chain is absent, nothing is written.
 */
#include "movement/StackCounter.h"

#include "movement/MainPlatformManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Graphic.h"

#include <string>

namespace sf {

void StackCounter::onSceneStart() {
    chain_ = Ref<MainPlatformManager>(world().findComponent<MainPlatformManager>());
}

void StackCounter::onFrame() {
    Text* label = object().getComponent<Text>();
    const MainPlatformManager* chain = chain_.get();
    if (label && chain) label->text = std::to_string(chain->pieceCount());
}

} // namespace sf
