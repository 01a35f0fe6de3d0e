// The feedback a player sees on top of the scene and under the overlay: a "+N" rising where
// money was earned, coins flying from there to the wallet's icon (where the wallet does not
// fly its own), trails behind moving objects that carry a TrailRenderer (the saw), confetti
// on a win, a short shake of the view after a big cut (many pieces within a moment); over
// the overlay, a brief flash along the window's edge standing in for a haptic where nothing
// rumbles.
// Fed by the world's feedback cues of the frame just run; its state lives here, never in the
// world, so play is the same with or without it. Needs a current OpenGL 3.3 core context.
#pragma once

#include "platform/core/Math.h"
#include "render/GlShader.h"

#include <glm/glm.hpp>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sf {

class Font;
class World;

class EffectsRenderer {
public:
    EffectsRenderer(); // with the default font (Font::defaultFile)
    ~EffectsRenderer();
    EffectsRenderer(const EffectsRenderer&) = delete;
    EffectsRenderer& operator=(const EffectsRenderer&) = delete;

    // Takes the frame's cues and trail points; call once per frame before drawing.
    void update(const World& world);
    // Where the view's eye stands off its camera now (world units): the shake.
    Vec3 shakeOffset() const;
    // Into the whole drawable; `screenToDrawable` maps the world's screen pixels to the
    // drawable's (scale x, y, offset x, y).
    void draw(const World& world, const glm::vec4& screenToDrawable, Vec2 drawable);

    // A haptic seen: the window's edge flashes for a moment, drawn by drawFlash. One asked for
    // while a flash shows or soon after is not shown: a stream of haptics is a flash now and
    // then, never a standing frame around the game.
    void flash(double nowSeconds);
    // Over everything, the overlay too: along the edge of the whole drawable.
    void drawFlash(Vec2 drawable);

    // The window's sound switch: a speaker in a dark disc, crossed out when muted, in the
    // drawable's pixels from the bottom left.
    void drawSoundToggle(Vec2 centre, float radius, bool muted, Vec2 drawable);

    struct Counts {
        std::size_t pops = 0, coins = 0, confetti = 0, trails = 0;
        bool shaking = false;
    };
    Counts counts() const; // what is alive now, for the tests

private:
    struct Pop {
        Vec2 at;
        float amount;
        double born;
    };
    struct Coin {
        Vec2 from, to;
        double start;
    };
    struct Bit {
        Vec2 at, velocity;
        glm::vec4 color;
        float size, spin;
        double born;
    };
    struct TrailPoint {
        Vec3 at;
        double t;
    };
    struct Trail {
        std::deque<TrailPoint> points;
        float seconds = 0.5f, width = 0.1f;
        long seen = 0;
    };
    using Vertex = QuadVertex; // shape: half width, half height, unused, kind
    void quad(Vec2 centre, Vec2 half, float turn, const glm::vec4& color, int kind);
    void text(const std::string& s, Vec2 centre, float pixels, const glm::vec4& color);
    void flush(const glm::vec4& screenToDrawable, Vec2 drawable); // draws and empties vertices_

    std::unique_ptr<Font> fontOwned_;
    const Font& font_;
    GLuint program_ = 0;
    QuadStream quads_;
    GLint map_ = -1;
    std::vector<Vertex> vertices_;
    std::vector<Pop> pops_;
    std::vector<Coin> coins_;
    std::vector<Bit> confetti_;
    std::map<const void*, Trail> trails_;
    std::deque<double> cutTimes_;
    double shakeStart_ = -10, flashAt_ = -10, now_ = 0;
    long frame_ = 0;
    std::uint32_t seed_ = 12345; // looks only: not the game's generator
    float random(float lo, float hi);
};

} // namespace sf
