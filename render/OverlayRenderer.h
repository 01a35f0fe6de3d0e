// Draws the screen overlay over the scene: every screen-space canvas in hierarchy order (a
// later sibling over an earlier one), its images as coloured shapes (rounded panels and
// buttons, round coins and hands; a fill amount below 1 fills from the left), its texts in
// a real font sized to their rectangles, canvas group alpha on whole subtrees, buttons
// tinted by their colour block (normal, pressed under a held pointer, disabled), the
// floating joystick while it is dragged, world-space canvases (a price tag over a zone) at
// the screen place their world rectangle projects to, and a short edge flash standing in for a haptic on
// a device without rumble. In the world's screen pixels, drawn into the whole viewport.
// Reads the world, never writes it. Needs a current OpenGL 3.3 core context.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"
#include "render/Font.h"

#include "render/Gl.h"

#include <memory>
#include <vector>

namespace sf {

class Camera;
class SceneObject;
class World;

class OverlayRenderer {
public:
    OverlayRenderer();
    ~OverlayRenderer();
    OverlayRenderer(const OverlayRenderer&) = delete;
    OverlayRenderer& operator=(const OverlayRenderer&) = delete;

    void draw(const World& world);
    // A visible stand-in for a haptic: a brief flash around the screen's edge.
    void flash(double nowSeconds) { flashAt_ = nowSeconds; }
    const Font& font() const { return *font_; }

private:
    enum Shape : int { Glyph = 0, Box = 1, Round = 2, Ring = 3, Frame = 4 };
    struct Vertex {
        Vec2 position;
        Vec2 local; // glyph: texture coordinates; shapes: pixels from the centre
        glm::vec4 color;
        glm::vec4 shape; // half width, half height, corner radius, Shape
    };
    void walk(const World& world, const SceneObject& o, float alpha);
    void shape(const Rect& r, const glm::vec4& color, Shape kind, float radius, float turnRadians = 0);
    // Where an object's rectangle is drawn, in screen pixels.
    Rect placeOf(const SceneObject& o) const;
    void text(const Rect& r, const std::string& s, const glm::vec4& color);
    void quad(Vec2 min, Vec2 max, Vec2 localMin, Vec2 localMax, const glm::vec4& color,
              const glm::vec4& shape);

    std::unique_ptr<Font> font_;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    GLint screen_ = -1;
    std::vector<Vertex> vertices_;
    const Camera* projectFrom_ = nullptr; // set while a world-space canvas is drawn
    Vec2 joystickOrigin_{0};
    double flashAt_ = -1;
};

} // namespace sf
