/*
 * Hands a template from an edited component to a static function that clones it, at most once
 * while the clone lives. The static pointer is needed because CreateLevelEditorManager has no
 * instance to read the field from.
 */
#include "frame/LevelEditor.h"

#include "platform/scene/Build.h"
#include "platform/scene/Fields.h"
#include "platform/scene/World.h"

namespace sf {

void LevelEditor::describe(Fields& f) {
    f.field("levelEditorManager", levelEditorManager);
    f.method("CreateLevelEditorManager", [] { CreateLevelEditorManager(); });
}

void LevelEditor::onEditorEdit() {
    _levelEditorManager = levelEditorManager;
}

void LevelEditor::CreateLevelEditorManager() {
    World* world = World::current();
    if (!world) return;
    // An inactive clone exists too: look at every live object, not only the active ones.
    bool exists = false;
    world->visitAll([&](SceneObject& o) {
        exists = o.name() == "LevelEditorManager(Clone)";
        // Stops the visit at the first match; a further object would overwrite `exists` with its
        // own result.
        return !exists;
    });
    if (exists) {
        world->log().warning("You already have an Level Editor Manager --Quorvelini--");
        return;
    }
    // Still null until onEditorEdit has copied a template across.
    if (!_levelEditorManager) {
        world->log().warning("LevelEditor: no levelEditorManager template has been set in the level editor");
        return;
    }
    world->instantiate(*_levelEditorManager);
}

} // namespace sf
