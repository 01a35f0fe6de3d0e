// `sawfield bake`: the level editor's handlers run at design time. The scene is built in a
// scratch world (no lifecycle), every component's onEditorEdit() runs (depth-first, in
// component order), and what they changed goes back into the scene file: an object's
// "active" flag, and each described field whose value now differs from the loaded one (for a
// template instance's root, as an override). Everything else of the file stays as it was.
// A change that a scene file cannot hold (deep inside a template instance, a new object) is
// not written but listed in `notes`.
#pragma once

#include <string>
#include <vector>

namespace sf {

class Registry;

struct BakeResult {
    std::vector<std::string> errors;  // when not empty, the file was left alone
    std::vector<std::string> changes; // "file: objects[3].components[0].fields.diamondIndex: 0 -> 2"
    std::vector<std::string> notes;
    bool written = false; // the file was rewritten (only when something changed)
    bool ok() const { return errors.empty(); }
};

// `buildFile` gives the templates, assets and layers; the scene file need not be in its list.
[[nodiscard]] BakeResult bakeScene(const std::string& sceneFile, const std::string& buildFile,
                                   const Registry& registry);
// The same, for callers that want only the error lines; true when it went well.
[[nodiscard]] bool bakeScene(const std::string& sceneFile, const std::string& buildFile,
                             const Registry& registry, std::vector<std::string>& errors);

} // namespace sf
