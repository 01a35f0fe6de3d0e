/*
 * Converts between Euler angles and quaternions, turns rotations towards one another and eases
 * values to a target. Nothing is kept between calls: the springs store their speed in the caller's
 * velocity, which has to be handed back on the next step. eulerFromQuat solves for the turn order
 * that quatFromEuler builds, so the two must change together. rotateTowards measures with
 * angleBetween and then takes its share of the way through slerp.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sf {

namespace {
float wrap360(float deg) {
    // fmod keeps the sign: -90 stays -90 and is then lifted to 270.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0; // fold -0.00001 etc. back to 0
    return r;
}
} // namespace

Quat identityQuat() {
    return Quat(1, 0, 0, 0);
}

Quat quatFromEuler(const Vec3& d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

Vec3 eulerFromQuat(const Quat& q) {
    // R = Ry * Rx * Rz, so R[row 1][col 2] = -sin(x). glm matrices are indexed [col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the sine just past 1, where asin gives NaN.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else { // gimbal lock: put the whole turn into Y
        // With X near 90 degrees, Y and Z turn about the same axis and only their difference can
        // be told: (90, 50, 20) comes back as about (90, 30, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return identityQuat();
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // Here `up` is zero or parallel to forward, so another axis stands in: Y, or X when forward is
    // itself steep.
    if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f); // columns: local X, Y, Z in world space
    return glm::normalize(glm::quat_cast(m));
}

float angleBetween(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value. acos gives half the angle: a dot
    // of 0.7071 means 90 degrees.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f)));
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = angleBetween(from, to);
    // Keeps the division below away from zero; 30 of 90 degrees gives t = 1/3.
    if (angle < 1e-4f) return to;
    return slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vec3 reflect(const Vec3& d, const Vec3& n) {
    return d - 2.0f * glm::dot(d, n) * n;
}

Vec3 normalizeSafe(const Vec3& v) {
    const float len = glm::length(v);
    return len > 1e-12f ? v / len : Vec3(0);
}

float smoothDamp(float current, float target, float& velocity, float smoothSeconds, float maxSpeed,
                 float dt) {
    if (smoothSeconds <= 0 || dt <= 0) {
        if (smoothSeconds <= 0) {
            velocity = 0;
            return target;
        }
        return current;
    }
    const float omega = 2.0f / smoothSeconds;
    const float x = omega * dt;
    // Close to exp(-x) without calling it. With smoothSeconds 0.5 and dt 0.25, x is 1 and e about
    // 0.368, so 10 at rest moves towards 0 as far as 7.37.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float original = target;
    // A spring trailing by this distance settles at maxSpeed, so a target further off is treated
    // as if it were this near.
    const float maxChange = maxSpeed * smoothSeconds;
    change = std::clamp(change, -maxChange, maxChange);
    const float t = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = t + (change + temp) * e;
    if ((original - current > 0) == (out > original)) { // passed the target: stop on it
        out = original;
        velocity = (out - original) / dt;
    }
    return out;
}

Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothSeconds, float maxSpeed,
                float dt) {
    if (smoothSeconds <= 0) {
        velocity = Vec3(0);
        return target;
    }
    if (dt <= 0) return current;
    const float omega = 2.0f / smoothSeconds;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    const float maxChange = maxSpeed * smoothSeconds;
    const float len = glm::length(change);
    // Shortens the whole vector, not each axis, so that the direction is kept.
    if (len > maxChange && len > 0) change *= maxChange / len;
    const Vec3 t = current - change;
    const Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    Vec3 out = t + (change + temp) * e;
    if (glm::dot(target - current, out - target) > 0) { // passed the target: stop on it
        out = target;
        velocity = Vec3(0);
    }
    return out;
}

} // namespace sf
