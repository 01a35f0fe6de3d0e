// Design-time guard for the level designer's tools: CreateLevelEditorManager clones the
// level-editor manager template once. The template is set on a LevelEditor in a scene;
// editing that field in the level editor copies it to the shared static, which is what
// CreateLevelEditorManager clones. No game code runs any of this in play.
#pragma once

#include "frame/Singleton.h"

namespace sf {

class Template;

class LevelEditor : public Singleton<LevelEditor> {
public:
    void describe(Fields& f) override; // levelEditorManager
    void onEditorEdit() override;      // copies levelEditorManager to the shared template

    // Clones the shared template unless "LevelEditorManager(Clone)" exists already, in
    // which case it writes a warning and creates nothing.
    static void CreateLevelEditorManager();

    const Template* levelEditorManager = nullptr;

private:
    inline static const Template* _levelEditorManager = nullptr;
};

} // namespace sf
