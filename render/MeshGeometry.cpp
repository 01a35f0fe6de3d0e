#include "render/MeshGeometry.h"

#include "platform/visual/MeshNames.h"

#include <cmath>
#include <numbers>
#include <string>

namespace sf {

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

// Builds a mesh from parts placed by a scale and an offset.
class Builder {
public:
    MeshGeometry take() { return std::move(m_); }

    void triangle(MeshVertex a, MeshVertex b, MeshVertex c) {
        const auto base = static_cast<std::uint32_t>(m_.vertices.size());
        m_.vertices.insert(m_.vertices.end(), {a, b, c});
        m_.indices.insert(m_.indices.end(), {base, base + 1, base + 2});
    }
    // A flat face; corners in order around the normal's side.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        const Vec3 n = normalizeSafe(glm::cross(b - a, c - a));
        flatFace({a, b, c, d}, n);
    }
    void flatFace(const std::vector<Vec3>& corners, Vec3 n) {
        const auto base = static_cast<std::uint32_t>(m_.vertices.size());
        for (const Vec3& p : corners)
            m_.vertices.push_back({p, n});
        for (std::uint32_t i = 1; i + 1 < corners.size(); ++i)
            m_.indices.insert(m_.indices.end(), {base, base + i, base + i + 1});
    }

    void box(Vec3 center, Vec3 size) {
        const Vec3 h = size * 0.5f;
        auto p = [&](float x, float y, float z) { return center + Vec3(x * h.x, y * h.y, z * h.z); };
        quad(p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1)); // -z
        quad(p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1));     // +z
        quad(p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1)); // -x
        quad(p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1));     // +x
        quad(p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1));     // +y
        quad(p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1)); // -y
    }

    // A surface of revolution around the y axis through `center`: profile points (radius,
    // height) from bottom to top, smooth around, flat caps where the profile leaves the axis.
    void lathe(Vec3 center, const std::vector<Vec2>& profile, int segments, bool caps = true) {
        for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
            const Vec2 a = profile[i], b = profile[i + 1];
            const Vec2 slope = b - a;
            const Vec2 n2 = glm::length(slope) > 0 ? glm::normalize(Vec2(slope.y, -slope.x))
                                                   : Vec2(1, 0); // outwards for a rising profile
            const auto base = static_cast<std::uint32_t>(m_.vertices.size());
            for (int s = 0; s <= segments; ++s) {
                const float t = kTau * s / segments;
                const Vec3 dir(std::sin(t), 0, std::cos(t));
                const Vec3 n = normalizeSafe(dir * n2.x + Vec3(0, n2.y, 0));
                m_.vertices.push_back({center + dir * a.x + Vec3(0, a.y, 0), n});
                m_.vertices.push_back({center + dir * b.x + Vec3(0, b.y, 0), n});
            }
            for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
                const std::uint32_t i0 = base + 2 * s;
                m_.indices.insert(m_.indices.end(), {i0, i0 + 3, i0 + 1, i0, i0 + 2, i0 + 3});
            }
        }
        if (!caps) return;
        if (profile.front().x > 0)
            disc(center + Vec3(0, profile.front().y, 0), profile.front().x, segments, -1);
        if (profile.back().x > 0) disc(center + Vec3(0, profile.back().y, 0), profile.back().x, segments, +1);
    }
    // A flat disc facing +y (side 1) or -y (side -1).
    void disc(Vec3 center, float radius, int segments, int side) {
        std::vector<Vec3> ring;
        for (int s = 0; s < segments; ++s) {
            const float t = kTau * (side > 0 ? s : segments - s) / segments;
            ring.push_back(center + Vec3(std::sin(t), 0, std::cos(t)) * radius);
        }
        flatFace(ring, Vec3(0, static_cast<float>(side), 0));
    }
    void sphere(Vec3 center, float radius, int segments, int rings) {
        std::vector<Vec2> profile;
        for (int r = 0; r <= rings; ++r) {
            const float a = std::numbers::pi_v<float> * (static_cast<float>(r) / rings - 0.5f);
            const bool pole = r == 0 || r == rings; // exactly on the axis: no inside-out sliver
            profile.push_back({pole ? 0 : std::cos(a) * radius, std::sin(a) * radius});
        }
        // The normals of a sphere point from its centre: smooth, not per band.
        const auto first = m_.vertices.size();
        lathe(center, profile, segments, false);
        for (auto i = first; i < m_.vertices.size(); ++i)
            m_.vertices[i].normal = normalizeSafe(m_.vertices[i].position - center);
    }

    // A prism along z from z0 to z1 over an outline in the xy plane that is star-shaped
    // from the origin (each point sees the centre), its angle rising from +x towards +y.
    void prism(const std::vector<Vec2>& outline, float z0, float z1) {
        std::vector<Vec3> front, back;
        for (auto it = outline.rbegin(); it != outline.rend(); ++it)
            front.push_back({*it, z0});
        for (const Vec2& p : outline)
            back.push_back({p, z1});
        fan(front, {0, 0, z0}, Vec3(0, 0, -1));
        fan(back, {0, 0, z1}, Vec3(0, 0, 1));
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
            quad({b, z0}, {b, z1}, {a, z1}, {a, z0});
        }
    }
    // A flat ring along z: inner and outer radius, smooth sides.
    void ring(float inner, float outer, float z0, float z1, int segments) {
        for (int s = 0; s < segments; ++s) {
            const float t0 = kTau * s / segments, t1 = kTau * (s + 1) / segments;
            const Vec2 d0(std::cos(t0), std::sin(t0)), d1(std::cos(t1), std::sin(t1));
            quad({d1 * inner, z0}, {d1 * outer, z0}, {d0 * outer, z0}, {d0 * inner, z0});
            quad({d0 * inner, z1}, {d0 * outer, z1}, {d1 * outer, z1}, {d1 * inner, z1});
            quad({d1 * outer, z0}, {d1 * outer, z1}, {d0 * outer, z1}, {d0 * outer, z0});
            quad({d0 * inner, z0}, {d0 * inner, z1}, {d1 * inner, z1}, {d1 * inner, z0});
        }
    }

    // Adds another mesh, its points (and the normals' directions) through `place`, a rotation
    // with an offset.
    template <class Place> void merge(const MeshGeometry& other, Place place) {
        const auto base = static_cast<std::uint32_t>(m_.vertices.size());
        const Vec3 origin = place(Vec3(0));
        for (const MeshVertex& v : other.vertices)
            m_.vertices.push_back({place(v.position), place(v.normal) - origin});
        for (std::uint32_t i : other.indices)
            m_.indices.push_back(base + i);
    }

private:
    void fan(const std::vector<Vec3>& outline, Vec3 center, Vec3 n) {
        const auto base = static_cast<std::uint32_t>(m_.vertices.size());
        m_.vertices.push_back({center, n});
        for (const Vec3& p : outline)
            m_.vertices.push_back({p, n});
        const auto count = static_cast<std::uint32_t>(outline.size());
        for (std::uint32_t i = 0; i < count; ++i)
            m_.indices.insert(m_.indices.end(), {base, base + 1 + i, base + 1 + (i + 1) % count});
    }

    MeshGeometry m_;
};

std::vector<Vec2> circle(float radius, int segments) {
    std::vector<Vec2> out;
    for (int s = 0; s < segments; ++s)
        out.push_back(Vec2(std::cos(kTau * s / segments), std::sin(kTau * s / segments)) * radius);
    return out;
}

std::vector<Vec2> starOutline(int points, float outer, float inner) {
    std::vector<Vec2> out;
    for (int i = 0; i < 2 * points; ++i) {
        const float t = kTau * i / (2 * points) + std::numbers::pi_v<float> / 2;
        out.push_back(Vec2(std::cos(t), std::sin(t)) * (i % 2 ? inner : outer));
    }
    return out;
}

// The saw template scales its blade by 151 under a root of 0.1: the blade's own units are
// tiny, so that the blade reaches just past the body.
constexpr float kBladeUnits = 1.0f / 151;

void sawBlade(Builder& b, int tier) {
    const int teeth = 8 + 2 * tier;
    const float outer = (0.62f + 0.03f * tier) * kBladeUnits, root = 0.5f * kBladeUnits;
    std::vector<Vec2> outline;
    for (int i = 0; i < teeth; ++i) { // a saw tooth: a steep front and a long back
        const float t0 = kTau * i / teeth, t1 = kTau * (i + 0.8f) / teeth;
        outline.push_back(Vec2(std::cos(t0), std::sin(t0)) * root);
        outline.push_back(Vec2(std::cos(t1), std::sin(t1)) * outer);
    }
    b.prism(outline, -0.04f * kBladeUnits, 0.04f * kBladeUnits);
}

} // namespace

std::optional<MeshGeometry> buildMesh(std::string_view name) {
    if (!isMeshName(name)) return std::nullopt;
    Builder b;
    const std::string n(name);
    if (n == "cube") {
        b.box({0, 0, 0}, {1, 1, 1});
    } else if (n == "sphere") {
        b.sphere({0, 0, 0}, 0.5f, 24, 16);
    } else if (n == "cylinder") {
        b.lathe({0, 0, 0}, {{0.5f, -1}, {0.5f, 1}}, 24);
    } else if (n == "capsule") {
        b.sphere({0, 0.5f, 0}, 0.5f, 20, 12);
        b.sphere({0, -0.5f, 0}, 0.5f, 20, 12);
        b.lathe({0, 0, 0}, {{0.5f, -0.5f}, {0.5f, 0.5f}}, 20, false);
    } else if (n == "disc") {
        b.prism(circle(0.5f, 32), -0.05f, 0.05f);
    } else if (n == "plane") {
        b.quad({-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5});
    } else if (n == "quad") {
        b.quad({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0});
    } else if (n == "cone") {
        b.lathe({0, 0, 0}, {{0.5f, -0.5f}, {0, 0.5f}}, 24);
    } else if (n == "coin") {
        b.prism(circle(0.5f, 28), -0.5f, 0.5f);
    } else if (n == "diamond") { // a cut gem: a low crown over a deep point
        b.lathe({0, 0, 0}, {{0, -0.5f}, {0.5f, 0.1f}, {0.3f, 0.35f}}, 8);
    } else if (n == "star") {
        b.prism(starOutline(5, 0.5f, 0.22f), -0.1f, 0.1f);
    } else if (n == "trophy") {
        b.box({0, -0.45f, 0}, {0.6f, 0.1f, 0.6f});
        b.lathe({0, 0, 0}, {{0.06f, -0.4f}, {0.06f, -0.1f}}, 12, false);
        b.lathe({0, 0, 0}, {{0.06f, -0.1f}, {0.25f, 0.05f}, {0.35f, 0.5f}}, 20);
    } else if (n == "grinder") { // a trough with a row of rollers along x
        b.box({0, -0.25f, 0}, {1, 0.5f, 1});
        for (int i = 0; i < 6; ++i) {
            Builder roller;
            roller.lathe({0, 0, 0}, {{0.12f, -0.49f}, {0.12f, 0.49f}}, 12);
            // Turned a quarter about z to lie along x, then set in a row across z.
            const Vec3 at(0, 0.05f, (i - 2.5f) * 0.16f);
            b.merge(roller.take(), [&](Vec3 p) { return Vec3(p.y, -p.x, p.z) + at; });
        }
    } else if (n.starts_with("saw-blade-")) {
        sawBlade(b, n.back() - '0');
    } else if (n.starts_with("saw-body-")) {
        b.prism(circle(0.5f, 32), -0.12f - 0.02f * (n.back() - '0'), 0.12f + 0.02f * (n.back() - '0'));
    } else if (n.starts_with("saw-rim-")) {
        const float heavier = 0.02f * (n.back() - '0');
        b.ring(0.3f - heavier, 0.42f, -0.2f - heavier, 0.2f + heavier, 32);
    }
    return b.take();
}

} // namespace sf
