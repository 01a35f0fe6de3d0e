// Carries its object along a track of way points at a steady speed: the position runs along
// the polyline through `points` (world space) and, with faceAlong, the object turns to face
// the way ahead (the direction to the point `lookAhead` further on, which rounds the corners).
// A runner in path-follower mode is a child of such a carrier and only shifts itself sideways.
// It holds still until Play (or with `playing` set by the scene) and stops at the last point.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

#include <vector>

namespace sf {

class PathMover : public Component {
public:
    // points, speed, lookAhead, faceAlong, playing; Play, Stop
    void describe(Fields& f) override;
    void onSceneStart() override; // puts the object at the start of the track
    void onFrame() override;

    void Play() { playing = true; }
    void Stop() { playing = false; }

    // Length of the track in world units.
    float length() const;
    // The point and the direction of travel `along` units from the start (clamped to the track).
    Vec3 pointAt(float along) const;
    Vec3 directionAt(float along) const;
    // Where a world point lies against the track, seen from above: how far along it (`along`)
    // and how far to the right of it (`lateral`, negative to the left).
    void project(const Vec3& world, float& along, float& lateral) const;
    bool atEnd() const { return distance >= length(); }

    std::vector<Vec3> points;
    float speed = 5;     // units per second
    float lookAhead = 1; // units
    bool faceAlong = true;
    bool playing = false;
    float distance = 0; // travelled so far

private:
    void place();
    const std::vector<float>& cumulative() const;
    mutable std::vector<float> cumulative_; // length up to each point
    mutable std::vector<Vec3> measured_;    // the points cumulative_ was made for
};

} // namespace sf
