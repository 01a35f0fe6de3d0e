// The piece field: the scene object that holds every cuttable piece of a saw-cutting level.
// Its direct children are colour groups named by colour index ("0", "1", ...), in that order
// and without gaps, followed by an optional "-1" group (pieces that match no saw) and an
// optional "Finish" object. A piece matches a saw when its parent's name equals the saw's
// colour index, so cutting a piece means detaching it, and recolouring the field renames
// the groups.
//
// At scene start the field prepares its pieces (name, registration); a piece gets its trail
// when it is first cut (GiveTrail), since a still piece draws none. During play
// it tells the level controller how many uncut pieces each colour still has, tells the saw
// the palette number of a colour, and can recolour itself to one colour (a colour door).
// validate() lists what a field needs of its scene, for `sawfield check`.
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"
#include "platform/schedule/Routine.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

struct Material;
class Template;

// The names of the field's children that are no colour group, as the level maker writes them
// and the field reads them.
struct PieceGroups {
    PieceGroups() = delete;
    static constexpr std::string_view noColour = "-1"; // pieces that match no saw until a recolouring
    static constexpr std::string_view finish = "Finish";
    static constexpr std::string_view rigid = "rigid"; // kinematic bodies released by the first cut
};

class CuttedPieceManager : public Component {
public:
    void describe(Fields& f) override; // Indexxes, SawMaterialsIndexes, SupposedToMaterialOfPieces, HasRigid
    // Prepares the pieces and makes their colliders solid.
    void onSceneStart() override;

    // Remaining active pieces per colour position. A group whose name is not a colour index
    // is left out (with one warning naming it).
    std::vector<int> GetPieceCountByColorIndex();
    // The colour index whose palette number is `index`; "0" when none has it.
    std::string GetRealIndex(int index) const;
    // Once per field (scene start makes the first call): every registered piece's collider solid.
    void SetTriggerUpToIndex(const std::string& index);
    // Recolours and renames the whole field to `index`, spread over frames.
    void SetSameIndexOfAll(const std::string& index);
    // Hangs the level's trail below `piece` the first time a piece of this field (one of a
    // group other than "Finish" at scene start) is cut; nothing for any other object.
    void GiveTrail(SceneObject& piece);

    // Problems of a field's scene content, one readable line each; empty when it is sound.
    static std::vector<std::string> validate(const SceneObject& field);
    // A colour index or palette number: the whole text a decimal integer.
    static bool parseIndex(std::string_view text, int& value);

    std::vector<std::string> Indexxes;                       // colour index per colour position
    std::vector<std::string> SawMaterialsIndexes;            // palette number per colour index
    std::vector<const Material*> SupposedToMaterialOfPieces; // piece material per colour index
    // Registered pieces per colour group, in child order; never shrinks (dead entries stay).
    std::vector<std::vector<Ref<SceneObject>>> parcalar;
    bool HasRigid = false; // the "rigid" child waits kinematic for the first cut
    bool x = false;        // SetTriggerUpToIndex has run

private:
    Routine SetSameIndexNumerator(std::string index);
    void paint(SceneObject& piece, const Material* m) const;
    std::set<std::string> warned_; // the keys of the warnings given (warnOnce)
    const Template* trail_ = nullptr;
    // The pieces prepared at scene start, sorted, and whether each has its trail yet.
    std::vector<HandleId> prepared_;
    std::vector<bool> trailGiven_;
};

} // namespace sf
