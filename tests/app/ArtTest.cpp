// Every sprite of the shipped content has its picture drawn in content/art, so the window
// never falls back to a plain shape for something a scene names.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
const fs::path kContent = fs::path(SAWFIELD_SOURCE_DIR) / "content";

TEST(ArtTest, EverySpriteOfTheContentHasItsPicture) {
    int sprites = 0;
    for (const auto& e : fs::recursive_directory_iterator(kContent)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        const auto doc = nlohmann::json::parse(in, nullptr, false);
        if (!doc.is_object() || !doc.contains("sprites")) continue;
        for (const auto& s : doc["sprites"]) {
            ++sprites;
            const std::string image = s.value("image", "");
            ASSERT_EQ(fs::path(image).extension(), ".png") << e.path() << ": sprite " << s.value("name", "");
            const fs::path svg = kContent / "art" / fs::path(image).replace_extension(".svg");
            EXPECT_TRUE(fs::is_regular_file(svg))
                << e.path() << ": sprite " << s.value("name", "") << " has no picture " << svg;
        }
    }
    EXPECT_GT(sprites, 10);
}

} // namespace
