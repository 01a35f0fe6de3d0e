/*
 * Builds shader programs, uploads textures and streams quad vertices to the GPU. buildProgram()
 * sends both sources through compile(), which first fits them to the kind of context that is
 * current, then links them. A QuadStream fixes its vertex layout once in the constructor, and
 * draw() only replaces the data, so the program bound by the caller must take its inputs at the
 * same four locations. The caller owns the program and texture names returned here.
 */
#include "render/GlShader.h"

#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace sf {

namespace {

// The shaders are written once, in GLSL 3.30 core; on an OpenGL ES 3 context (WebGL2) their
// `#version` line gives way to GLSL ES 3.00's, with the precision ES asks for.
std::string forThisContext(const char* source) {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const bool es = version && std::strncmp(version, "OpenGL ES", 9) == 0;
    // The source must begin with #version at its very first character; with a blank line before
    // it, it would pass through unchanged.
    if (!es || std::strncmp(source, "#version", 8) != 0) return source;
    const char* body = std::strchr(source, '\n');
    // Three lines take the place of one, so on OpenGL ES the line numbers in a driver's log are
    // two higher than in the source.
    return std::string("#version 300 es\nprecision highp float;\nprecision highp int;\n") +
           (body ? body + 1 : "");
}

GLuint compile(GLenum kind, const char* source, const std::string& name) {
    const GLuint shader = glCreateShader(kind);
    const std::string text = forThisContext(source);
    const char* sources[] = {text.c_str()};
    // The null lengths tell GL that the text ends at its zero byte. GL copies it here, so the
    // local string may go afterwards.
    glShaderSource(shader, 1, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        throw std::runtime_error(name + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader: " + log);
    }
    return shader;
}

} // namespace

GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const std::string& name) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, name);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, name);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Only marks the shaders for deletion: they stay while attached and go with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        throw std::runtime_error(name + " program: " + log);
    }
    return program;
}

// Leaves the new texture bound to the active texture unit, in place of what was bound there.
GLuint uploadTexture(GLint internal, GLenum format, int width, int height, const unsigned char* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL assumes rows padded to 4 bytes by default: a one-channel row 5 pixels wide would be read
    // as 8 bytes, and the picture would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    // Needs level 0 in place. Without the smaller levels the mipmapping filter below would make
    // the texture incomplete, and it would not sample properly.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

QuadStream::QuadStream() {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto attribute = [](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        // Records the buffer bound at this moment in the vertex array, so vbo_ has to be bound
        // first.
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<void*>(offset));
    };
    attribute(0, 2, offsetof(QuadVertex, position));
    attribute(1, 2, offsetof(QuadVertex, local));
    attribute(2, 4, offsetof(QuadVertex, color));
    attribute(3, 4, offsetof(QuadVertex, shape));
    // Unbound so that later attribute calls elsewhere cannot change this layout.
    glBindVertexArray(0);
}

QuadStream::~QuadStream() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void QuadStream::draw(const std::vector<QuadVertex>& vertices) const {
    if (vertices.empty()) return;
    glBindVertexArray(vao_);
    // The vertex array does not restore this binding, and glBufferData fills whatever buffer is
    // bound here.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Gives the buffer a new store each time, so the driver need not wait for an earlier draw
    // still reading the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(QuadVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    // Every three vertices make a triangle; nothing is shared through indices, so a quad takes
    // six.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
}

} // namespace sf
