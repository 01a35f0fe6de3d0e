/*
 * Turns a font file into one glyph texture and a table of boxes and advances, then answers
 * questions about text from that table alone. The constructor does all the reading and baking;
 * width() and layout() decode their text with decodeUtf8, look each code point up through glyph()
 * and scale from the baked size. The quads from layout() point into texture(), so they are of use
 * only while the Font lives.
 */
#include "render/Font.h"

#include "render/GlShader.h"

#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace sf {

std::string Font::defaultFile() {
    if (const char* f = std::getenv("SAWFIELD_FONT")) return f;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

// Both failures throw before the texture is made, so no GL object is left behind.
Font::Font(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)))
        throw std::runtime_error(file +
                                 ": cannot read the font (install fonts-dejavu-core, or set SAWFIELD_FONT)");
    std::vector<unsigned char> pixels(kAtlas * kAtlas);
    std::vector<stbtt_bakedchar> baked(kLast - kFirst + 1);
    if (stbtt_BakeFontBitmap(data.data(), 0, kBakePixels, pixels.data(), kAtlas, kAtlas,
                             static_cast<int>(kFirst), static_cast<int>(baked.size()), baked.data()) <= 0)
        throw std::runtime_error(file + ": the glyphs do not fit the font texture");
    for (std::size_t i = 0; i < baked.size(); ++i) {
        const stbtt_bakedchar& b = baked[i];
        glyphs_[i] = {float(b.x0), float(b.y0), float(b.x1), float(b.y1), b.xoff, b.yoff, b.xadvance};
    }
    int x0, y0, x1, y1;
    // Font units times the scale give baked pixels; dividing by the baked size makes it a share of
    // the text height, good for any size.
    if (stbtt_GetCodepointBox(&info, 'H', &x0, &y0, &x1, &y1))
        ascent_ = static_cast<float>(y1) * stbtt_ScaleForPixelHeight(&info, kBakePixels) / kBakePixels;

    texture_ = uploadTexture(GL_R8, GL_RED, kAtlas, kAtlas, pixels.data());
}

Font::~Font() {
    glDeleteTextures(1, &texture_);
}

const Font::Glyph& Font::glyph(char32_t c) const {
    // Must come before the subtraction: a control character or one past Latin-1 would index
    // outside the table.
    if (c < kFirst || c > kLast) c = '?';
    return glyphs_[c - kFirst];
}

float Font::width(std::string_view utf8, float pixels) const {
    float w = 0;
    for (char32_t c : decodeUtf8(utf8))
        w += glyph(c).xadvance;
    return w * pixels / kBakePixels;
}

std::vector<GlyphQuad> Font::layout(std::string_view utf8, Vec2 origin, float pixels) const {
    const float s = pixels / kBakePixels;
    std::vector<GlyphQuad> out;
    float x = origin.x;
    for (char32_t c : decodeUtf8(utf8)) {
        const Glyph& g = glyph(c);
        // A space has an empty box: it gives no quad but still moves x on, so there can be fewer
        // quads than characters.
        if (g.x1 > g.x0) {
            // The atlas runs y down from the top line; the screen runs y up.
            const Vec2 min(x + g.xoff * s, origin.y - (g.yoff + (g.y1 - g.y0)) * s);
            const Vec2 max(min.x + (g.x1 - g.x0) * s, origin.y - g.yoff * s);
            // The quad's lower edge takes y1, the glyph's bottom row in the atlas, which turns the
            // picture upright.
            out.push_back({min, max, {g.x0 / kAtlas, g.y1 / kAtlas}, {g.x1 / kAtlas, g.y0 / kAtlas}});
        }
        x += g.xadvance * s;
    }
    return out;
}

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // A lead byte whose sequence would run past the end is broken too; this keeps the loop
        // below inside the string.
        if (extra < 0 || (extra > 0 && i + extra >= s.size())) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask leaves the lead byte's payload: for C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29
        // gives 0xE9.
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + k]);
            ok = ok && (n >> 6) == 2;
            c = (c << 6) | (n & 0x3F);
        }
        out.push_back(ok ? c : 0xFFFD);
        // A broken sequence costs one byte, so the byte that broke it is decoded afresh: C3 41
        // gives U+FFFD, then 'A'.
        i += ok ? extra + 1 : 1;
    }
    return out;
}

} // namespace sf
