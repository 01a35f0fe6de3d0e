// Render data that the game touches. Headless runs draw nothing, but the values are kept,
// traced where it matters, and a window front-end reads them.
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

class Animator : public Component {
public:
    void describe(Fields& f) override; // controller, bools
    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;
    std::string controller;

private:
    std::map<std::string, bool> bools_;
};

// Follows a weighted blend of source transforms, each with a translation offset in the
// source's own space.
class ParentConstraint : public Component {
public:
    struct Source {
        Ref<Transform> transform;
        float weight = 1;
    };
    void describe(Fields& f) override; // sources, weights, translationOffsets, constraintActive
    void onLateFrame() override;
    std::vector<Source> sources;
    std::vector<Vec3> translationOffsets;
    bool constraintActive = true;
    float weight = 1;
};

} // namespace sf
