// Draws the scene: every enabled MeshRenderer on an active object, from the world's main
// camera with its field of view, lit by one soft directional light. Renderers are batched
// by mesh, each instance carrying its own matrix and its material's colour, so a level of
// ten thousand pieces costs a draw call per mesh in use; see-through materials are drawn
// after the solid ones, farthest first, and solid ones nearest first, so that what is hidden
// is seldom shaded. A batch is one indexed draw of all its instances' triangles, whose
// vertices the shader reads from two float textures (the mesh's, and the frame's instances)
// by the index: a software renderer pays for every instance of an instanced draw as for a
// draw of its own. The light is worked out per vertex, leaving the pixels little to do. Bodies the physics
// moves are placed between their last two steps by the world's step remainder, so motion is
// smooth at any display rate. Reads the world, never writes it. Needs a current OpenGL 3.3
// core context.
#pragma once

#include "platform/core/Math.h"
#include "render/Gl.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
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
    // As the instance texture holds it: the model matrix's top three rows, then the colour.
    struct Instance {
        glm::vec4 rows[3];
        glm::vec4 color;
    };
    struct Placed {
        float depth; // along the view, for the drawing order
        Instance instance;
    };
    struct GpuMesh {
        GLuint vertices = 0; // texture: position, then normal, of each vertex
        GLint vertexCount = 0;
        std::vector<std::uint32_t> indices; // its triangles
        // Its triangles again for each of `copies` instances, the copy k's indices k vertex
        // counts on: the shader tells the instance from the index, and vertices are reused.
        GLuint elements = 0;
        std::size_t copies = 0;
        std::vector<Placed> solid, seeThrough;
    };
    struct Batch {
        GpuMesh* mesh;
        std::size_t first, count; // in instances_
        bool seeThrough;
    };
    void collect(const World& world, const SceneObject& object, const glm::mat4& parent);
    void queue(GpuMesh& mesh, bool seeThrough);
    void holdCopies(GpuMesh& mesh, std::size_t count);
    void drawBatches(SceneDrawStats& stats);

    std::map<std::string, GpuMesh, std::less<>> meshes_;
    std::vector<Instance> instances_; // this frame's, batch after batch
    std::vector<Batch> batches_;
    GLuint program_ = 0, vao_ = 0, instanceTexture_ = 0;
    int instanceRows_ = 0, mostRows_ = 0;
    GLint viewProjection_ = -1, lightDirection_ = -1, cameraPosition_ = -1, vertexCount_ = -1,
          firstInstance_ = -1;
    Vec3 eye_{0}, forward_{0, 0, 1};
    double remainder_ = 0;
    long physicsStep_ = 0;
};

} // namespace sf
