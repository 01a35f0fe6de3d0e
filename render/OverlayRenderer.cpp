/*
 * Turns the world's canvases and the held joystick into one list of quads each frame, then draws
 * that list over the scene. draw gathers the canvases and walk descends each one, sending images
 * and texts through drawPicture, shape and text, which all end in quad. The kind stored in each
 * vertex lets one shader serve glyphs, pictures and shapes, so their order in vertices_ is the
 * order of painting. projectFrom_ and unclipped_ say how the current canvas is placed and cut, so
 * they must be set before walk runs.
 */
#include "render/OverlayRenderer.h"

#include "platform/scene/Assets.h"
#include "platform/scene/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "render/GlShader.h"
#include "render/SpriteAtlas.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <sstream>

namespace sf {

namespace {

// `position` is in screen pixels from the bottom left. `local` depends on the kind: texture
// coordinates for glyphs and pictures, pixels from the centre for shapes. `shape` is flat because
// all corners of a quad carry the same value.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 local;
layout(location = 2) in vec4 color;
layout(location = 3) in vec4 shape;
uniform vec2 screen;
uniform vec4 place; // the screen's NDC in the drawable's: scale xy, offset zw
out vec2 vLocal;
out vec2 vScreen;
out vec4 vColor;
flat out vec4 vShape;
void main() {
    vLocal = local;
    vScreen = position;
    vColor = color;
    vShape = shape;
    gl_Position = vec4((position / screen * 2.0 - 1.0) * place.xy + place.zw, 0.0, 1.0);
}
)";

// Pictures come from the atlas (premultiplied); glyphs are coverage; shapes (sprites without
// a picture, the joystick) are signed distances, smooth at any size. The output is
// premultiplied. A kind of 8 or more is free of the screen (a price tag, the held joystick);
// the rest is cut at the screen's edge.
const char* kFragment = R"(#version 330 core
in vec2 vLocal;
in vec2 vScreen;
in vec4 vColor;
flat in vec4 vShape;
uniform vec2 screen;
uniform sampler2D glyphs;
uniform sampler2D pictures;
out vec4 fragment;
void main() {
    float coverage;
    int kind = int(vShape.w + 0.5);
    if (kind < 8 && (any(lessThan(vScreen, vec2(0.0))) || any(greaterThan(vScreen, screen)))) discard;
    kind = kind % 8;
    if (kind == 4) {
        fragment = texture(pictures, vLocal) * vec4(vColor.rgb * vColor.a, vColor.a);
        return;
    }
    if (kind == 0) {
        coverage = texture(glyphs, vLocal).r;
    } else {
        vec2 halfSize = vShape.xy;
        float r = kind == 1 ? min(vShape.z, min(halfSize.x, halfSize.y)) : min(halfSize.x, halfSize.y);
        vec2 q = abs(vLocal) - halfSize + vec2(r);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        if (kind == 3) d = abs(d + vShape.z * 0.5) - vShape.z * 0.5; // an outline vShape.z thick inside the edge
        coverage = clamp(0.5 - d, 0.0, 1.0);
    }
    float a = vColor.a * coverage;
    fragment = vec4(vColor.rgb * a, a);
}
)";

// A sprite whose picture is missing from the art folder is drawn as a shape in a colour of its
// own, which the image's colour tints as it would tint the picture.
struct SpriteLook {
    // Compared with Sprite::name, not with the image's file name.
    const char* name;
    Color color;
    bool round;
    bool ring = false; // a hint: an outline that shows what is under it
};
// A sprite that is not listed still appears, as a rounded box in the image's colour alone.
constexpr SpriteLook kLooks[] = {
    {"Panel", {0.07f, 0.08f, 0.12f, 0.78f}, false},
    {"ButtonGreen", {0.28f, 0.78f, 0.36f, 1}, false},
    {"ButtonRed", {0.9f, 0.3f, 0.26f, 1}, false},
    {"Hand", {1, 0.86f, 0.72f, 0.9f}, true, true},
    {"Coin", {1, 0.8f, 0.18f, 1}, true},
    {"UpgradeButton", {0.22f, 0.45f, 0.9f, 1}, false},
    {"Upgrade1", {0.95f, 0.55f, 0.2f, 1}, true},
    {"Upgrade2", {0.35f, 0.85f, 0.9f, 1}, true},
    {"Upgrade3", {0.85f, 0.4f, 0.85f, 1}, true},
    {"Upgrade4", {0.95f, 0.9f, 0.35f, 1}, true},
    {"PriceTag", {0.1f, 0.12f, 0.2f, 0.85f}, false},
};

// Null both for no sprite and for an unlisted one; otherwise a pointer into the constant table,
// which stays valid.
const SpriteLook* lookOf(const Sprite* sprite) {
    if (!sprite) return nullptr;
    for (const SpriteLook& l : kLooks)
        if (sprite->name == l.name) return &l;
    return nullptr;
}

// The result is not premultiplied: the shader multiplies colour by alpha, so doing it here too
// would darken translucent things.
glm::vec4 rgba(const Color& c, float alpha = 1) {
    return {c.r, c.g, c.b, c.a * alpha};
}

glm::vec4 times(const glm::vec4& a, const Color& b, float multiplier) {
    return {std::min(1.0f, a.r * b.r * multiplier), std::min(1.0f, a.g * b.g * multiplier),
            std::min(1.0f, a.b * b.b * multiplier), a.a * b.a};
}

} // namespace

// The OpenGL context must already be current here, since the program is built at once.
OverlayRenderer::OverlayRenderer()
    : font_(std::make_unique<Font>(Font::defaultFile())),
      atlas_(std::make_unique<SpriteAtlas>(SpriteAtlas::defaultFolder())) {
    program_ = buildProgram(kVertex, kFragment, "overlay");
    screen_ = glGetUniformLocation(program_, "screen");
    place_ = glGetUniformLocation(program_, "place");
    glUseProgram(program_);
    // Sampler units belong to the program and are set while it is in use; they hold from then on.
    // draw must bind the font to unit 0 and the atlas to unit 1 to match.
    glUniform1i(glGetUniformLocation(program_, "glyphs"), 0);
    glUniform1i(glGetUniformLocation(program_, "pictures"), 1);
    glUseProgram(0);
}

// The context must still be current when this runs.
OverlayRenderer::~OverlayRenderer() {
    glDeleteProgram(program_);
}

// Two triangles share the diagonal from a (bottom left) to c (top right). The local values follow
// the corners, so a caller flips a texture by swapping lmin and lmax on an axis.
void OverlayRenderer::quad(Vec2 min, Vec2 max, Vec2 lmin, Vec2 lmax, const glm::vec4& color,
                           const glm::vec4& shape) {
    // A free Box is stored as 1 + 8 = 9: the shader sees 8 or more and skips the cut, then takes 9
    // % 8 = 1 as the kind.
    const glm::vec4 s = unclipped_ ? shape + glm::vec4(0, 0, 0, kFree) : shape;
    const Vertex a{min, lmin, color, s}, b{{max.x, min.y}, {lmax.x, lmin.y}, color, s};
    const Vertex c{max, lmax, color, s}, d{{min.x, max.y}, {lmin.x, lmax.y}, color, s};
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

// Local coordinates are pixels from the centre, so the shader's distances are pixels too and the
// edge stays about a pixel soft at any size. A 100 by 40 rectangle gets locals from (-50, -20) to
// (50, 20). `radius` is the corner radius for Box and the outline's thickness for Ring; Round
// ignores it.
void OverlayRenderer::shape(const Rect& r, const glm::vec4& color, Shape kind, float radius,
                            float turnRadians) {
    if (r.empty() || color.a <= 0) return;
    const Vec2 half = (r.max - r.min) * 0.5f;
    const std::size_t first = vertices_.size();
    quad(r.min, r.max, -half, half, color, {half, radius, float(kind)});
    // Only positions turn; the locals stay, so the shader draws the same form in the turned quad.
    turnAbout(first, r.center(), turnRadians); // an arrow pointing somewhere
}

Rect OverlayRenderer::placeOf(const SceneObject& o) const {
    return projectFrom_ ? projectedRectOf(o, *projectFrom_) : rectOf(o);
}

// Centres the lines in the rectangle, both ways, at one common size.
void OverlayRenderer::text(const Rect& r, const std::string& s, const glm::vec4& color) {
    if (s.empty() || color.a <= 0) return;
    std::vector<std::string> lines;
    std::istringstream in(s);
    // A non-empty string yields at least one line, even a lone line break, so the division by the
    // line count below is never by zero.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // An empty rectangle sets no limit: the text is drawn 40 pixels high around its centre.
    const bool sized = !r.empty();
    const Vec2 size = sized ? r.max - r.min : Vec2(0);
    // As large as fits: a line takes 1.25 of the glyph height; a little margin at the sides.
    float pixels = sized ? size.y / (1.25f * static_cast<float>(lines.size())) : 40;
    for (const std::string& line : lines) {
        const float w = font_->width(line, 1);
        if (sized && w > 0) pixels = std::min(pixels, size.x * 0.94f / w);
    }
    const Vec2 center = r.center();
    const float lineHeight = pixels * 1.25f;
    float baseline = center.y + lineHeight * (static_cast<float>(lines.size()) - 1) * 0.5f -
                     font_->ascent() * pixels * 0.5f;
    for (const std::string& line : lines) {
        const Vec2 origin(center.x - font_->width(line, pixels) * 0.5f, baseline);
        for (const GlyphQuad& g : font_->layout(line, origin, pixels))
            quad(g.min, g.max, g.uvMin, g.uvMax, color, {0, 0, 0, Glyph});
        // Screen y grows upwards, so the next line is lower.
        baseline -= lineHeight;
    }
}

// An image without a sprite is a plain box by intent and gives no warning.
const AtlasPicture* OverlayRenderer::pictureOf(const Sprite* sprite) {
    return sprite ? pictureNamed(sprite->image, "sprite " + sprite->name) : nullptr;
}

const AtlasPicture* OverlayRenderer::pictureNamed(const std::string& image, const std::string& what) {
    if (const AtlasPicture* p = atlas_->find(image)) return p;
    // Keyed by `what`, so two sprites that lack the same file are each reported, once, though this
    // is asked every frame.
    if (missing_.insert(what).second)
        std::cerr << "overlay: " << what << " has no picture " << image << " in "
                  << SpriteAtlas::defaultFolder() << "; drawn as a shape\n";
    return nullptr;
}

// A picture stretched to `r`, its `border` pixels at each edge kept unstretched (nine slices);
// `fill` below 1 shows only its left part, `turn` turns it about the rectangle's centre.
void OverlayRenderer::drawPicture(const Rect& r, const AtlasPicture& p, float border, const glm::vec4& color,
                                  float fill, float turn) {
    if (r.empty() || color.a <= 0 || fill <= 0) return;
    // Remembered so that the turn at the end touches this picture's vertices alone.
    const std::size_t first = vertices_.size();
    const Vec2 size = r.max - r.min;
    // Screen x and texture u of the cuts: at most three columns and three rows.
    const float pb = std::min({border, p.pixels.x * 0.5f, p.pixels.y * 0.5f});
    // Capped at half the size so that opposite cuts cannot cross. A border of 20 on a rectangle 30
    // high becomes 15, and the middle row, now without height, is skipped below.
    const float sb = std::min({border, size.x * 0.5f, size.y * 0.5f});
    const Vec2 uvPerPixel = (p.uvMax - p.uvMin) / p.pixels;
    // The lists run in step: xs with us, ys with vs. v starts at uvMax because the screen's bottom
    // edge shows the picture's last row.
    std::vector<float> xs{r.min.x}, us{p.uvMin.x}, ys{r.min.y}, vs{p.uvMax.y};
    if (pb > 0 && sb > 0) {
        xs.insert(xs.end(), {r.min.x + sb, r.max.x - sb});
        us.insert(us.end(), {p.uvMin.x + pb * uvPerPixel.x, p.uvMax.x - pb * uvPerPixel.x});
        ys.insert(ys.end(), {r.min.y + sb, r.max.y - sb});
        vs.insert(vs.end(), {p.uvMax.y - pb * uvPerPixel.y, p.uvMin.y + pb * uvPerPixel.y});
    }
    xs.push_back(r.max.x), us.push_back(p.uvMax.x), ys.push_back(r.max.y), vs.push_back(p.uvMin.y);
    // Fill cuts the finished layout rather than squeezing it, so the left border keeps its form at
    // any amount.
    const float clip = r.min.x + size.x * fill;
    const glm::vec4 kind{0, 0, 0, float(Picture)};
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        if (xs[i] >= clip || xs[i + 1] <= xs[i]) continue;
        float x1 = xs[i + 1], u1 = us[i + 1];
        // u1 must be worked out before x1 is overwritten, as it needs the column's full width. A
        // column from 20 to 80 cut at 50 ends halfway through its texture span.
        if (x1 > clip) u1 = us[i] + (us[i + 1] - us[i]) * (clip - xs[i]) / (x1 - xs[i]), x1 = clip;
        for (std::size_t j = 0; j + 1 < ys.size(); ++j)
            if (ys[j + 1] > ys[j])
                quad({xs[i], ys[j]}, {x1, ys[j + 1]}, {us[i], vs[j]}, {u1, vs[j + 1]}, color, kind);
    }
    turnAbout(first, r.center(), turn);
}

// Turns every vertex from `first` to the end of the list, so it must run before anything else is
// added. Positive angles go counter-clockwise: at 90 degrees an offset of (10, 0) becomes (0, 10).
void OverlayRenderer::turnAbout(std::size_t first, Vec2 c, float turnRadians) {
    // Upright things keep their exact coordinates, with no rounding from the sine and cosine.
    if (std::abs(turnRadians) < 1e-4f) return;
    const float cs = std::cos(turnRadians), sn = std::sin(turnRadians);
    for (std::size_t i = first; i < vertices_.size(); ++i) {
        const Vec2 d = vertices_[i].position - c;
        vertices_[i].position = c + Vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
    }
}

// walk hides the resting picture and draw shows the dragged one by this same test, so the two
// switch together.
bool OverlayRenderer::held(const World& world, const FloatingJoystick& stick) {
    return stick.enabled() && world.input().pointerHeld() && !world.input().pointerOverUi();
}

// Paints an object's own components, then its children over them. Alpha is handed down as a
// product: a group at 0.5 inside another at 0.5 shows at 0.25.
void OverlayRenderer::walk(const World& world, const SceneObject& o, float alpha) {
    // Returning here leaves out the whole subtree, as do the two returns below.
    if (!o.activeInHierarchy() || o.isDestroyed()) return;
    // A held joystick is drawn where the finger is; its resting picture would show a second one.
    if (const auto* stick = o.getComponent<FloatingJoystick>(); stick && held(world, *stick)) return;
    if (const auto* group = o.getComponent<CanvasGroup>(); group && group->enabled()) alpha *= group->alpha;
    if (alpha <= 0.001f) return;
    const Rect r = placeOf(o);
    for (const auto& c : o.components()) {
        if (c->isDestroyed() || !c->enabled()) continue;
        if (const auto* image = dynamic_cast<const Image*>(c.get())) {
            const AtlasPicture* picture = pictureOf(image->sprite);
            const SpriteLook* look = picture ? nullptr : lookOf(image->sprite);
            glm::vec4 color = rgba(image->color, alpha);
            if (look) color = times(color, look->color, 1);
            // The tint reaches images on the button's own object only; images on its children keep
            // their colours.
            if (const auto* button = o.getComponent<Button>(); button && button->enabled()) {
                const ColorBlock& b = button->colors();
                const Input& input = world.input();
                // Only where the pointer is now counts, not where the press began.
                const bool pressed = input.pointerHeld() && r.contains(input.pointerPosition());
                // Disabled wins over pressed.
                const Color& state = !button->isInteractable() ? b.disabled : pressed ? b.pressed : b.normal;
                color = times(color, state, b.colorMultiplier);
            }
            const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
            const float turn = projectFrom_ ? 0 : glm::radians(o.transform().eulerAngles().z);
            if (picture) {
                const float scale = projectFrom_ ? 1 : std::abs(o.transform().lossyScale().x);
                drawPicture(r, *picture, image->sprite->border * scale, color, fill, turn);
                continue;
            }
            // A shape is filled by narrowing its rectangle: 200 wide at 0.25 is drawn 50 wide,
            // while the corner radius still comes from the full size.
            Rect filled = r;
            filled.max.x = r.min.x + (r.max.x - r.min.x) * fill;
            // A sprite is a rounded panel unless it is a round thing; a bare image a plain box.
            const float corner = image->sprite ? std::min(r.max.x - r.min.x, r.max.y - r.min.y) * 0.22f : 0;
            if (look && look->ring)
                shape(filled, color, Ring, std::min(r.max.x - r.min.x, r.max.y - r.min.y) * 0.08f);
            else
                shape(filled, color, look && look->round ? Round : Box, corner, turn);
        } else if (const auto* label = dynamic_cast<const Text*>(c.get())) {
            text(r, label->text, rgba(label->color, alpha));
        }
    }
    for (const Transform* child : o.transform().children())
        walk(world, child->object(), alpha);
}

// Rebuilds everything from the world each frame; only the joystick's origin and the names already
// reported carry over.
void OverlayRenderer::draw(const World& world, const Rect& placed, Vec2 drawable) {
    vertices_.clear();
    const Vec2 screen(world.screenWidth(), world.screenHeight());
    // Canvases in hierarchy order; the world-space ones (labels over things in the scene)
    // first, under every screen-space one.
    std::vector<const SceneObject*> canvases;
    // Filled in reverse, here and for children below, so that popping from the back visits objects
    // in hierarchy order.
    std::vector<const SceneObject*> stack(world.roots().rbegin(), world.roots().rend());
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy() || o->isDestroyed()) continue;
        // The search stops at a canvas, even a disabled one. Canvases nested in it are therefore
        // not listed; walk reaches them as ordinary children, with the outer canvas's placing.
        if (const auto* canvas = o->getComponent<Canvas>()) {
            if (canvas->enabled()) canvases.push_back(o);
            continue;
        }
        const auto& children = o->transform().children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&(*it)->object());
    }
    for (bool inWorld : {true, false})
        for (const SceneObject* o : canvases) {
            if (o->getComponent<Canvas>()->worldSpace != inWorld) continue;
            projectFrom_ = inWorld ? world.mainCamera() : nullptr;
            unclipped_ = inWorld;
            // Without a main camera there is nothing to project from, so world-space canvases are
            // left out.
            if (!inWorld || projectFrom_) walk(world, *o, 1);
        }
    projectFrom_ = nullptr;
    unclipped_ = true; // the held joystick is where the finger is, beside the screen too
    const Input& input = world.input();
    // Taken before the loop so that the first frame of a press already uses the new place; it then
    // stays fixed while the finger moves.
    if (input.pointerDown()) joystickOrigin_ = input.pointerPosition();
    for (const FloatingJoystick* stick : world.findComponents<FloatingJoystick>()) {
        if (!held(world, *stick)) continue;
        const float range = std::max(stick->handleRange, 8.0f);
        // With a range of 100, a direction of (0.5, 0) puts the knob's centre 50 pixels to the
        // right; the knob itself is 90 across.
        const Vec2 c = joystickOrigin_, knob = c + stick->direction() * range;
        const Rect base{c - range, c + range}, top{knob - range * 0.45f, knob + range * 0.45f};
        const AtlasPicture* ring = pictureNamed("joystick-ring.png", "the joystick's ring");
        const AtlasPicture* handle = pictureNamed("joystick-knob.png", "the joystick's knob");
        if (ring)
            drawPicture(base, *ring, 0, {1, 1, 1, 1}, 1, 0);
        else
            shape(base, {1, 1, 1, 0.55f}, Ring, std::max(3.0f, range * 0.06f));
        if (handle)
            drawPicture(top, *handle, 0, {1, 1, 1, 1}, 1, 0);
        else
            shape(top, {1, 1, 1, 0.8f}, Round, 0);
    }
    unclipped_ = false;
    // Nothing to draw leaves the OpenGL state untouched.
    if (vertices_.empty()) return;

    // Without the depth test, later quads simply cover earlier ones, which the painting order
    // relies on.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // The shader's output is already multiplied by alpha, so the source factor is one.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(screen_, screen.x, screen.y);
    // Exactly 1 and 0 where the screen fills the drawable: a portrait window draws as before.
    const Vec2 scale = (placed.max - placed.min) / drawable;
    // A screen at 0 to 500 in a drawable 1000 wide gives scale 0.5 and offset -0.5, so -1 to 1
    // lands on -1 to 0.
    const Vec2 offset = (placed.min + placed.max) / drawable - 1.0f;
    glUniform4f(place_, scale.x, scale.y, offset.x, offset.y);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlas_->texture());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font_->texture());
    // Blending stays on and the depth test off afterwards; SceneRenderer sets both again for its
    // own drawing.
    quads_.draw(vertices_);
}

} // namespace sf
