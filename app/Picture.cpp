#include "app/Picture.h"

#include <stb_image.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sf {

namespace {
const PaletteColour kPalette[kPaletteSize] = {
    {"Red", 'R', 0.90f, 0.22f, 0.21f},    {"Orange", 'O', 0.98f, 0.55f, 0.0f}, {"Yellow", 'Y', 0.99f, 0.85f, 0.21f},
    {"Green", 'G', 0.26f, 0.63f, 0.28f},  {"Blue", 'B', 0.12f, 0.53f, 0.90f},  {"Purple", 'P', 0.56f, 0.27f, 0.68f},
    {"White", 'W', 0.96f, 0.96f, 0.96f},
};
const PaletteColour kGreyColour{"Grey", '-', 0.5f, 0.5f, 0.5f};

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(),
                                                   [](char a, char b) { return std::tolower(a) == b; });
}
} // namespace

const PaletteColour& paletteColour(int n) { return n >= 0 && n < kPaletteSize ? kPalette[n] : kGreyColour; }

int Picture::count(int value) const { return static_cast<int>(std::count(cells.begin(), cells.end(), value)); }
int Picture::pieces() const { return static_cast<int>(cells.size()) - count(kEmpty); }

std::optional<Picture> parseTextPicture(const std::string& text, const std::string& name, std::string& error) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == ';') continue;
        rows.push_back(line);
    }
    while (!rows.empty() && rows.back().find_first_not_of(" .#") == std::string::npos) rows.pop_back();
    while (!rows.empty() && rows.front().find_first_not_of(" .#") == std::string::npos) rows.erase(rows.begin());
    Picture p;
    p.height = static_cast<int>(rows.size());
    for (auto& r : rows) p.width = std::max(p.width, static_cast<int>(r.size()));
    if (p.width == 0 || p.height == 0) {
        error = name + ": the picture has no piece";
        return std::nullopt;
    }
    p.cells.assign(static_cast<std::size_t>(p.width * p.height), kEmpty);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < static_cast<int>(rows[static_cast<std::size_t>(y)].size()); ++x) {
            const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            int v = kEmpty;
            if (c == '-') v = kGrey;
            else if (c != '.' && c != ' ' && c != '#') {
                for (int i = 0; i < kPaletteSize; ++i)
                    if (kPalette[i].letter == c) v = i;
                if (v == kEmpty) {
                    error = name + ": line " + std::to_string(y + 1) + ", column " + std::to_string(x + 1) +
                            ": unknown palette character '" + std::string(1, c) +
                            "' (expected R, O, Y, G, B, P, W, '-', '.' or a space)";
                    return std::nullopt;
                }
            }
            p.cells[static_cast<std::size_t>(y * p.width + x)] = v;
        }
    }
    if (p.pieces() == 0) {
        error = name + ": the picture has no piece";
        return std::nullopt;
    }
    return p;
}

std::optional<Picture> readPicture(const std::string& path, std::string& error) {
    if (!endsWith(path, ".png")) {
        std::ifstream in(path);
        if (!in) {
            error = path + ": cannot read the picture";
            return std::nullopt;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        return parseTextPicture(ss.str(), path, error);
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = path + ": cannot read the picture as PNG (" + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    if (w > 256 || h > 256) {
        stbi_image_free(data);
        error = path + ": the picture is " + std::to_string(w) + "x" + std::to_string(h) +
                " pixels; a level picture is at most 256x256 (one pixel per piece)";
        return std::nullopt;
    }
    Picture p;
    p.width = w;
    p.height = h;
    p.cells.resize(static_cast<std::size_t>(w * h));
    for (int i = 0; i < w * h; ++i) {
        const unsigned char* px = data + 4 * i;
        if (px[3] < 128) {
            p.cells[static_cast<std::size_t>(i)] = kEmpty;
            continue;
        }
        const float r = px[0] / 255.0f, g = px[1] / 255.0f, b = px[2] / 255.0f;
        int best = kGrey;
        float bestD = (r - kGreyColour.r) * (r - kGreyColour.r) + (g - kGreyColour.g) * (g - kGreyColour.g) +
                      (b - kGreyColour.b) * (b - kGreyColour.b);
        for (int k = 0; k < kPaletteSize; ++k) {
            const float d = (r - kPalette[k].r) * (r - kPalette[k].r) + (g - kPalette[k].g) * (g - kPalette[k].g) +
                            (b - kPalette[k].b) * (b - kPalette[k].b);
            if (d < bestD) {
                bestD = d;
                best = k;
            }
        }
        p.cells[static_cast<std::size_t>(i)] = best;
    }
    stbi_image_free(data);
    if (p.pieces() == 0) {
        error = path + ": the picture has no piece (every pixel is transparent)";
        return std::nullopt;
    }
    return p;
}

} // namespace sf
