// The GL side of the render library: the loader's header in one place, and a shader
// program built from two sources. Needs a current OpenGL 3.3 core context.
#pragma once

#include "render/Gl.h"

#include <string>

namespace sf {

// Compiles and links; throws std::runtime_error with the driver's log when it fails (our
// own sources: a failure is a bug, not bad data).
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const std::string& name);

} // namespace sf
