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

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstddef>

namespace sf {

namespace {

// World coordinates are left-handed; the GL view is right-handed: positions keep x and y
// and negate z once, in the view matrix, so models stay as the world has them.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in mat4 model;
layout(location = 6) in vec4 color;
uniform mat4 viewProjection;
out vec3 worldNormal;
out vec3 worldPosition;
out vec4 tint;
void main() {
    vec4 p = model * vec4(position, 1.0);
    // R*S without shear: the inverse transpose is R*S^-1, that is M scaled by 1/s^2 per axis.
    mat3 m = mat3(model);
    vec3 inverseSquares = 1.0 / max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
    worldNormal = m * (normal * inverseSquares);
    worldPosition = p.xyz;
    tint = color;
    gl_Position = viewProjection * p;
}
)";

const char* kFragment = R"(#version 330 core
in vec3 worldNormal;
in vec3 worldPosition;
in vec4 tint;
uniform vec3 lightDirection;
uniform vec3 cameraPosition;
out vec4 fragment;
void main() {
    vec3 n = normalize(worldNormal);
    vec3 toCamera = normalize(cameraPosition - worldPosition);
    if (dot(n, toCamera) < 0.0) n = -n; // two-sided: thin shapes and open ends light alike
    float diffuse = max(dot(n, -lightDirection), 0.0);
    float rim = pow(1.0 - max(dot(n, toCamera), 0.0), 3.0) * 0.15;
    vec3 lit = tint.rgb * (0.55 + 0.5 * diffuse) + rim;
    fragment = vec4(min(lit, vec3(1.0)), tint.a);
}
)";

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
    for (const std::string& name : meshNames()) {
        const auto geometry = buildMesh(name);
        GpuMesh g;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(geometry->vertices.size() * sizeof(MeshVertex)),
                     geometry->vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glGenBuffers(1, &g.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(geometry->indices.size() * sizeof(std::uint32_t)),
                     geometry->indices.data(), GL_STATIC_DRAW);
        g.indexCount = static_cast<GLsizei>(geometry->indices.size());
        glGenBuffers(1, &g.instances);
        glBindBuffer(GL_ARRAY_BUFFER, g.instances);
        for (int column = 0; column < 4; ++column) {
            glEnableVertexAttribArray(2 + column);
            glVertexAttribPointer(
                2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                reinterpret_cast<void*>(offsetof(Instance, model) + column * sizeof(glm::vec4)));
            glVertexAttribDivisor(2 + column, 1);
        }
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offsetof(Instance, color)));
        glVertexAttribDivisor(6, 1);
        glBindVertexArray(0);
        meshes_.emplace(name, std::move(g));
    }
}

SceneRenderer::~SceneRenderer() {
    for (auto& [name, g] : meshes_) {
        glDeleteBuffers(1, &g.vertices);
        glDeleteBuffers(1, &g.indices);
        glDeleteBuffers(1, &g.instances);
        glDeleteVertexArrays(1, &g.vao);
    }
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
        Instance instance{m, {c.r, c.g, c.b, c.a}};
        (c.a < 0.999f ? it->second.seeThrough : it->second.solid).push_back(instance);
    }
    for (const Transform* child : t.children())
        collect(world, child->object(), m);
}

void SceneRenderer::drawBatches(bool seeThrough, SceneDrawStats& stats) {
    for (auto& [name, g] : meshes_) {
        std::vector<Instance>& list = seeThrough ? g.seeThrough : g.solid;
        if (list.empty()) continue;
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.instances);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(Instance)), list.data(),
                     GL_STREAM_DRAW);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(list.size()));
        ++stats.drawCalls;
        stats.instances += static_cast<int>(list.size());
        list.clear();
    }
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
    for (const SceneObject* root : world.roots())
        collect(world, *root, glm::mat4(1));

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
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    drawBatches(false, stats);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawBatches(true, stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    return stats;
}

} // namespace sf
