#include "render/SceneRenderer.h"

#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/visual/MeshNames.h"
#include "platform/visual/Renderers.h"
#include "render/GlShader.h"
#include "render/MeshGeometry.h"

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace sf {

namespace {

// Texels a row of the float textures holds (the shader has the same); an instance takes four
// of them, a mesh's vertex two.
constexpr int kRowTexels = 1024;
constexpr int kInstanceTexels = 4;

// World coordinates are left-handed; the GL view is right-handed: positions keep x and y
// and negate z once, in the view matrix, so models stay as the world has them.
const char* kVertex = R"(#version 330 core
uniform highp sampler2D meshVertices; // position, then normal, of each vertex
uniform highp sampler2D instances;    // the model matrix's top three rows, then the colour
uniform int vertexCount;              // the mesh's; an index counts on from copy to copy
uniform int firstInstance;
uniform mat4 viewProjection;
uniform vec3 lightDirection;
uniform vec3 cameraPosition;
out vec4 shade;
const int kRow = 1024;
ivec2 texel(int i) {
    return ivec2(i % kRow, i / kRow);
}
void main() {
    int instance = firstInstance + gl_VertexID / vertexCount;
    int corner = gl_VertexID - (gl_VertexID / vertexCount) * vertexCount;
    vec4 position = vec4(texelFetch(meshVertices, texel(2 * corner), 0).xyz, 1.0);
    vec3 normal = texelFetch(meshVertices, texel(2 * corner + 1), 0).xyz;
    vec4 r0 = texelFetch(instances, texel(4 * instance), 0);
    vec4 r1 = texelFetch(instances, texel(4 * instance + 1), 0);
    vec4 r2 = texelFetch(instances, texel(4 * instance + 2), 0);
    vec4 color = texelFetch(instances, texel(4 * instance + 3), 0);
    vec3 world = vec3(dot(r0, position), dot(r1, position), dot(r2, position));
    // R*S without shear: the inverse transpose is R*S^-1, that is M scaled by 1/s^2 per axis.
    mat3 m = mat3(r0.x, r1.x, r2.x, r0.y, r1.y, r2.y, r0.z, r1.z, r2.z);
    vec3 inverseSquares = 1.0 / max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
    vec3 n = normalize(m * (normal * inverseSquares));
    vec3 toCamera = normalize(cameraPosition - world);
    if (dot(n, toCamera) < 0.0) n = -n; // two-sided: thin shapes and open ends light alike
    float diffuse = max(dot(n, -lightDirection), 0.0);
    float facing = 1.0 - max(dot(n, toCamera), 0.0);
    float rim = facing * facing * facing * 0.15;
    shade = vec4(min(color.rgb * (0.55 + 0.5 * diffuse) + rim, vec3(1.0)), color.a);
    gl_Position = viewProjection * vec4(world, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec4 shade;
out vec4 fragment;
void main() {
    fragment = shade;
}
)";

// A float texture of `rows` full rows read with texelFetch: exact texels, no filtering (which
// float textures need not offer).
GLuint floatTexture(int rows, const float* texels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kRowTexels, rows, 0, GL_RGBA, GL_FLOAT, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

int rowsFor(std::size_t texels) {
    return static_cast<int>((texels + kRowTexels - 1) / kRowTexels);
}

glm::mat4 localMatrix(const Transform& t) {
    glm::mat4 m = glm::translate(glm::mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation());
    return glm::scale(m, t.localScale());
}

glm::mat4 pose(const Vec3& position, const Quat& rotation) {
    return glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation);
}

} // namespace

SceneRenderer::SceneRenderer() {
    program_ = buildProgram(kVertex, kFragment, "scene");
    viewProjection_ = glGetUniformLocation(program_, "viewProjection");
    lightDirection_ = glGetUniformLocation(program_, "lightDirection");
    cameraPosition_ = glGetUniformLocation(program_, "cameraPosition");
    vertexCount_ = glGetUniformLocation(program_, "vertexCount");
    firstInstance_ = glGetUniformLocation(program_, "firstInstance");
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "meshVertices"), 0);
    glUniform1i(glGetUniformLocation(program_, "instances"), 1);
    glUseProgram(0);
    GLint mostTexels = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &mostTexels);
    mostRows_ = std::max(1, int(mostTexels));
    // The vertex shader reads everything from textures; a core context still draws with a
    // vertex array bound: one with no attributes, only the element buffer of the mesh drawn.
    glGenVertexArrays(1, &vao_);
    for (const std::string& name : meshNames()) {
        const auto geometry = buildMesh(name);
        std::vector<glm::vec4> texels;
        texels.reserve(geometry->vertices.size() * 2);
        for (const MeshVertex& v : geometry->vertices) {
            texels.emplace_back(v.position, 0);
            texels.emplace_back(v.normal, 0);
        }
        const int rows = rowsFor(texels.size());
        texels.resize(std::size_t(rows) * kRowTexels, glm::vec4(0));
        GpuMesh g;
        g.vertices = floatTexture(rows, glm::value_ptr(texels[0]));
        g.vertexCount = static_cast<GLint>(geometry->vertices.size());
        g.indices = geometry->indices;
        glGenBuffers(1, &g.elements);
        meshes_.emplace(name, std::move(g));
    }
}

SceneRenderer::~SceneRenderer() {
    for (auto& [name, g] : meshes_) {
        glDeleteTextures(1, &g.vertices);
        glDeleteBuffers(1, &g.elements);
    }
    glDeleteTextures(1, &instanceTexture_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

void SceneRenderer::collect(const World& world, const SceneObject& object, const glm::mat4& parent) {
    if (!object.activeInHierarchy() || object.isDestroyed()) return;
    const Transform& t = object.transform();
    glm::mat4 m = parent * localMatrix(t);
    // A body the last step moved is drawn part of the way from where the step found it.
    if (const RigidBody* body = object.getComponent<RigidBody>(); body && !body->isKinematic()) {
        const RigidBody::StepPose& before = body->poseBeforeStep();
        if (before.step == physicsStep_ && before.version == t.version()) {
            const float a = static_cast<float>(remainder_);
            const Vec3 position = glm::mix(before.position, t.position(), a);
            const Quat rotation = glm::slerp(before.rotation, t.rotation(), a);
            m = pose(position, rotation) * glm::inverse(pose(t.position(), t.rotation())) * m;
        }
    }
    for (const MeshRenderer* r : object.getComponents<MeshRenderer>()) {
        if (!r->enabled()) continue;
        auto it = meshes_.find(r->mesh);
        if (it == meshes_.end()) continue; // the loader refuses unknown names; code may not
        const Material* material = r->material();
        const Color c = material ? material->color : Color{0.75f, 0.75f, 0.75f, 1};
        const Placed placed{glm::dot(Vec3(m[3]) - eye_, forward_),
                            {{glm::row(m, 0), glm::row(m, 1), glm::row(m, 2)}, {c.r, c.g, c.b, c.a}}};
        (c.a < 0.999f ? it->second.seeThrough : it->second.solid).push_back(placed);
    }
    for (const Transform* child : t.children())
        collect(world, child->object(), m);
}

// Appends a batch's instances in the order they are drawn: solid ones nearest first (the
// depth test then spares the pixels behind them), see-through ones farthest first (each blends
// over what is behind it).
void SceneRenderer::queue(GpuMesh& mesh, bool seeThrough) {
    std::vector<Placed>& list = seeThrough ? mesh.seeThrough : mesh.solid;
    if (list.empty()) return;
    std::sort(list.begin(), list.end(), [seeThrough](const Placed& a, const Placed& b) {
        return seeThrough ? a.depth > b.depth : a.depth < b.depth;
    });
    batches_.push_back({&mesh, instances_.size(), list.size(), seeThrough});
    for (const Placed& p : list)
        instances_.push_back(p.instance);
    list.clear();
}

// Makes the mesh's element buffer hold at least `count` copies of its triangles, growing to the
// next power of two: a scene's counts settle, and the buffer is written only when they grow.
void SceneRenderer::holdCopies(GpuMesh& mesh, std::size_t count) {
    if (count <= mesh.copies) return;
    std::size_t copies = 1;
    while (copies < count)
        copies *= 2;
    std::vector<std::uint32_t> all;
    all.reserve(copies * mesh.indices.size());
    for (std::size_t k = 0; k < copies; ++k)
        for (std::uint32_t i : mesh.indices)
            all.push_back(static_cast<std::uint32_t>(k * std::size_t(mesh.vertexCount) + i));
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(std::uint32_t)),
                 all.data(), GL_STATIC_DRAW);
    mesh.copies = copies;
}

void SceneRenderer::drawBatches(SceneDrawStats& stats) {
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE1);
    const std::size_t perRow = kRowTexels / kInstanceTexels;
    // As many instances as the texture can hold at a time: ample for any scene, and more still draw.
    const std::size_t window = std::size_t(mostRows_) * perRow;
    for (std::size_t start = 0; start < instances_.size(); start += window) {
        const std::size_t count = std::min(window, instances_.size() - start);
        const int rows = rowsFor(count * kInstanceTexels);
        if (rows > instanceRows_) { // grown to the next power of two, as the scenes need
            int grown = 1;
            while (grown < rows)
                grown *= 2;
            glDeleteTextures(1, &instanceTexture_);
            instanceRows_ = std::min(grown, mostRows_);
            instanceTexture_ = floatTexture(instanceRows_, nullptr);
        }
        glBindTexture(GL_TEXTURE_2D, instanceTexture_);
        instances_.resize(std::max(instances_.size(), start + std::size_t(rows) * perRow)); // whole rows
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kRowTexels, rows, GL_RGBA, GL_FLOAT,
                        glm::value_ptr(instances_[start].rows[0]));
        for (const Batch& b : batches_) {
            const std::size_t first = std::max(b.first, start),
                              end = std::min(b.first + b.count, start + count);
            if (first >= end) continue;
            // Solid first, writing depth; then see-through, blended, testing depth only.
            if (b.seeThrough) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, b.mesh->vertices);
            glActiveTexture(GL_TEXTURE1);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.mesh->elements);
            holdCopies(*b.mesh, end - first);
            glUniform1i(vertexCount_, b.mesh->vertexCount);
            glUniform1i(firstInstance_, static_cast<GLint>(first - start));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - first) * b.mesh->indices.size()),
                           GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
            stats.instances += static_cast<int>(end - first);
        }
    }
    instances_.clear();
    batches_.clear();
}

SceneDrawStats SceneRenderer::draw(const World& world, Vec2 widen, Vec3 eyeOffset) {
    SceneDrawStats stats;
    const Camera* camera = world.mainCamera();
    if (!camera) return stats;
    const Transform& eye = camera->transform();
    const Vec3 eyeAt = eye.position() + eye.rotation() * eyeOffset;
    const glm::mat4 flipZ = glm::scale(glm::mat4(1), Vec3(1, 1, -1));
    const glm::mat4 view = flipZ * glm::inverse(pose(eyeAt, eye.rotation()));
    const float aspect = static_cast<float>(world.screenWidth()) / static_cast<float>(world.screenHeight());
    // The screen's own frustum, grown by `widen` about its centre: the screen's picture keeps
    // its place and scale inside a wider view, so the camera's screen points still land on it.
    const float n = camera->nearClip;
    const float halfHeight = n * std::tan(glm::radians(camera->fieldOfView) * 0.5f) * widen.y;
    const float halfWidth = n * std::tan(glm::radians(camera->fieldOfView) * 0.5f) * aspect * widen.x;
    const glm::mat4 projection =
        glm::frustum(-halfWidth, halfWidth, -halfHeight, halfHeight, n, camera->farClip);

    remainder_ = world.stepRemainder();
    physicsStep_ = world.physics().stepCount();
    eye_ = eyeAt;
    forward_ = eye.rotation() * Vec3(0, 0, 1);
    for (const SceneObject* root : world.roots())
        collect(world, *root, glm::mat4(1));
    for (bool seeThrough : {false, true})
        for (auto& [name, g] : meshes_)
            queue(g, seeThrough);

    glUseProgram(program_);
    const glm::mat4 vp = projection * view;
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(vp));
    // From above, a little left and in front of the scene, as a studio key light.
    const Vec3 light = glm::normalize(Vec3(0.35f, -0.8f, 0.5f));
    glUniform3fv(lightDirection_, 1, glm::value_ptr(light));
    const Vec3 cameraPosition = eyeAt;
    glUniform3fv(cameraPosition_, 1, glm::value_ptr(cameraPosition));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Meshes wind counter-clockwise seen from outside; the view's flip of z makes that
    // clockwise on screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    drawBatches(stats);
    glDepthMask(GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    return stats;
}

} // namespace sf
