// The GL side of the render library: the loader's header in one place, a shader program
// built from two sources, and the vertex stream of the 2D passes. Needs a current OpenGL 3.3
// core context.
#pragma once

#include "platform/core/Math.h"
#include "render/Gl.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace sf {

// Compiles and links; throws std::runtime_error with the driver's log when it fails (our
// own sources: a failure is a bug, not bad data).
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const std::string& name);
// A mipmapped texture of tightly packed rows, clamped at its edges; `internal` and `format`
// as glTexImage2D takes them (GL_R8 / GL_RED, GL_RGBA8 / GL_RGBA).
GLuint uploadTexture(GLint internal, GLenum format, int width, int height, const unsigned char* pixels);

// A vertex of the flat passes (the overlay, the effects), at attribute locations 0 to 3.
struct QuadVertex {
    Vec2 position;
    Vec2 local; // glyph: texture coordinates; shapes: pixels from the centre
    glm::vec4 color;
    glm::vec4 shape; // the pass's own: sizes and a kind
};

// A vertex array over one buffer of QuadVertex, refilled and drawn as triangles each time.
class QuadStream {
public:
    QuadStream();
    ~QuadStream();
    QuadStream(const QuadStream&) = delete;
    QuadStream& operator=(const QuadStream&) = delete;
    // With the pass's program and textures bound.
    void draw(const std::vector<QuadVertex>& vertices) const;

private:
    GLuint vao_ = 0, vbo_ = 0;
};

} // namespace sf
