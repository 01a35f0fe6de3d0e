/*
 * Packs a folder of PNG files into one texture when constructed, then answers look-ups by file
 * name. The constructor first decodes the pictures to RGBA, since their sizes must be known before
 * the atlas can be sized, then places them, copies their pixels and records the texture
 * coordinates of each. After that nothing changes until the destructor frees the texture.
 */
#include "render/SpriteAtlas.h"

#include "render/GlShader.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#ifndef SAWFIELD_ART_DIR
#define SAWFIELD_ART_DIR "art"
#endif

namespace sf {

namespace {

struct Loaded {
    std::string name;
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    int x = 0, y = 0;
};

// Pixels between pictures, so that filtering and the smaller mip levels keep to their own.
constexpr int kGap = 8;

} // namespace

std::string SpriteAtlas::defaultFolder() {
    if (const char* d = std::getenv("SAWFIELD_ART")) return d;
    return SAWFIELD_ART_DIR;
}

SpriteAtlas::SpriteAtlas(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<Loaded> loaded;
    std::error_code ec;
    // With the error code a folder that cannot be opened gives the end iterator instead of an
    // exception, so the loop does not run and the atlas stays empty.
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (e.path().extension() != ".png") continue;
        Loaded l;
        l.name = e.path().filename().string();
        int channels = 0;
        unsigned char* data = stbi_load(e.path().c_str(), &l.w, &l.h, &channels, 4);
        if (!data) continue;
        l.rgba.assign(data, data + std::size_t(l.w) * l.h * 4);
        stbi_image_free(data);
        loaded.push_back(std::move(l));
    }
    if (loaded.empty()) return;
    // Shelves, tallest first, in an atlas as wide as the widest picture needs.
    std::sort(loaded.begin(), loaded.end(),
              [](const Loaded& a, const Loaded& b) { return a.h != b.h ? a.h > b.h : a.name < b.name; });
    int width = 1024;
    for (const Loaded& l : loaded)
        while (width < l.w + 2 * kGap)
            width *= 2;
    int x = kGap, y = kGap, shelf = 0;
    for (Loaded& l : loaded) {
        // In a width of 1024, two pictures 500 wide start at 8 and 516 and just fit (516 + 500 + 8
        // = 1024); a third opens a new shelf.
        if (x + l.w + kGap > width) x = kGap, y += shelf + kGap, shelf = 0;
        l.x = x, l.y = y;
        x += l.w + kGap;
        shelf = std::max(shelf, l.h);
    }
    int height = 64;
    while (height < y + shelf + kGap)
        height *= 2;
    // Premultiplied, so that filtering blends a picture's edge into nothing rather than into black.
    std::vector<unsigned char> atlas(std::size_t(width) * height * 4, 0);
    for (const Loaded& l : loaded) {
        for (int row = 0; row < l.h; ++row)
            for (int col = 0; col < l.w; ++col) {
                const unsigned char* s = &l.rgba[(std::size_t(row) * l.w + col) * 4];
                unsigned char* d = &atlas[(std::size_t(l.y + row) * width + l.x + col) * 4];
                // Adding 127 rounds to the nearest value: 200 at alpha 128 becomes (25600 + 127) /
                // 255 = 100.
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<unsigned char>((s[c] * s[3] + 127) / 255);
                d[3] = s[3];
            }
        pictures_[l.name] = {{float(l.x) / width, float(l.y) / height},
                             {float(l.x + l.w) / width, float(l.y + l.h) / height},
                             {float(l.w), float(l.h)}};
    }
    texture_ = uploadTexture(GL_RGBA8, GL_RGBA, width, height, atlas.data());
    // Acts on the bound texture, so uploadTexture has to leave its new one bound.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 3); // the gap holds three halvings
}

SpriteAtlas::~SpriteAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

// The pointer leads into the map and holds as long as the atlas does; null means no such picture.
const AtlasPicture* SpriteAtlas::find(const std::string& image) const {
    auto it = pictures_.find(image);
    return it == pictures_.end() ? nullptr : &it->second;
}

} // namespace sf
