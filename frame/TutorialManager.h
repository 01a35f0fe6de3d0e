// Tutorial hints: named hint objects, direct children of this component's object, shown
// one at a time. OpenTutorial shows a hint after a delay and hides it after a time, by a
// routine on this object. Several routines may overlap: they share the one open hint, so a
// routine that starts closes an earlier one's hint, and a routine that ends closes
// whatever hint is open then.
#pragma once

#include "frame/Singleton.h"
#include "platform/core/Handle.h"
#include "platform/schedule/Routine.h"

#include <string>

namespace sf {

class SceneObject;

class TutorialManager : public Singleton<TutorialManager> {
public:
    void describe(Fields& f) override; // tutorial
    // Starts OpenTutorialByName(name, remainingTime, startingTime) on this object.
    void OpenTutorial(std::string name, float remainingTime, float startingTime);

    Ref<SceneObject> tutorial; // the hint open now, or none

private:
    // Closes the open hint, waits startingTime (0 = the next frame), shows the child `name`
    // (nothing if there is none), waits `time` and closes the open hint.
    Routine OpenTutorialByName(std::string name, float time, float startingTime);
    void CloseTutorial();
};

} // namespace sf
