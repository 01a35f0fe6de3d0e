/*
 * Moves an object along a polyline by distance travelled: while playing, each frame advances
 * `distance`, caps it at the path's length and places the object there. The lookups share a cached
 * table of running lengths, one per point. project() works the other way, turning a world position
 * into a distance along the path and a sideways offset.
 */
#include "platform/motion/PathMover.h"

#include "platform/scene/Fields.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

#include <algorithm>
#include <limits>

namespace sf {

void PathMover::describe(Fields& f) {
    f.field("points", points);
    f.field("speed", speed);
    f.field("lookAhead", lookAhead);
    f.field("faceAlong", faceAlong);
    f.field("playing", playing);
    f.method("Play", [this] { Play(); });
    f.method("Stop", [this] { Stop(); });
}

const std::vector<float>& PathMover::cumulative() const {
    // Comparing by value means edited points are measured again on the next call. Points (0,0,0),
    // (3,0,0), (3,0,4) give 0, 3, 7.
    if (measured_ != points) {
        measured_ = points;
        cumulative_.assign(points.size(), 0.0f);
        for (std::size_t i = 1; i < points.size(); ++i)
            cumulative_[i] = cumulative_[i - 1] + glm::distance(points[i - 1], points[i]);
    }
    return cumulative_;
}

float PathMover::length() const {
    const auto& c = cumulative();
    return c.empty() ? 0.0f : c.back();
}

Vec3 PathMover::pointAt(float along) const {
    if (points.empty()) return transform().position();
    const auto& c = cumulative();
    along = std::clamp(along, 0.0f, c.back());
    // The first entry is 0 and `along` is not below it, so i is at least 1; at the full length i
    // is past the end. With lengths 0, 3, 7 and `along` 5, i is 2 and the mix is halfway.
    const std::size_t i = static_cast<std::size_t>(std::upper_bound(c.begin(), c.end(), along) - c.begin());
    if (i >= points.size()) return points.back();
    const float span = c[i] - c[i - 1];
    return span > 0 ? glm::mix(points[i - 1], points[i], (along - c[i - 1]) / span) : points[i];
}

Vec3 PathMover::directionAt(float along) const {
    const float reach = std::max(lookAhead, 1e-3f);
    const float total = length();
    // Near the end look back instead, so that the last stretch keeps its heading.
    const float a = std::min(along, total - reach), b = a + reach;
    // On a path shorter than the reach `a` is negative, and pointAt() clamps it to the start.
    const Vec3 d = pointAt(b) - pointAt(a);
    const Vec3 flat(d.x, 0, d.z);
    return glm::length(flat) > 1e-6f ? glm::normalize(flat) : Vec3(0, 0, 1);
}

void PathMover::project(const Vec3& world, float& along, float& lateral) const {
    along = 0;
    lateral = 0;
    if (points.size() < 2) return;
    const auto& c = cumulative();
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec2 a(points[i - 1].x, points[i - 1].z), b(points[i].x, points[i].z), p(world.x, world.z);
        const Vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const Vec2 q = a + t * ab;
        const float d = glm::distance(p, q);
        if (d < best) {
            best = d;
            // Nearness is judged in the ground plane, but t scales the 3D length, so on slopes the
            // result still matches `distance`.
            along = c[i - 1] + t * (c[i] - c[i - 1]);
            // Left-handed, Y up: the right of a heading (x, z) is (z, -x).
            const Vec2 dir = len2 > 0 ? ab / std::sqrt(len2) : Vec2(0, 1);
            lateral = glm::dot(p - q, Vec2(dir.y, -dir.x));
        }
    }
}

void PathMover::place() {
    if (points.empty()) return;
    const Vec3 at = pointAt(distance);
    if (faceAlong)
        transform().setPositionAndRotation(at, lookRotation(directionAt(distance)));
    else
        transform().setPosition(at);
}

void PathMover::onSceneStart() {
    place();
}

void PathMover::onFrame() {
    if (!playing || points.size() < 2) return;
    distance = std::min(distance + speed * static_cast<float>(world().deltaTime()), length());
    place();
}

} // namespace sf
