// Zone names across the scenes of a build. A zone's store keys are a prefix and its name, so
// zones of one name in two scenes share what they store: bought in one hub, bought in all.
// That is refused unless every one of them says it is shared on purpose (`sharedAcrossScenes`),
// and zones of different kinds never share a name, whatever they say: their keys would
// overwrite each other with values of another meaning and type. (Within one scene a name is
// unique anyway: Zone::checkZoneNames.)
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace sf {

class SceneIndex;

class BuildZoneNames {
public:
    // The zones of one built scene; a scene the build lists twice counts once.
    void add(const std::string& sceneFile, const SceneIndex& index);
    // One line per zone that shares its name with a zone of an earlier scene and may not.
    std::vector<std::string> problems() const;

private:
    struct Entry {
        std::string scene, path, kind;
        bool shared = false;
    };
    std::map<std::string, std::vector<Entry>> byName_; // in the order the scenes were added
    std::set<std::string> scenes_;
};

} // namespace sf
