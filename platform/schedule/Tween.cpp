/*
 * Maps linear progress through a loop to an eased value and writes the resulting pose to a
 * Transform. Tween::apply runs its fraction through evaluateEase, then blends the stored start and
 * target by the result; the blend is not clamped, so easings that leave 0..1 carry the transform
 * past either end. Nothing here keeps time or changes the tween: the Scheduler tracks elapsed time
 * and passes in the fraction, with 1 for the finishing step.
 */
#include "platform/schedule/Tween.h"

#include "platform/scene/Transform.h"

#include <cmath>
#include <numbers>

namespace sf {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four pieces of one parabola, shifted and raised so that neighbours meet at 1: at t = 1/2.75 the
// first gives 7.5625 / 7.5625 = 1 and the second 7.5625 * (0.5/2.75)^2 + 0.75 = 1. Changing one
// constant alone puts a jump in the curve.
float outBounce(float t) {
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

// The same curve as an ease-in of power n, mirrored for the out and in-out forms.
float powIn(float t, int n) {
    return std::pow(t, static_cast<float>(n));
}
float powOut(float t, int n) {
    return 1 - std::pow(1 - t, static_cast<float>(n));
}
float powInOut(float t, int n) {
    return t < 0.5f ? std::pow(2.0f, static_cast<float>(n - 1)) * std::pow(t, static_cast<float>(n))
                    : 1 - std::pow(-2 * t + 2, static_cast<float>(n)) / 2;
}

} // namespace

float evaluateEase(Ease ease, float t) {
    // The ends are exact for every curve (Expo and Elastic would miss them by a hair),
    // so that a tween's last value is its target.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // c3 - c1 = 1 is what brings the Back curves to 1 at their end; halfway, InBack is at about
    // -0.09, behind its start.
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    constexpr float c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
        return std::sin(t * kPi / 2);
    case Ease::InOutSine:
        return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
        return powIn(t, 2);
    case Ease::OutQuad:
        return powOut(t, 2);
    case Ease::InOutQuad:
        return powInOut(t, 2);
    case Ease::InCubic:
        return powIn(t, 3);
    case Ease::OutCubic:
        return powOut(t, 3);
    case Ease::InOutCubic:
        return powInOut(t, 3);
    case Ease::InQuart:
        return powIn(t, 4);
    case Ease::OutQuart:
        return powOut(t, 4);
    case Ease::InOutQuart:
        return powInOut(t, 4);
    case Ease::InQuint:
        return powIn(t, 5);
    case Ease::OutQuint:
        return powOut(t, 5);
    case Ease::InOutQuint:
        return powInOut(t, 5);
    case Ease::InExpo:
        return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
        return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc:
        return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
        return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                        : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    case Ease::InBack:
        return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
        return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * (t - 1) * (t - 1);
    case Ease::InOutBack:
        return t < 0.5f ? (4 * t * t * ((c2 + 1) * 2 * t - c2)) / 2
                        : ((2 * t - 2) * (2 * t - 2) * ((c2 + 1) * (2 * t - 2) + c2) + 2) / 2;
    case Ease::InElastic:
        return -std::pow(2.0f, 10 * t - 10) * std::sin((10 * t - 10.75f) * c4);
    case Ease::OutElastic:
        return std::pow(2.0f, -10 * t) * std::sin((10 * t - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
        return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                        : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    case Ease::InBounce:
        return 1 - outBounce(1 - t);
    case Ease::OutBounce:
        return outBounce(t);
    // Each half runs a whole bounce at double speed and half height, the first one reversed.
    case Ease::InOutBounce:
        return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value outside the enumerators, which then eases linearly.
    return t;
}

void Tween::apply(Transform& t, float fraction) const {
    // The last step writes the stored target itself, so rounding in a blend cannot leave the
    // transform slightly off.
    const bool end = fraction >= 1;
    const float e = evaluateEase(ease, fraction);
    switch (kind) {
    case Kind::Position:
        t.setPosition(end ? to : glm::mix(from, to, e));
        break;
    case Kind::LocalPosition:
        t.setLocalPosition(end ? to : glm::mix(from, to, e));
        break;
    case Kind::Scale:
        t.setLocalScale(end ? to : glm::mix(from, to, e));
        break;
    case Kind::Rotation:
        // glm's slerp turns the shorter way (it flips the target when the dot is negative).
        t.setRotation(end ? toRotation : glm::normalize(glm::slerp(fromRotation, toRotation, e)));
        break;
    // The axis index relies on MoveX, MoveY and MoveZ staying adjacent and in x, y, z order in
    // Kind.
    case Kind::MoveX:
    case Kind::MoveY:
    case Kind::MoveZ: {
        // Only the one axis is ours: the others keep whatever moved them since the last pass.
        const int axis = static_cast<int>(kind) - static_cast<int>(Kind::MoveX);
        Vec3 p = t.position();
        p[axis] = end ? to[axis] : glm::mix(from[axis], to[axis], e);
        t.setPosition(p);
        break;
    }
    case Kind::Jump: {
        if (end) {
            t.setPosition(to);
            break;
        }
        // Eased travel to the target, plus one parabola per jump in linear time, each
        // touching down on the travelling base line.
        Vec3 p = glm::mix(from, to, e);
        // With 2 jumps, fraction 0.25 gives u = 0.5 and the full jumpHeight; fraction 0.5 gives u
        // = 1, which wraps to 0, back on the base line.
        float u = fraction * static_cast<float>(jumps > 0 ? jumps : 1);
        u -= std::floor(u);
        p.y += jumpHeight * 4 * u * (1 - u);
        t.setPosition(p);
        break;
    }
    }
}

} // namespace sf
