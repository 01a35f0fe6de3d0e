// Late-frame work: runs after routines and tweens, so it acts on the pose they left behind.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"

#include <vector>

namespace sf {

// Follows a weighted blend of source transforms, each with a translation offset in the
// source's own space: each late frame, while enabled and active, the position becomes the
// weighted average of source.position + source.rotation * offset and the rotation the
// weighted blend of the sources' rotations. Sources that are gone or weigh nothing are
// skipped; with no weight left it leaves the object alone. translationOffsets[i] belongs to
// sources[i] (missing entries are zero). The scene chooses which world axes it drives (the
// others keep the object's own values, so that other code may own them, such as a runner's
// sideways follow of x), and `weight` (0..1) blends from the pose the object has when the
// late work runs to the constrained one. A source that is itself constrained is solved first
// in the same late pass, so a chain of constraints follows its head without a frame of lag
// per link whatever order the constraints were made in.
class ParentConstraint : public Component {
public:
    struct Source {
        Ref<Transform> transform;
        float weight = 1;
    };
    // sources (objects), weights, translationOffsets, constraintActive, weight,
    // translateX/Y/Z, rotateX/Y/Z
    void describe(Fields& f) override;
    void onCreate() override; // takes the transforms of the source objects a scene named
    void onLateFrame() override;
    std::vector<Source> sources;
    std::vector<Vec3> translationOffsets;
    bool constraintActive = true;
    float weight = 1;
    bool translateX = true, translateY = true, translateZ = true;
    bool rotateX = true, rotateY = true, rotateZ = true; // Euler axes

private:
    void solve();
    void apply(); // this constraint alone, its sources already solved
    long solvedFrame_ = -1;
    bool solving_ = false; // on the solver's stack: a cycle of constraints stops here
    // The source objects as a scene file names them. A loader resolves references once the
    // whole scene exists, after describe() has returned, so this must outlive the call.
    std::vector<Ref<SceneObject>> sceneSources_;
    Quat maskRotation(const Quat& own, const Quat& constrained) const;
};

} // namespace sf
