// The overlay's pictures: every PNG of the art folder (rasterised from content/art at build
// time) packed into one texture, so the whole overlay stays one draw call. A sprite finds its
// picture by its image's file name. Needs a current OpenGL context (ES 3 / WebGL 2 calls only).
#pragma once

#include "platform/core/Math.h"
#include "render/Gl.h"

#include <map>
#include <string>

namespace sf {

struct AtlasPicture {
    Vec2 uvMin{0}, uvMax{0}; // in the atlas, y down as the picture is stored
    Vec2 pixels{0};          // the picture's own size
};

class SpriteAtlas {
public:
    // The folder of the pictures: $SAWFIELD_ART, else the build's own art folder.
    static std::string defaultFolder();
    // Loads every PNG in `folder`; a missing or empty folder gives an empty atlas.
    explicit SpriteAtlas(const std::string& folder);
    ~SpriteAtlas();
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;

    const AtlasPicture* find(const std::string& image) const;
    GLuint texture() const { return texture_; }
    std::size_t size() const { return pictures_.size(); }

private:
    std::map<std::string, AtlasPicture> pictures_;
    GLuint texture_ = 0;
};

} // namespace sf
