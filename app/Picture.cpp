#include "app/Picture.h"

#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace sf {

namespace {
const PaletteColour kPalette[kPaletteSize] = {
    {"Red", 'R', 0.90f, 0.22f, 0.21f},    {"Orange", 'O', 0.98f, 0.55f, 0.0f},
    {"Yellow", 'Y', 0.99f, 0.85f, 0.21f}, {"Green", 'G', 0.26f, 0.63f, 0.28f},
    {"Blue", 'B', 0.12f, 0.53f, 0.90f},   {"Purple", 'P', 0.56f, 0.27f, 0.68f},
    {"White", 'W', 0.96f, 0.96f, 0.96f},
};
const PaletteColour kGreyColour{"Grey", '-', 0.5f, 0.5f, 0.5f};

// The decoder may fail without saying why: its reason is then null, or still the one an
// earlier step left (`stale`). A message never takes a null string nor a reason not its own.
std::string failureReason(const char* stale = nullptr) {
    const char* reason = stbi_failure_reason();
    return reason && *reason && reason != stale ? reason : "damaged or unsupported file";
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(),
                                                   [](char a, char b) { return std::tolower(a) == b; });
}
} // namespace

const PaletteColour& paletteColour(int n) {
    return n >= 0 && n < kPaletteSize ? kPalette[n] : kGreyColour;
}

int Picture::count(int value) const {
    return static_cast<int>(std::count(cells.begin(), cells.end(), value));
}
int Picture::pieces() const {
    return static_cast<int>(cells.size()) - count(kEmpty);
}

namespace {

std::string tooLarge(const std::string& name, const std::string& size) {
    return name + ": the picture is " + size + "; a level picture is at most " +
           std::to_string(kMaxPictureSide) + "x" + std::to_string(kMaxPictureSide) + " (one cell per piece)";
}

bool blank(const std::string& row) {
    return row.find_first_not_of(" .#") == std::string::npos;
}

// A text picture's rows from the first with a cell to the last, with the blank rows between them,
// and the file's line of each (0 for a blank one: it holds no character to report).
struct TextRows {
    std::vector<std::string> rows;
    std::vector<int> lineOf;
};

// Row by row, and no row longer than the limit is ever held: a huge file is refused at its first
// row too wide or its first row too many, before anything is allocated. False after the error.
bool readTextRows(std::istream& in, const std::string& name, TextRows& t, std::string& error) {
    std::size_t blanksAfter = 0; // blank rows since the last row with a cell, kept only if one follows
    int lineNumber = 0;
    std::size_t bytesRead = 0;
    for (bool more = true; more;) {
        std::string row;
        bool comment = false;
        ++lineNumber;
        for (int c; (c = in.get()) != '\n';) {
            if (c == std::char_traits<char>::eof()) {
                more = false;
                break;
            }
            if (++bytesRead > kMaxPictureFileBytes) {
                error = name + ": the file is longer than " + std::to_string(kMaxPictureFileBytes) +
                        " bytes; a level picture is far smaller";
                return false;
            }
            if (row.empty() && c == ';') comment = true;
            if (comment) continue;
            row.push_back(static_cast<char>(c));
            // One more than the limit, for a '\r' that ends the line.
            if (row.size() > static_cast<std::size_t>(kMaxPictureSide) + 1) break;
        }
        if (!more && row.empty() && !comment) break; // the end of the last line
        if (comment) continue;
        if (!row.empty() && row.back() == '\r') row.pop_back();
        if (row.size() > static_cast<std::size_t>(kMaxPictureSide)) {
            error = tooLarge(name, "wider than " + std::to_string(kMaxPictureSide) + " cells (line " +
                                       std::to_string(lineNumber) + ")");
            return false;
        }
        if (blank(row)) {
            if (!t.rows.empty()) ++blanksAfter;
            continue;
        }
        if (t.rows.size() + blanksAfter + 1 > static_cast<std::size_t>(kMaxPictureSide)) {
            error = tooLarge(name, "taller than " + std::to_string(kMaxPictureSide) + " rows (line " +
                                       std::to_string(lineNumber) + ")");
            return false;
        }
        for (; blanksAfter > 0; --blanksAfter) {
            t.rows.emplace_back();
            t.lineOf.push_back(0);
        }
        t.rows.push_back(std::move(row));
        t.lineOf.push_back(lineNumber);
    }
    return true;
}

// The cell a text picture's character stands for: a palette index, grey or empty; nullopt for a
// character of no cell.
std::optional<int> textCell(char c) {
    if (c == '-') return kGrey;
    if (c == '.' || c == ' ' || c == '#') return kEmpty;
    int v = kEmpty;
    for (int i = 0; i < kPaletteSize; ++i)
        if (kPalette[i].letter == c) v = i;
    return v == kEmpty ? std::nullopt : std::optional<int>(v);
}

} // namespace

std::optional<Picture> parseTextPicture(std::istream& in, const std::string& name, std::string& error) {
    TextRows t;
    if (!readTextRows(in, name, t, error)) return std::nullopt;
    Picture p;
    p.height = static_cast<int>(t.rows.size());
    for (auto& r : t.rows)
        p.width = std::max(p.width, static_cast<int>(r.size()));
    if (p.width == 0 || p.height == 0) {
        error = name + ": the picture has no piece";
        return std::nullopt;
    }
    p.cells.assign(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height), kEmpty);
    for (int y = 0; y < p.height; ++y) {
        const std::string& row = t.rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < static_cast<int>(row.size()); ++x) {
            const char c = row[static_cast<std::size_t>(x)];
            const std::optional<int> v = textCell(c);
            if (!v) {
                const std::string shown = std::isprint(static_cast<unsigned char>(c))
                                              ? "'" + std::string(1, c) + "'"
                                              : "byte " + std::to_string(static_cast<unsigned char>(c));
                error = name + ": line " + std::to_string(t.lineOf[static_cast<std::size_t>(y)]) +
                        ", column " + std::to_string(x + 1) + ": unknown palette character " + shown +
                        " (expected R, O, Y, G, B, P, W, '-', '.' or a space)";
                return std::nullopt;
            }
            p.cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                    static_cast<std::size_t>(x)] = *v;
        }
    }
    if (p.pieces() == 0) {
        error = name + ": the picture has no piece";
        return std::nullopt;
    }
    return p;
}

std::optional<Picture> parseTextPicture(const std::string& text, const std::string& name,
                                        std::string& error) {
    std::istringstream in(text);
    return parseTextPicture(in, name, error);
}

std::optional<Picture> parsePngPicture(const std::string& bytes, const std::string& name,
                                       std::string& error) {
    if (bytes.size() > kMaxPictureFileBytes) {
        error = name + ": the file is " + std::to_string(bytes.size()) +
                " bytes; a level picture is at most " + std::to_string(kMaxPictureFileBytes) + " bytes";
        return std::nullopt;
    }
    const auto* raw = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    // The declared size first: a small file may declare a huge picture, and decoding it
    // would allocate width x height x 4 bytes before the size could be refused.
    int w = 0, h = 0, channels = 0;
    if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        error = name + ": cannot read the picture as PNG (the file does not start like one)";
        return std::nullopt;
    }
    if (!stbi_info_from_memory(raw, length, &w, &h, &channels)) {
        error = name + ": cannot read the picture as PNG (" + failureReason() + ")";
        return std::nullopt;
    }
    if (w > kMaxPictureSide || h > kMaxPictureSide) {
        error = tooLarge(name, std::to_string(w) + "x" + std::to_string(h) + " pixels");
        return std::nullopt;
    }
    // Reading the size tries other formats first, which leave reasons of their own.
    const char* afterInfo = stbi_failure_reason();
    unsigned char* data = stbi_load_from_memory(raw, length, &w, &h, &channels, 4);
    if (!data) {
        error = name + ": cannot read the picture as PNG (" + failureReason(afterInfo) + ")";
        return std::nullopt;
    }
    if (w <= 0 || h <= 0 || w > kMaxPictureSide ||
        h > kMaxPictureSide) { // the decoder's own word on the size
        stbi_image_free(data);
        error = tooLarge(name, std::to_string(w) + "x" + std::to_string(h) + " pixels");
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
            const float d = (r - kPalette[k].r) * (r - kPalette[k].r) +
                            (g - kPalette[k].g) * (g - kPalette[k].g) +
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
        error = name + ": the picture has no piece (every pixel is transparent)";
        return std::nullopt;
    }
    return p;
}

std::optional<Picture> readPicture(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the picture";
        return std::nullopt;
    }
    if (!endsWith(path, ".png")) return parseTextPicture(in, path, error);
    // Read no more than the limit allows, plus one byte to tell that the file is longer.
    std::string bytes(kMaxPictureFileBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        error = path + ": cannot read the picture";
        return std::nullopt;
    }
    return parsePngPicture(bytes, path, error);
}

} // namespace sf
