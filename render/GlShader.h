// The GL side of the render library: the loader's header in one place, and a shader
// program built from two sources. Needs a current OpenGL 3.3 core context.
#pragma once

#include "render/Gl.h"

#include <string>

namespace sf {

// Compiles and links; throws std::runtime_error with the driver's log when it fails (our
// own sources: a failure is a bug, not bad data).
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const std::string& name);
// A mipmapped texture of tightly packed rows, clamped at its edges; `internal` and `format`
// as glTexImage2D takes them (GL_R8 / GL_RED, GL_RGBA8 / GL_RGBA).
GLuint uploadTexture(GLint internal, GLenum format, int width, int height, const unsigned char* pixels);

} // namespace sf
