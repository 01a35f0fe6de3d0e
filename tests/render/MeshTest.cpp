// The named meshes: every name the loader accepts has a shape to draw, and a scene naming a
// mesh nobody can draw is refused with the file and the place.
#include "../support/TempDir.h"
#include "app/Content.h"
#include "platform/visual/MeshNames.h"
#include "render/MeshGeometry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sf {
namespace {

namespace fs = std::filesystem;

TEST(MeshTest, EveryNamedMeshHasTrianglesWoundOutwardsWithUnitNormals) {
    for (const std::string& name : meshNames()) {
        const auto mesh = buildMesh(name);
        ASSERT_TRUE(mesh) << name;
        ASSERT_GE(mesh->indices.size(), 3u) << name;
        EXPECT_EQ(mesh->indices.size() % 3, 0u) << name;
        for (std::uint32_t i : mesh->indices)
            ASSERT_LT(i, mesh->vertices.size()) << name;
        for (const MeshVertex& v : mesh->vertices)
            ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << name;
        // Drawing culls back faces: each triangle winds so that its own normal points where
        // its vertices' normals do, out of the shape.
        for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
            const MeshVertex& a = mesh->vertices[mesh->indices[t]];
            const MeshVertex& b = mesh->vertices[mesh->indices[t + 1]];
            const MeshVertex& c = mesh->vertices[mesh->indices[t + 2]];
            const Vec3 wound = glm::cross(b.position - a.position, c.position - a.position);
            const float sides = glm::length(b.position - a.position) * glm::length(c.position - a.position);
            if (glm::length(wound) <= 1e-4f * sides) continue; // a sliver at a pole
            ASSERT_GT(glm::dot(wound, a.normal + b.normal + c.normal), 0) << name << ", triangle " << t / 3;
        }
    }
    EXPECT_FALSE(buildMesh("teapot"));
}

TEST(MeshTest, AnUnknownMeshNameIsAnErrorNamingFileAndPlace) {
    const fs::path dir = processTempDir("sawfield-meshtest");
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/a.json", "scenes/b.json"]})";
    std::ofstream(dir / "scenes/a.json") << R"({"name": "A", "objects": []})";
    std::ofstream(dir / "scenes/b.json") << R"({"name": "B", "objects": [
        {"name": "Ok", "components": [{"type": "MeshRenderer", "fields": {"mesh": "saw-blade-2"}}]},
        {"name": "Pot", "components": [{"type": "MeshRenderer", "fields": {"mesh": "teapot"}}]}]})";
    int scenes = 0;
    const std::vector<std::string> errors = checkGameBuild((dir / "build.json").string(), scenes);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("scenes/b.json: objects[1].components[0].fields.mesh: expected one of \"cube\""),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find("got \"teapot\""), std::string::npos) << errors[0];
    fs::remove_all(dir);
}

} // namespace
} // namespace sf
