// A TrueType font baked once into a texture of glyphs (stb_truetype), for labels at any
// size: glyphs are baked large and drawn scaled. Covers Latin-1; other characters show as
// '?'. Needs a current OpenGL context.
#pragma once

#include "platform/core/Math.h"

#include "render/Gl.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

struct GlyphQuad {
    Vec2 min{0}, max{0};     // pixels, y up
    Vec2 uvMin{0}, uvMax{0}; // texture coordinates
};

class Font {
public:
    // The default face: DejaVu Sans from the system's font folder. Throws std::runtime_error
    // naming the file when it cannot be read or is not a font.
    static std::string defaultFile();
    explicit Font(const std::string& file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    GLuint texture() const { return texture_; }
    // Width in pixels of `utf8` at a height of `pixels` (one line).
    float width(std::string_view utf8, float pixels) const;
    // Quads for one line with its baseline starting at `origin`.
    std::vector<GlyphQuad> layout(std::string_view utf8, Vec2 origin, float pixels) const;
    // Of the baked size: how far the tallest capital rises over the baseline, per pixel of height.
    float ascent() const { return ascent_; }

private:
    struct Glyph {
        float x0, y0, x1, y1; // atlas pixels
        float xoff, yoff, xadvance;
    };
    const Glyph& glyph(char32_t c) const;

    static constexpr float kBakePixels = 64;
    static constexpr int kAtlas = 1024;
    static constexpr char32_t kFirst = 32, kLast = 255;
    std::array<Glyph, kLast - kFirst + 1> glyphs_{};
    float ascent_ = 0.7f;
    GLuint texture_ = 0;
};

// Decodes UTF-8, one code point at a time; a broken sequence gives U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);

} // namespace sf
