/*
 * Draws short-lived 2D effects over the scene: earnings pops, flying coins, confetti, trails, a
 * white edge flash and the sound button. Call update first: it takes the world's time, turns
 * feedback cues into lists of effects with a start time, and drops those that have run out. The
 * draw methods change none of those lists; they work out each position and alpha from the age,
 * fill the shared vertex buffer and flush it in one batch. The camera shake is only computed here,
 * for the caller to apply.
 */
#include "render/EffectsRenderer.h"

#include "platform/scene/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/visual/Renderers.h"
#include "render/Font.h"
#include "render/GlShader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sf {

namespace {

// Sizes are in the world's screen pixels (1080 wide on a phone's screen).
constexpr double kPopSeconds = 0.9;
// A pop starts a little over where the money came in (a grinder sits low, under the buttons).
constexpr float kPopLift = 120, kPopRise = 160, kPopPixels = 90, kPopMerge = 160, kPopMargin = 12;
constexpr double kCoinSeconds = 0.55, kCoinSpacing = 0.06;
constexpr float kCoinRadius = 26;
// At the limit, new coins and pops are left out; the ones under way are not cut short.
constexpr std::size_t kMostCoins = 80, kMostPops = 24;
constexpr double kConfettiSeconds = 2.8;
// A win clears the old bits first, so this is also the most there can be at once.
constexpr int kConfettiBits = 160;
// A big cut: this many pieces within this time shakes the view, at most once a while.
constexpr int kBigCut = 10;
constexpr double kBigCutSeconds = 0.35, kShakeSeconds = 0.3, kShakeRest = 0.8;
constexpr float kShakeUnits = 0.18f;
// The haptic flash: how long one shows, the least time from one to the next, its width as a
// share of the window's shorter side.
constexpr double kFlashSeconds = 0.15, kFlashEvery = 1.0;
constexpr float kFlashWidth = 0.02f;

// The values go to the fragment shader in shape.w and must match its tests; Disc has no test of
// its own and is what remains.
enum Kind { Glyph = 0, Disc = 1, Box = 2, CoinLook = 3 };

// The locations follow the order in which vertices are filled: position, local, color, shape.
// `shape` is flat because a blended kind would mean nothing.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 local;
layout(location = 2) in vec4 color;
layout(location = 3) in vec4 shape;
uniform vec4 map; // screen pixels -> NDC: scale xy, offset zw
out vec2 vLocal;
out vec4 vColor;
flat out vec4 vShape;
void main() {
    vLocal = local;
    vColor = color;
    vShape = shape;
    gl_Position = vec4(position * map.xy + map.zw, 0.0, 1.0);
}
)";

// For glyphs `local` is a texture coordinate; for the other kinds it is the distance from the
// centre in the same units as the half size, so 0.5 - d softens the last half pixel inside the
// edge.
const char* kFragment = R"(#version 330 core
in vec2 vLocal;
in vec4 vColor;
flat in vec4 vShape;
uniform sampler2D glyphs;
out vec4 fragment;
void main() {
    int kind = int(vShape.w + 0.5);
    if (kind == 0) {
        fragment = vec4(vColor.rgb, vColor.a * texture(glyphs, vLocal).r);
        return;
    }
    vec2 h = vShape.xy;
    if (kind == 2) { // a box, soft at its edges
        vec2 q = abs(vLocal) - h;
        float d = max(q.x, q.y);
        fragment = vec4(vColor.rgb, vColor.a * clamp(0.5 - d, 0.0, 1.0));
        return;
    }
    float r = min(h.x, h.y);
    float d = length(vLocal) - r;
    float a = clamp(0.5 - d, 0.0, 1.0);
    vec3 c = vColor.rgb;
    if (kind == 3) { // a coin: a darker rim and a light glint
        float rim = smoothstep(r * 0.72, r * 0.78, length(vLocal));
        c = mix(c, c * 0.62, rim);
        c += 0.35 * smoothstep(r * 0.5, 0.0, length(vLocal - vec2(-0.3, 0.35) * r));
    }
    fragment = vec4(min(c, vec3(1.0)), vColor.a * a);
}
)";

// Slow at both ends: 0.25 gives 0.125 and 0.75 gives 0.875, and the halves meet at 0.5.
float easeInOut(float t) {
    return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}

} // namespace

// font_ refers to what fontOwned_ holds, so fontOwned_ has to be the earlier member: members are
// initialised in the order of their declaration. A GL context must be current here and in the
// destructor.
EffectsRenderer::EffectsRenderer()
    : fontOwned_(std::make_unique<Font>(Font::defaultFile())), font_(*fontOwned_) {
    program_ = buildProgram(kVertex, kFragment, "effects");
    map_ = glGetUniformLocation(program_, "map");
}

EffectsRenderer::~EffectsRenderer() {
    glDeleteProgram(program_);
}

// A linear congruential step. The low 8 bits, which repeat soonest in such a generator, are
// dropped; the rest is scaled to a share of the range from lo to hi.
float EffectsRenderer::random(float lo, float hi) {
    seed_ = seed_ * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(seed_ >> 8) / float(1u << 24);
}

void EffectsRenderer::update(const World& world) {
    const double now = world.time();
    // Old start times would lie in the future and keep their effects alive. The shake goes back to
    // -10, so it is over and its rest has passed even at time 0.
    if (now < now_) { // a new session in the same window: start clean
        pops_.clear(), coins_.clear(), confetti_.clear(), trails_.clear(), cutTimes_.clear();
        shakeStart_ = -10;
    }
    now_ = now;
    ++frame_;
    const Camera* camera = world.mainCamera();
    const Vec2 screen(world.screenWidth(), world.screenHeight());
    for (const FeedbackCue& cue : world.feedback().cues()) {
        switch (cue.kind) {
        case FeedbackCue::Kind::Earned: {
            if (!camera) break;
            const Vec3 s = camera->worldToScreenPoint(cue.at);
            if (s.z <= 0) break; // behind the camera
            const Vec2 at(s.x, s.y);
            // A stream of earnings at one place (the grinder) grows one "+N", not a crowd.
            auto near = std::find_if(pops_.begin(), pops_.end(), [&](const Pop& p) {
                // p.at already holds the lift, so it comes off before comparing. A merged pop
                // keeps its birth time: a steady stream starts a new "+N" about every 0.3 s.
                return now - p.born < 0.3 && glm::distance(p.at - Vec2(0, kPopLift), at) < kPopMerge;
            });
            if (near != pops_.end())
                near->amount += cue.amount;
            else if (pops_.size() < kMostPops)
                pops_.push_back({at + Vec2(0, kPopLift), cue.amount, now});
            if (cue.walletFlies) break;
            // One coin for 5, three for 12, four from 18 up. Each starts 0.06 s after the one
            // before, so the fourth waits 0.18 s with a start time still ahead.
            const int count = std::clamp(1 + int(cue.amount / 6), 1, 4);
            for (int i = 0; i < count && coins_.size() < kMostCoins; ++i)
                coins_.push_back(
                    {at + Vec2(random(-20, 20), random(-20, 20)), cue.walletAt, now + i * kCoinSpacing});
            break;
        }
        case FeedbackCue::Kind::Cut:
            cutTimes_.push_back(now);
            break;
        case FeedbackCue::Kind::Win:
            confetti_.clear();
            for (int i = 0; i < kConfettiBits; ++i) {
                static const glm::vec4 colors[] = {{1, 0.3f, 0.35f, 1},  {1, 0.8f, 0.2f, 1},
                                                   {0.3f, 0.8f, 1, 1},   {0.45f, 0.9f, 0.4f, 1},
                                                   {0.85f, 0.45f, 1, 1}, {1, 1, 1, 1}};
                // From the top edge, across more than the screen, so a wide window is covered too.
                const Vec2 at(random(-0.45f, 1.45f) * screen.x, screen.y + random(0, 0.25f) * screen.y);
                // Birth is spread over half a second. Until then a bit has a negative age, which
                // the clean-up below keeps and draw skips.
                confetti_.push_back({at, Vec2(random(-180, 180), random(-700, -150)), colors[i % 6],
                                     random(14, 26), random(-8, 8), now + random(0, 0.5f)});
            }
            break;
        }
    }
    // Times are added in order, so the oldest is in front and the loop can stop at the first
    // recent one.
    while (!cutTimes_.empty() && now - cutTimes_.front() > kBigCutSeconds)
        cutTimes_.pop_front();
    // The rest counts from the start of the last shake: 0.3 s of shaking, then at least 0.5 s of
    // stillness.
    if (int(cutTimes_.size()) >= kBigCut && now - shakeStart_ > kShakeRest) shakeStart_ = now;

    std::erase_if(pops_, [&](const Pop& p) { return now - p.born > kPopSeconds; });
    std::erase_if(coins_, [&](const Coin& c) { return now - c.start > kCoinSeconds; });
    std::erase_if(confetti_, [&](const Bit& b) { return now - b.born > kConfettiSeconds; });

    for (const TrailRenderer* r : world.findComponents<TrailRenderer>()) {
        if (!r->enabled() || !r->object().activeInHierarchy()) continue;
        Trail& trail = trails_[r];
        // The lower limit keeps the division by `seconds` in draw away from zero.
        trail.seconds = std::max(r->time, 0.01f);
        trail.width = std::max(r->width, 0.0f);
        trail.seen = frame_;
        const Vec3 at = r->transform().position();
        // An object at rest adds no points, so its trail shortens as the old ones expire; once the
        // list is empty its present place is added again.
        if (trail.points.empty() || glm::distance(trail.points.back().at, at) > 0.02f)
            trail.points.push_back({at, now});
        while (!trail.points.empty() && now - trail.points.front().t > trail.seconds)
            trail.points.pop_front();
    }
    // A renderer that was disabled, hidden or destroyed was not marked this frame, so its trail
    // goes at once. The pointer left in the map is only a key and is not followed later.
    std::erase_if(trails_, [&](const auto& entry) { return entry.second.seen != frame_; });
}

Vec3 EffectsRenderer::shakeOffset() const {
    const double t = now_ - shakeStart_;
    if (t < 0 || t > kShakeSeconds) return Vec3(0);
    // Squared below, the fade drops fast: after 0.15 s the strength is 0.18 * 0.25 = 0.045.
    const float fade = float(1 - t / kShakeSeconds);
    const float a = kShakeUnits * fade * fade;
    // The two rates differ so the view does not swing along one line. The 1.3 makes y non-zero at
    // t = 0, so counts() sees the shake from its first frame.
    return {a * std::sin(float(t) * 90), a * std::sin(float(t) * 71 + 1.3f), 0};
}

EffectsRenderer::Counts EffectsRenderer::counts() const {
    // Coins and confetti still waiting to start are included. A trail counts from two points, the
    // least that makes a ribbon.
    Counts c{pops_.size(), coins_.size(), confetti_.size(), 0, shakeOffset() != Vec3(0)};
    for (const auto& [key, trail] : trails_)
        if (trail.points.size() >= 2) ++c.trails;
    return c;
}

// Only the position is turned; `local` stays unrotated, so the shader's edge test works the same
// at every angle.
void EffectsRenderer::quad(Vec2 c, Vec2 h, float turn, const glm::vec4& color, int kind) {
    const float cs = std::cos(turn), sn = std::sin(turn);
    auto corner = [&](float sx, float sy) {
        const Vec2 l(sx * h.x, sy * h.y);
        return Vertex{
            c + Vec2(l.x * cs - l.y * sn, l.x * sn + l.y * cs), l, color, {h.x, h.y, 0, float(kind)}};
    };
    const Vertex a = corner(-1, -1), b = corner(1, -1), d = corner(1, 1), e = corner(-1, 1);
    vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
}

void EffectsRenderer::text(const std::string& s, Vec2 centre, float pixels, const glm::vec4& color) {
    const float w = font_.width(s, pixels);
    const Vec2 origin(centre.x - w / 2, centre.y - pixels * font_.ascent() / 2);
    for (const GlyphQuad& g : font_.layout(s, origin, pixels)) {
        // Glyph vertices carry texture coordinates in the place where quad puts offsets from the
        // centre; the kind tells the shader which it has.
        const glm::vec4 shape{0, 0, 0, float(Glyph)};
        const Vertex a{g.min, g.uvMin, color, shape},
            b{{g.max.x, g.min.y}, {g.uvMax.x, g.uvMin.y}, color, shape};
        const Vertex d{g.max, g.uvMax, color, shape},
            e{{g.min.x, g.max.y}, {g.uvMin.x, g.uvMax.y}, color, shape};
        vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
    }
}

void EffectsRenderer::draw(const World& world, const glm::vec4& screenToDrawable, Vec2 drawable) {
    // Depth testing is off, so the order of adding is the order of painting: trails, coins, pops,
    // confetti on top.
    vertices_.clear();
    const double now = now_;
    // Trails first, under the rest: a ribbon through the last points, fading with age.
    if (const Camera* camera = world.mainCamera()) {
        // Pixels per world unit at depth 1, divided by the depth later. With a height of 1920 and
        // 60 degrees it is about 1663, so a width of 0.1 at depth 10 shows about 17 pixels wide.
        const float pixelsPerUnit =
            float(world.screenHeight()) / (2 * std::tan(glm::radians(camera->fieldOfView) / 2));
        struct Edge {
            Vec2 at;
            float halfWidth, alpha;
        };
        std::vector<Edge> edges;
        for (const auto& [key, trail] : trails_) {
            if (trail.points.empty()) continue;
            // The ribbon comes out from behind its object: none of it over the object itself.
            const Vec3 head = trail.points.back().at;
            edges.clear();
            for (const TrailPoint& p : trail.points) {
                // Points run from oldest to newest, so stopping at the first one within a trail's
                // width of the head leaves out the newest end.
                if (glm::distance(p.at, head) < trail.width) break;
                const Vec3 s = camera->worldToScreenPoint(p.at);
                if (s.z <= 0) continue;
                const float age = std::clamp(float((now - p.t) / trail.seconds), 0.0f, 1.0f);
                // At least 6 pixels before ageing, so a far trail stays visible; the oldest end
                // narrows to 40 percent.
                const float w = std::max(6.0f, trail.width * pixelsPerUnit / s.z) * (1 - 0.6f * age);
                edges.push_back({Vec2(s), w / 2, 0.5f * (1 - age)});
            }
            // One strip through the points: each segment two triangles, the colour fading along it.
            const glm::vec4 solid{1e6f, 1e6f, 0, float(Box)};
            for (std::size_t i = 1; i < edges.size(); ++i) {
                const Edge &a = edges[i - 1], &b = edges[i];
                const Vec2 along = b.at - a.at;
                // Also keeps the division by the length below away from zero.
                if (glm::length(along) < 0.5f) continue;
                const Vec2 side = Vec2(-along.y, along.x) / glm::length(along);
                const glm::vec4 ca{0.92f, 0.96f, 1, a.alpha}, cb{0.92f, 0.96f, 1, b.alpha};
                // `local` is zero and the half size huge, so the shader's box test gives full
                // cover and only the vertex alpha fades the ribbon.
                const Vertex a0{a.at - side * a.halfWidth, Vec2(0), ca, solid};
                const Vertex a1{a.at + side * a.halfWidth, Vec2(0), ca, solid};
                const Vertex b0{b.at - side * b.halfWidth, Vec2(0), cb, solid};
                const Vertex b1{b.at + side * b.halfWidth, Vec2(0), cb, solid};
                vertices_.insert(vertices_.end(), {a0, b0, b1, a0, b1, a1});
            }
        }
    }
    for (const Coin& c : coins_) {
        const float t = float((now - c.start) / kCoinSeconds);
        if (t < 0) continue;
        const float e = easeInOut(std::clamp(t, 0.0f, 1.0f));
        // An arc: up and over on its way, shrinking a little as it reaches the icon.
        const Vec2 lift(0, 220 * std::sin(e * 3.14159f) * (c.to.y > c.from.y ? 0.4f : 1.0f));
        // The lift is greatest halfway: 88 pixels when the target is higher than the start,
        // otherwise 220. It is zero at both ends, so the coin leaves and lands exactly.
        const Vec2 at = glm::mix(c.from, c.to, e) + lift;
        quad(at, Vec2(kCoinRadius * (1 - 0.3f * e)), 0, {1, 0.8f, 0.2f, 1}, CoinLook);
    }
    const Vec2 screen(world.screenWidth(), world.screenHeight());
    for (const Pop& p : pops_) {
        const float t = float((now - p.born) / kPopSeconds);
        // Opaque for the first 0.54 s, then fading to nothing at 0.9 s. The size grows from 60
        // percent to full in the first 0.11 s.
        const float alpha = t < 0.6f ? 1 : 1 - (t - 0.6f) / 0.4f;
        const float grow = t < 0.12f ? 0.6f + 0.4f * t / 0.12f : 1;
        const std::string s = "+" + std::to_string(long(std::lround(p.amount)));
        // Money earned at the screen's edge (a runner's piece picked up at the side) shows its
        // "+N" whole, moved in from the edge.
        const Vec2 half(font_.width(s, kPopPixels) / 2 + kPopMargin, kPopPixels / 2 + kPopMargin);
        // Fast at first, then slowing: at half its life the pop has risen 120 of its 160 pixels.
        Vec2 at = p.at + Vec2(0, kPopRise * (1 - (1 - t) * (1 - t)));
        // std::clamp needs its upper limit no lower than its lower one; the inner max ensures that
        // when the text is wider than the screen. `half` uses the full size, so a growing pop does
        // not shift.
        at.x = std::clamp(at.x, half.x, std::max(half.x, screen.x - half.x));
        at.y = std::clamp(at.y, half.y, std::max(half.y, screen.y - half.y));
        // The dark copy goes first to lie under the bright one as its shadow.
        text(s, at + Vec2(3, -4), kPopPixels * grow, {0.1f, 0.08f, 0.02f, 0.7f * alpha});
        text(s, at, kPopPixels * grow, {1, 0.88f, 0.25f, alpha});
    }
    for (const Bit& b : confetti_) {
        const float t = float(now - b.born);
        if (t < 0) continue;
        // Falls with constant acceleration: a bit starting at -300 is 750 pixels lower after one
        // second. `spin` also shifts the sway, so bits do not move in step.
        const Vec2 at = b.at + b.velocity * t + Vec2(40 * std::sin(t * 5 + b.spin), -450 * t * t);
        const float alpha = t > kConfettiSeconds - 0.5 ? float((kConfettiSeconds - t) / 0.5) : 1;
        // The height swings between 0.5 and 0.9 of the size, which looks like a flat piece
        // tumbling.
        quad(at, {b.size * 0.5f, b.size * (0.25f + 0.2f * std::abs(std::sin(t * 7 + b.spin)))}, t * b.spin,
             {b.color.r, b.color.g, b.color.b, alpha}, Box);
    }
    flush(screenToDrawable, drawable);
}

// Only notes the time; drawFlash does the drawing. Requests within a second of the last accepted
// one are dropped and do not extend the wait.
void EffectsRenderer::flash(double now) {
    // A time before the last flash is a new session in the same window.
    if (now >= flashAt_ && now - flashAt_ < kFlashEvery) return;
    flashAt_ = now;
}

void EffectsRenderer::drawFlash(Vec2 drawable) {
    // Measured on the clock of the last update, so a flash stamped later than that stays unseen
    // until update catches up.
    const double since = now_ - flashAt_;
    if (since < 0 || since >= kFlashSeconds) return;
    vertices_.clear();
    const glm::vec4 white{1, 1, 1, 0.7f * float(1 - since / kFlashSeconds)};
    const float t = std::min(drawable.x, drawable.y) * kFlashWidth, x = drawable.x / 2, y = drawable.y / 2;
    quad({x, t / 2}, {x, t / 2}, 0, white, Box); // the bottom and the top across the width
    quad({x, drawable.y - t / 2}, {x, t / 2}, 0, white, Box);
    // Shortened by the bar width at both ends: at 1080 x 1920 the bars are 21.6 wide and the sides
    // run from 21.6 to 1898.4. Overlapping corners would show brighter, as the white is
    // translucent.
    quad({t / 2, y}, {t / 2, y - t}, 0, white, Box); // the sides between them
    quad({drawable.x - t / 2, y}, {t / 2, y - t}, 0, white, Box);
    // The bars are already in drawable pixels, so the mapping is the identity.
    flush({1, 1, 0, 0}, drawable);
}

void EffectsRenderer::drawSoundToggle(Vec2 centre, float radius, bool muted, Vec2 drawable) {
    vertices_.clear();
    const glm::vec4 white{1, 1, 1, 0.9f};
    quad(centre, Vec2(radius), 0, {0.07f, 0.08f, 0.12f, 0.7f}, Disc);
    // Every part is a multiple of this unit, so the icon scales with the button.
    const float u = radius / 10; // a speaker: its body, its cone, and waves or a cross
    quad(centre + Vec2(-4.5f * u, 0), {1.5f * u, 2 * u}, 0, white, Box);
    quad(centre + Vec2(-1.5f * u, 0), {1.5f * u, 4 * u}, 0, white, Box);
    if (muted) {
        quad(centre + Vec2(1 * u, 0), {6 * u, 0.8f * u}, 0.8f, {1, 0.35f, 0.3f, 1}, Box);
    } else {
        quad(centre + Vec2(2.5f * u, 0), {0.6f * u, 2.5f * u}, 0, white, Box);
        quad(centre + Vec2(5 * u, 0), {0.6f * u, 4 * u}, 0, white, Box);
    }
    flush({1, 1, 0, 0}, drawable);
}

// Sets the GL state the batch relies on and does not put it back, so whatever draws next has to
// set its own.
void EffectsRenderer::flush(const glm::vec4& screenToDrawable, Vec2 drawable) {
    if (vertices_.empty()) return;
    glViewport(0, 0, int(drawable.x), int(drawable.y));
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    // screen pixels -> drawable pixels -> NDC
    const Vec2 scale = Vec2(screenToDrawable.x, screenToDrawable.y) * 2.0f / drawable;
    const Vec2 offset = Vec2(screenToDrawable.z, screenToDrawable.w) * 2.0f / drawable - 1.0f;
    glUniform4f(map_, scale.x, scale.y, offset.x, offset.y);
    // A sampler uniform starts at 0, which means this texture unit, so `glyphs` is not set here.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font_.texture());
    quads_.draw(vertices_);
}

} // namespace sf
