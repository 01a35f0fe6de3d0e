/*
 * Binds each component type of the frame to the name string it is registered under. The one
 * function works on the registry its caller passes in and keeps no state of its own.
 */
#include "frame/Register.h"

#include "frame/CurrentGameState.h"
#include "frame/HapticManager.h"
#include "frame/HintUntilAction.h"
#include "frame/ItemPointer.h"
#include "frame/LaunchScene.h"
#include "frame/LevelEditor.h"
#include "frame/LevelLabel.h"
#include "frame/LevelManager.h"
#include "frame/LogManager.h"
#include "frame/TutorialManager.h"
#include "frame/UIBaseManager.h"
#include "frame/UIManager.h"
#include "platform/scene/Registry.h"

namespace sf {

void registerFrame(Registry& r) {
    r.add<CurrentGameState>("CurrentGameState");
    r.add<HapticManager>("HapticManager");
    r.add<HintUntilAction>("HintUntilAction");
    r.add<ItemPointer>("ItemPointer");
    r.add<LevelLabel>("LevelLabel");
    r.add<LaunchScene>("LaunchScene");
    r.add<LevelEditor>("LevelEditor");
    r.add<LevelManager>("LevelManager");
    r.add<LogManager>("LogManager");
    r.add<TutorialManager>("TutorialManager");
    // The base overlay and the derived UIManager are registered as separate types, so the name
    // decides whether the taps raise status events.
    r.add<UIBaseManager>("UIBaseManager");
    r.add<UIManager>("UIManager");
}

} // namespace sf
