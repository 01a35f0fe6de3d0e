// A level picture: a small grid of palette colours that the level maker turns into a piece
// field. Read from a PNG (each pixel snapped to the nearest palette colour; transparent is
// empty) or from a text grid of palette characters:
//   R Red, O Orange, Y Yellow, G Green, B Blue, P Purple, W White (the colour-door palette,
//   numbered 0 to 6), '-' grey (a piece no saw matches), '.' or ' ' empty, '#' empty too.
// Lines starting with ';' are comments. Either kind is at most kMaxPictureSide cells on a
// side, checked before anything is decoded or allocated.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace sf {

constexpr int kPaletteSize = 7;
constexpr int kMaxPictureSide = 256;
// A PNG of 256 x 256 pixels is far smaller; a longer file is refused before it is decoded.
constexpr std::size_t kMaxPictureFileBytes = 4u << 20;
constexpr int kGrey = -1;
constexpr int kEmpty = -2;

struct PaletteColour {
    const char* name;
    char letter;
    float r, g, b;
};
const PaletteColour& paletteColour(int paletteNumber);

struct Picture {
    int width = 0, height = 0;
    std::vector<int> cells; // row 0 is the top row; palette number, kGrey or kEmpty
    int at(int x, int y) const { return cells[static_cast<std::size_t>(y * width + x)]; }
    int count(int value) const;
    int pieces() const; // every cell that is not empty
};

std::optional<Picture> readPicture(const std::string& path, std::string& error);
std::optional<Picture> parseTextPicture(const std::string& text, const std::string& name, std::string& error);
std::optional<Picture> parseTextPicture(std::istream& in, const std::string& name, std::string& error);
// The bytes of a PNG file.
std::optional<Picture> parsePngPicture(const std::string& bytes, const std::string& name, std::string& error);

} // namespace sf
