// Draws the screen overlay over the scene: every screen-space canvas in hierarchy order (a
// later sibling over an earlier one), its images as their sprites' pictures (nine-sliced
// where the sprite has a border; a fill amount below 1 shows the left part), its texts in
// a real font sized to their rectangles, canvas group alpha on whole subtrees, buttons
// tinted by their colour block (normal, pressed under a held pointer, disabled), the
// floating joystick where it is dragged (its resting picture hidden meanwhile), and world-space canvases (a
// price tag over a zone) at the screen place their world rectangle projects to. In the world's screen pixels,
// placed where the screen lands in the drawable: what is laid out for the screen is cut at its edge, while
// what follows the world (the price tags) or the finger (the held joystick) is drawn whole wherever it lands
// in the drawable. Reads the world, never writes it. Needs a current OpenGL 3.3 core context.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"
#include "render/Font.h"

#include "render/GlShader.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sf {

class Camera;
class FloatingJoystick;
class SceneObject;
class SpriteAtlas;
struct AtlasPicture;
struct Sprite;
class World;

class OverlayRenderer {
public:
    OverlayRenderer();
    ~OverlayRenderer();
    OverlayRenderer(const OverlayRenderer&) = delete;
    OverlayRenderer& operator=(const OverlayRenderer&) = delete;

    // `placed`: the screen's rectangle in the drawable's pixels from the bottom left.
    void draw(const World& world, const Rect& placed, Vec2 drawable);
    const Font& font() const { return *font_; }

private:
    enum Shape : int { Glyph = 0, Box = 1, Round = 2, Ring = 3, Picture = 4 };
    static constexpr float kFree = 8; // added to a Shape: not cut at the screen's edge
    using Vertex = QuadVertex;        // shape: half width, half height, corner radius, Shape
    void walk(const World& world, const SceneObject& o, float alpha);
    const AtlasPicture* pictureOf(const Sprite* sprite);
    // A picture of the atlas by its file name; `what` names it once in a warning when missing.
    const AtlasPicture* pictureNamed(const std::string& image, const std::string& what);
    static bool held(const World& world, const FloatingJoystick& stick); // dragged right now
    void drawPicture(const Rect& r, const AtlasPicture& p, float border, const glm::vec4& color, float fill,
                     float turnRadians);
    void turnAbout(std::size_t firstVertex, Vec2 center, float turnRadians);
    void shape(const Rect& r, const glm::vec4& color, Shape kind, float radius, float turnRadians = 0);
    // Where an object's rectangle is drawn, in screen pixels.
    Rect placeOf(const SceneObject& o) const;
    void text(const Rect& r, const std::string& s, const glm::vec4& color);
    void quad(Vec2 min, Vec2 max, Vec2 localMin, Vec2 localMax, const glm::vec4& color,
              const glm::vec4& shape);

    std::unique_ptr<Font> font_;
    std::unique_ptr<SpriteAtlas> atlas_;
    std::set<std::string> missing_; // sprites already reported without a picture
    GLuint program_ = 0;
    QuadStream quads_;
    GLint screen_ = -1, place_ = -1;
    std::vector<Vertex> vertices_;
    const Camera* projectFrom_ = nullptr; // set while a world-space canvas is drawn
    bool unclipped_ = false;              // what is drawn now may leave the screen
    Vec2 joystickOrigin_{0};
};

} // namespace sf
