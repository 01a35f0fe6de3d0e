// Render data that the game touches. Headless runs draw nothing, but the values are kept
// and a window front-end reads them.
#pragma once

#include "platform/core/InlineList.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"

#include <string>
#include <vector>

namespace sf {

struct Material;

class MeshRenderer final : public Component {
public:
    void describe(Fields& f) override; // mesh, materials
    std::string mesh = "cube";
    InlineList<const Material*> materials; // nearly always one: held in place
    const Material* material() const { return materials.empty() ? nullptr : materials.front(); }
};

// The renderer of a particle effect: the material its particles take.
class ParticleRenderer final : public Component {
public:
    void describe(Fields& f) override; // material
    const Material* material = nullptr;
};

class TrailRenderer final : public Component {
public:
    void describe(Fields& f) override; // time, width
    float time = 0.5f;
    float width = 0.1f;
};

} // namespace sf
