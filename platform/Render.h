// Render data that the game touches, and the two late-frame movers that sit with it (spin and
// parent constraint). Headless runs draw nothing, but the values are kept and a window
// front-end reads them. Spin and ParentConstraint run in the frame's late work, after
// routines and tweens, so they act on the poses those left behind.
#pragma once

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

#include <map>
#include <string>
#include <vector>

namespace sf {

struct Material;

class MeshRenderer : public Component {
public:
    void describe(Fields& f) override; // mesh, materials
    std::string mesh = "cube";
    std::vector<const Material*> materials;
    const Material* material() const { return materials.empty() ? nullptr : materials.front(); }
};

// The renderer of a particle effect: the material its particles take.
class ParticleRenderer : public Component {
public:
    void describe(Fields& f) override; // material
    const Material* material = nullptr;
};

class TrailRenderer : public Component {
public:
    void describe(Fields& f) override; // time, width
    float time = 0.5f;
    float width = 0.1f;
};

// Turns its object about `axis`, in the object's own space, by speed x frame time degrees.
class Spin : public Component {
public:
    void describe(Fields& f) override; // axis, speed
    void onLateFrame() override;
    Vec3 axis{0, 0, 1};
    float speed = 360;
};

// The bool parameters of an animation controller. "bools" names the controller's parameters
// (each starts false); setting one it does not name adds it.
class Animator : public Component {
public:
    void describe(Fields& f) override; // controller, bools
    void setBool(const std::string& name, bool value);
    // False for a parameter never set.
    bool getBool(const std::string& name) const;
    std::string controller;

private:
    std::map<std::string, bool> bools_;
};

// Follows a weighted blend of source transforms, each with a translation offset in the
// source's own space: each late frame, while enabled and active, the position becomes the
// weighted average of source.position + source.rotation * offset and the rotation the
// weighted blend of the sources' rotations. Sources that are gone or weigh nothing are
// skipped; with no weight left it leaves the object alone. translationOffsets[i] belongs to
// sources[i] (missing entries are zero). The scene chooses which world axes it drives (the
// others keep the object's own values, so that other code may own them, such as a runner's
// sideways follow of x), and `weight` (0..1) blends from the pose the object has when the
// late work runs to the constrained one.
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
    // The source objects as a scene file names them. A loader resolves references once the
    // whole scene exists, after describe() has returned, so this must outlive the call.
    std::vector<Ref<SceneObject>> sceneSources_;
    Quat maskRotation(const Quat& own, const Quat& constrained) const;
};

} // namespace sf
