// The GL the drawing code calls: OpenGL 3.3 core through libepoxy on the desktop, OpenGL ES 3
// (WebGL2) in the web build. The code keeps to what both have.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#ifdef __EMSCRIPTEN__
// OpenGL ES names it with an f; the clear depth is the only desktop spelling the code uses.
inline void glClearDepth(double depth) {
    glClearDepthf(static_cast<float>(depth));
}
#endif
