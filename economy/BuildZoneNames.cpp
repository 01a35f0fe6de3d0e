/*
 * Groups zones by name as scenes are added one at a time, then looks for groups that reach into
 * more than one scene. The first entry of a group comes from the scene added earliest and serves
 * as the yardstick: the others are compared with it, and the messages point back to it. The result
 * covers only what has been added so far, so the scenes go in before the problems are asked for.
 */
#include "economy/BuildZoneNames.h"

#include "economy/Zone.h"
#include "platform/scene/SceneIndex.h"

#include <algorithm>

namespace sf {

void BuildZoneNames::add(const std::string& sceneFile, const SceneIndex& index) {
    if (!scenes_.insert(sceneFile).second) return;
    for (const SceneObject* o : index.holding<Zone>())
        for (const Zone* zone : o->getComponents<Zone>())
            if (!o->name().empty()) // a nameless zone is the scene's own error
                byName_[o->name()].push_back({sceneFile, o->path(), zone->kind(), zone->sharedAcrossScenes});
}

std::vector<std::string> BuildZoneNames::problems() const {
    std::vector<std::string> out;
    for (const auto& named : byName_) {
        const std::string& name = named.first;
        const std::vector<Entry>& entries = named.second; // a plain reference: lambdas take it
        const auto inOtherScene = [&](const Entry& e) { return e.scene != entries.front().scene; };
        if (std::none_of(entries.begin(), entries.end(), inOtherScene)) continue;
        // One unmarked zone spoils the whole group: with A and B marked shared and C not, each in
        // its own scene, both B and C are reported against A.
        const bool allShared =
            std::all_of(entries.begin(), entries.end(), [](const Entry& e) { return e.shared; });
        const Entry& first = entries.front();
        for (const Entry& e : entries) {
            if (!inOtherScene(e)) continue;
            const std::string at = e.scene + ": " + e.path + ": ";
            const std::string other = first.scene + ": " + first.path;
            // Kind is tested before the flag because sharing cannot excuse a mismatch; a zone gets
            // at most one line.
            if (e.kind != first.kind)
                out.push_back(at + "a " + e.kind + " named \"" + name + "\" like the " + first.kind + " at " +
                              other + "; zones of different kinds need names of their own (their store " +
                              "keys would overwrite each other)");
            else if (!allShared)
                out.push_back(at + "the zone name \"" + name + "\" is used at " + other +
                              " too, so the two share what they store; expected a name of its own, or " +
                              "sharedAcrossScenes set on every zone of that name to share it on purpose");
        }
    }
    return out;
}

} // namespace sf
