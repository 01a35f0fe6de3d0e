// Draws the scene: every enabled MeshRenderer on an active object, from the world's main
// camera with its field of view, lit by one soft directional light. Renderers are batched
// by mesh, each instance carrying its own matrix and its material's colour, so a level of
// ten thousand pieces costs a draw call per mesh in use; see-through materials are drawn
// after the solid ones. Bodies the physics moves are placed between their last two steps by
// the world's step remainder, so motion is smooth at any display rate. Reads the world,
// never writes it. Needs a current OpenGL 3.3 core context.
#pragma once

#include "platform/core/Math.h"
#include "render/Gl.h"

#include <glm/glm.hpp>

#include <map>
#include <string>
#include <vector>

namespace sf {

class World;
class SceneObject;

struct SceneDrawStats {
    int drawCalls = 0;
    int instances = 0;
};

class SceneRenderer {
public:
    SceneRenderer(); // uploads every named mesh
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Into the current viewport. The world's screen is `widen` times as wide and tall in it
    // (1, 1: the viewport is the screen; 2, 1: a viewport twice the screen's width), so a
    // wider viewport shows more of the world around the same picture instead of stretching
    // it. `eyeOffset` moves the eye off the camera in the camera's own axes (a shake).
    SceneDrawStats draw(const World& world, Vec2 widen = Vec2(1), Vec3 eyeOffset = Vec3(0));

private:
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
    };
    struct GpuMesh {
        GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
        GLsizei indexCount = 0;
        std::vector<Instance> solid, seeThrough;
    };
    void collect(const World& world, const SceneObject& object, const glm::mat4& parent);
    void drawBatches(bool seeThrough, SceneDrawStats& stats);

    std::map<std::string, GpuMesh, std::less<>> meshes_;
    GLuint program_ = 0;
    GLint viewProjection_ = -1, lightDirection_ = -1, cameraPosition_ = -1;
    double remainder_ = 0;
    long physicsStep_ = 0;
};

} // namespace sf
