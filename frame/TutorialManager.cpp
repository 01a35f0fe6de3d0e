/*
 * Shows one hint at a time through a routine that closes the open hint, waits, shows its own,
 * waits again and closes, with the tutorial field as the only record of what is open.
 */
#include "frame/TutorialManager.h"

#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"

#include <utility>

namespace sf {

void TutorialManager::describe(Fields& f) {
    f.field("tutorial", tutorial);
}

void TutorialManager::OpenTutorial(std::string name, float remainingTime, float startingTime) {
    startRoutine(OpenTutorialByName(std::move(name), remainingTime, startingTime));
}

Routine TutorialManager::OpenTutorialByName(std::string name, float time, float startingTime) {
    CloseTutorial();
    co_await wait(startingTime);
    // Looked up only after the delay; an unknown name ends the routine with the earlier hint
    // already closed.
    Transform* hint = transform().find(name);
    if (!hint) co_return;
    tutorial = &hint->object();
    hint->object().setActive(true);
    co_await wait(time);
    // If hint A opens for 5 s and B replaces it after 3 s, A's routine closes B about 2 s later.
    CloseTutorial();
}

void TutorialManager::CloseTutorial() {
    SceneObject* open = tutorial.get();
    if (!open) return;
    open->setActive(false);
    tutorial = nullptr;
}

} // namespace sf
