// What a person sees: the game drawn by the render library into a hidden 540 x 960 window on
// Mesa's software renderer, checked by pixel probes at the points where the world's own
// camera projects its pieces, and at the overlay's rectangles. Run through with-display.sh
// (Xvfb or SDL's offscreen driver); exits 77, skipped, when no GL context can be had.
#include "../support/TempDir.h"
#include "app/Autoplay.h"
#include "app/Content.h"
#include "app/Runner.h"
#include "app/Session.h"
#include "app/play/Play.h"
#include "platform/scene/Camera.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "platform/visual/Renderers.h"
#include "render/FrameRenderer.h"
#include "render/GameWindow.h"

#include "app/OverlayLayout.h"
#include "economy/MoneyManager.h"
#include "frame/UIBaseManager.h"
#include "render/Gl.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

namespace sf {
namespace {

namespace fs = std::filesystem;
const std::string kSource = SAWFIELD_SOURCE_DIR;
const std::string kGoldenInput = kSource + "/tests/app/golden/level01-input.json";
constexpr int kWidth = 540, kHeight = 960;

GameWindow* gWindow = nullptr;

struct Rgb {
    float r = 0, g = 0, b = 0;
    float distance(const Rgb& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A material's colour as a face turned `light` of the way to the light shows it (0.8: the front).
Rgb lit(const Color& c, float light = 0.8f) {
    return {c.r * light, c.g * light, c.b * light};
}

// The bound framebuffer's pixels, RGBA, rows from the bottom.
std::vector<unsigned char> readPixels(int width, int height) {
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

Rgb pixelAt(const std::vector<unsigned char>& pixels, int width, int x, int y) {
    const unsigned char* p = &pixels[(std::size_t(y) * width + x) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f};
}

// One drawn frame, read back; probes in the world's screen pixels (origin bottom left).
class Picture {
public:
    Picture(const World& world)
        : screenW_(world.screenWidth()), screenH_(world.screenHeight()),
          pixels_(readPixels(kWidth, kHeight)) {}
    Rgb at(Vec2 screen) const {
        const int x = std::clamp(int(screen.x * kWidth / screenW_), 0, kWidth - 1);
        const int y = std::clamp(int(screen.y * kHeight / screenH_), 0, kHeight - 1);
        return pixelAt(pixels_, kWidth, x, y);
    }
    float scale() const { return float(kWidth) / screenW_; }

private:
    int screenW_, screenH_;
    std::vector<unsigned char> pixels_;
};

const Rgb kBackground{0.13f, 0.15f, 0.21f};

class ScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { renderer_ = new FrameRenderer(); }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
    }

    std::unique_ptr<Session> open(SessionSettings s) {
        s.fresh = true;
        std::ostringstream err;
        auto session = Session::open(s, err);
        EXPECT_TRUE(session) << err.str();
        if (session) session->start();
        return session;
    }
    static void runUntil(Session& s, double seconds) {
        while (s.world().time() + 1e-9 < seconds)
            s.tick(1.0 / 60);
    }
    // Lets the autoplayer play until the success panel shows, for at most 400 s of game time.
    static bool playUntilWon(Session& s) {
        while (!s.world().find("Canvas/FullscreenSuccess") && s.world().time() < 400)
            s.tick(1.0 / 60);
        return s.world().find("Canvas/FullscreenSuccess") != nullptr;
    }
    static Picture draw(World& world) {
        renderer_->draw(world, kWidth, kHeight);
        glFinish();
        return Picture(world);
    }
    // The palette colour nearest to `seen`, of the piece materials, as the front face lights it.
    static std::string nearestPiece(const World& world, const Rgb& seen) {
        std::string best;
        float bestDistance = 1e9f;
        for (const MeshRenderer* r : world.findComponents<MeshRenderer>()) {
            const Material* m = r->material();
            if (!m || m->name.rfind("Piece", 0) != 0) continue;
            for (float light : {0.7f, 0.8f, 0.9f}) {
                const float d = seen.distance(lit(m->color, light));
                if (d < bestDistance) bestDistance = d, best = m->name;
            }
        }
        return best;
    }
    void expectBodyOnGround(const std::string& kind, const char* bodyPath, Vec2 groundOffset);
    static FrameRenderer* renderer_;
};
FrameRenderer* ScreenshotTest::renderer_ = nullptr;

SessionSettings settings(int scene, std::string input = "", bool autoplay = false, std::string build = "") {
    SessionSettings s;
    if (scene >= 0) s.scene = scene;
    s.inputFile = std::move(input);
    s.autoplay = autoplay;
    s.buildFile = std::move(build);
    return s;
}

// The first scene of the bundled build whose name starts with `prefix`, or -1.
int sceneNamed(const std::string& prefix) {
    std::vector<std::string> errors;
    auto build = loadGameBuild(bundledBuildFile(), errors);
    if (!build) {
        ADD_FAILURE() << "the bundled build does not load: " << (errors.empty() ? "" : errors.front());
        return -1;
    }
    for (int i = 0; i < build->sceneCount(); ++i)
        if (build->sceneName(i).rfind(prefix, 0) == 0) return i;
    return -1;
}

struct PiecePlace {
    Ref<SceneObject> piece;
    Vec3 world;
    std::string material;
};

std::vector<PiecePlace> piecesOf(World& world) {
    std::vector<PiecePlace> out;
    for (SceneObject* o : world.findAllWithTag("piece"))
        if (auto* r = o->getComponent<MeshRenderer>(); r && r->material())
            out.push_back({Ref<SceneObject>(o), o->transform().position(), r->material()->name});
    return out;
}

TEST_F(ScreenshotTest, PiecesAreDrawnInTheirColoursWhereTheCameraProjectsThem) {
    // Two saw levels by name, wherever the build order puts them.
    for (const char* level : {"Level01", "Level04"}) {
        const int scene = sceneNamed(level);
        ASSERT_GE(scene, 0) << level;
        auto s = open(settings(scene));
        ASSERT_TRUE(s);
        runUntil(*s, 0.3);
        World& w = s->world();
        const Picture picture = draw(w);
        const Camera* camera = w.mainCamera();
        ASSERT_TRUE(camera);
        const auto pieces = piecesOf(w);
        ASSERT_GT(pieces.size(), 100u);
        int probed = 0, right = 0;
        std::string firstWrong;
        for (std::size_t i = 0; i < pieces.size(); i += 7) {
            const Vec3 p = camera->worldToScreenPoint(pieces[i].world);
            if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x >= w.screenWidth() || p.y >= w.screenHeight()) continue;
            ++probed;
            const Rgb seen = picture.at({p.x, p.y});
            const std::string nearest = nearestPiece(w, seen);
            if (nearest == pieces[i].material)
                ++right;
            else if (firstWrong.empty()) {
                std::ostringstream m;
                m << pieces[i].material << " piece at pixel (" << p.x << ", " << p.y << ") looks " << seen
                  << ", nearest " << nearest;
                firstWrong = m.str();
            }
        }
        ASSERT_GT(probed, 15) << "scene " << scene;
        // A piece may sit under the overlay (the upgrade buttons) or the saw: allow a few.
        EXPECT_GE(right, probed * 9 / 10)
            << "scene " << scene << ": " << right << " of " << probed << "; " << firstWrong;
    }
}

// The game keeps a cut piece where the saw left it (tagged "ReadyForCoin") until a grinder
// or the black hole takes it; the picture must follow: drawn where it is now, and nothing at
// its place once it is gone.
TEST_F(ScreenshotTest, CutPiecesAreDrawnWhereTheyAreAndNotOnceGone) {
    auto s = open(settings(1, kGoldenInput));
    ASSERT_TRUE(s);
    runUntil(*s, 0.9); // the start tap is in; the first throw comes at 1.0 s
    World& w = s->world();
    const auto before = piecesOf(w);
    runUntil(*s, 4.5);
    const Camera* camera = w.mainCamera();
    std::vector<SceneObject*> cut;
    for (const PiecePlace& p : before)
        if (SceneObject* o = p.piece.get(); o && o->compareTag("ReadyForCoin")) cut.push_back(o);
    ASSERT_GE(cut.size(), 5u) << "the throw cut too little to look at";
    {
        const Picture picture = draw(w);
        int drawn = 0;
        for (SceneObject* o : cut) {
            const Vec3 p = camera->worldToScreenPoint(o->transform().position());
            drawn +=
                nearestPiece(w, picture.at({p.x, p.y})) == o->getComponent<MeshRenderer>()->material()->name;
        }
        EXPECT_GE(drawn, int(cut.size()) * 8 / 10)
            << drawn << " of " << cut.size() << " cut pieces drawn where they are";
    }
    // Take them away as the grinder would; the slate shows through where they were.
    std::vector<Vec2> places;
    for (SceneObject* o : cut) {
        places.push_back(Vec2(camera->worldToScreenPoint(o->transform().position())));
        w.destroy(*o);
    }
    s->tick(1.0 / 60);
    const Picture picture = draw(w);
    int background = 0;
    for (Vec2 p : places)
        background += picture.at(p).distance(kBackground) < 0.2f;
    EXPECT_GE(background, int(places.size()) * 8 / 10)
        << background << " of " << places.size() << " places show the background";
}

// Bright pixels in a rectangle, and how often a row through its middle crosses from dark to bright.
struct Ink {
    int bright = 0, total = 0, strokes = 0;
};
Ink inkIn(const Picture& p, const Rect& r, float threshold = 0.8f) {
    Ink ink;
    for (float y = r.min.y; y < r.max.y; y += 1 / p.scale())
        for (float x = r.min.x; x < r.max.x; x += 1 / p.scale()) {
            const Rgb c = p.at({x, y});
            ++ink.total;
            ink.bright += (c.r + c.g + c.b) / 3 > threshold;
        }
    for (float dy : {-0.1f, 0.0f, 0.1f}) {
        bool was = false;
        int strokes = 0;
        const float y = r.center().y + dy * (r.max.y - r.min.y);
        for (float x = r.min.x; x < r.max.x; x += 1 / p.scale()) {
            const Rgb c = p.at({x, y});
            const bool is = (c.r + c.g + c.b) / 3 > threshold;
            strokes += is && !was;
            was = is;
        }
        ink.strokes = std::max(ink.strokes, strokes);
    }
    return ink;
}

TEST_F(ScreenshotTest, TheLevelLabelAndTheButtonsAreWhereTheOverlayPutsThem) {
    auto s = open(settings(1));
    ASSERT_TRUE(s);
    runUntil(*s, 0.3);
    World& w = s->world();
    const Picture picture = draw(w);
    SceneObject* label = w.find("Canvas/LevelBar/LevelText");
    ASSERT_TRUE(label);
    ASSERT_EQ(label->getComponent<Text>()->text, "LVL 1");
    const Rect r = rectOf(*label);
    // Legible: light strokes on the dark panel, several glyphs' worth, neither a blank nor a blot.
    const Ink ink = inkIn(picture, r);
    EXPECT_GT(ink.bright, ink.total * 4 / 100) << "no text drawn in the label";
    EXPECT_LT(ink.bright, ink.total * 40 / 100) << "the label is a blot, not text";
    EXPECT_GE(ink.strokes, 4) << "fewer strokes than \"LVL 1\" has";
    // Between the letters the panel shows, dark and not the scene behind.
    EXPECT_LT(picture.at({r.min.x + 4, r.min.y + 4}).distance({0.1f, 0.1f, 0.14f}), 0.25f);

    // The next-level button, when the level shows it (it waits while bubbles float): green, at
    // its place.
    if (SceneObject* next = w.find("Canvas/NextLevelBar/NextLevelButton")) {
        const Rgb green = picture.at(rectOf(*next).center() + Vec2(60, 0));
        EXPECT_GT(green.g, green.r + 0.25f) << green;
        EXPECT_GT(green.g, green.b + 0.25f) << green;
    }

    // The money counter's coin is round: its centre gold, the corner of its square not.
    SceneObject* coin = w.find("Canvas/Wallet/MoneyIcon");
    ASSERT_TRUE(coin);
    const Rect c = rectOf(*coin);
    const Rgb middle = picture.at(c.center()), corner = picture.at(c.min + Vec2(2, 2));
    EXPECT_GT(middle.r, 0.8f) << middle;
    EXPECT_LT(middle.b, 0.4f) << middle;
    EXPECT_GT(corner.distance(middle), 0.5f) << corner;
}

TEST_F(ScreenshotTest, TheSuccessPanelShowsAfterAWin) {
    auto s = open(settings(1, "", true));
    ASSERT_TRUE(s);
    ASSERT_TRUE(playUntilWon(*s)) << "no win in 400 s";
    World& w = s->world();
    runUntil(*s, w.time() + 0.2);
    const Picture picture = draw(w);
    // The panel darkens the whole scene and holds the green continue button.
    SceneObject* button = w.find("Canvas/FullscreenSuccess/ContinueButton");
    ASSERT_TRUE(button);
    const Rgb green = picture.at(rectOf(*button).center());
    EXPECT_GT(green.g, green.r + 0.25f) << green;
    const Rgb dim = picture.at({100, 1200});
    EXPECT_LT(dim.r + dim.g + dim.b, kBackground.r + kBackground.g + kBackground.b - 0.15f) << dim;
}

TEST_F(ScreenshotTest, TheLaunchSceneLeadsToADrawnLevel) {
    auto s = open(settings(-1));
    ASSERT_TRUE(s);
    {
        const Picture picture = draw(s->world()); // the launch scene: nothing to draw, nothing to break
        EXPECT_LT(picture.at({540, 960}).distance(kBackground), 0.1f);
    }
    runUntil(*s, 1.0);
    World& w = s->world();
    ASSERT_GT(w.currentSceneIndex(), 0) << "the launch scene did not lead on";
    const Picture picture = draw(w);
    int coloured = 0;
    for (float y = 500; y < 1500; y += 50)
        for (float x = 100; x < 1000; x += 50)
            coloured += picture.at({x, y}).distance(kBackground) > 0.3f;
    EXPECT_GT(coloured, 40) << "the level's pieces are not drawn";
}

TEST_F(ScreenshotTest, TheTenThousandPieceLevelIsAFewDrawCalls) {
    const std::string build = kSource + "/bench/levels/build.json";
    if (!fs::exists(build)) GTEST_SKIP() << build << " is not there";
    // A one-scene build of its own, so straight into a world rather than through a session.
    std::vector<std::string> errors;
    auto loaded = loadGameBuild(build, errors);
    ASSERT_TRUE(loaded) << (errors.empty() ? "" : errors[0]);
    World w;
    w.setBuild(loaded);
    w.loadScene(0);
    w.loadPending();
    w.frame(1.0 / 60);
    const SceneDrawStats stats = renderer_->draw(w, kWidth, kHeight);
    EXPECT_GE(stats.instances, 10000);
    EXPECT_LE(stats.drawCalls, 12);
}

// Every scene kind draws what it holds: in the build's first scene whose name starts with
// `kind`, the body at `bodyPath` in its colour where the camera sees it, and at `groundOffset`
// pixels from it the ground: neither the body's colour nor the empty background.
void ScreenshotTest::expectBodyOnGround(const std::string& kind, const char* bodyPath, Vec2 groundOffset) {
    const int scene = sceneNamed(kind);
    if (scene < 0) GTEST_SKIP() << "the bundled build has no scene named " << kind << "...";
    auto s = open(settings(scene));
    ASSERT_TRUE(s);
    runUntil(*s, 1.0);
    World& w = s->world();
    SceneObject* body = w.find(bodyPath);
    ASSERT_TRUE(body);
    const Material* m = body->getComponent<MeshRenderer>()->material();
    ASSERT_TRUE(m);
    const Picture picture = draw(w);
    const Vec3 at = w.mainCamera()->worldToScreenPoint(body->transform().position());
    const Rgb seen = picture.at({at.x, at.y});
    EXPECT_LT(seen.distance(lit(m->color)), 0.35f)
        << bodyPath << " looks " << seen << ", its material " << lit(m->color);
    const Rgb ground = picture.at(Vec2(at.x, at.y) + groundOffset);
    EXPECT_GT(ground.distance(kBackground), 0.1f) << ground;
    EXPECT_GT(ground.distance(lit(m->color)), 0.3f) << ground;
}

// The runner on its track, the track below it.
TEST_F(ScreenshotTest, ARunnerFrameShowsTheRunnerOnItsTrack) {
    expectBodyOnGround("Runner", "Runner/Player/Body", {0, -300});
}

// The hub's character on its floor, the floor beside it.
TEST_F(ScreenshotTest, AHubFrameShowsTheCharacterOnItsFloor) {
    expectBodyOnGround("Hub", "Player/Body", {150, 0});
}

// A world-space canvas (a price tag over a zone) is drawn where its world rectangle projects,
// under the screen overlay; a turned screen image turns about its centre.
TEST_F(ScreenshotTest, WorldSpaceLabelsSitWhereTheCameraSeesThemAndImagesTurn) {
    World w;
    SceneObject& eye = w.createObject("Main Camera");
    eye.setTag("MainCamera");
    eye.addComponent<Camera>();
    eye.transform().setPosition({0, 0, -10});
    SceneObject& tagCanvas = w.createObject("Tag");
    tagCanvas.addComponent<Canvas>()->worldSpace = true;
    tagCanvas.transform().setPosition({2, 1, 0});
    auto* tagRect = tagCanvas.addComponent<RectTransform>();
    tagRect->size = {1, 1}; // world units
    tagCanvas.addComponent<Image>()->color = {1, 0, 0, 1};
    SceneObject& overlay = w.createObject("Canvas");
    overlay.addComponent<Canvas>();
    SceneObject& bar = w.createObject("Bar", &overlay.transform());
    bar.addComponent<RectTransform>()->size = {600, 60};
    bar.addComponent<Image>()->color = {0, 0, 1, 1};
    bar.transform().setPosition({540, 500, 0});
    bar.transform().setEulerAngles({0, 0, 90}); // standing upright: 60 wide, 600 tall
    w.frame(1.0 / 60);
    const Picture picture = draw(w);

    const Vec3 at = w.mainCamera()->worldToScreenPoint({2, 1, 0});
    const Rgb tag = picture.at({at.x, at.y});
    EXPECT_GT(tag.r, 0.9f) << tag;
    EXPECT_LT(tag.g + tag.b, 0.2f) << tag;
    const Vec3 outside = w.mainCamera()->worldToScreenPoint({2, 1.8f, 0});
    EXPECT_LT(picture.at({outside.x, outside.y}).distance(kBackground), 0.1f)
        << "the tag is larger than its rectangle";

    EXPECT_GT(picture.at({540, 750}).b, 0.9f) << "the turned bar does not reach up";
    EXPECT_LT(picture.at({800, 500}).distance(kBackground), 0.1f) << "the bar did not turn";
}

// --- words on the screen, read back by OCR --------------------------------------------------

// A picture in memory, rows from the top, RGB.
struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    static Shot load(const std::string& file) {
        Shot s;
        int n = 0;
        unsigned char* data = stbi_load(file.c_str(), &s.width, &s.height, &n, 3);
        if (data) s.rgb.assign(data, data + std::size_t(s.width) * s.height * 3);
        stbi_image_free(data);
        return s;
    }
    static Shot ofWindow() {
        Shot s;
        s.width = kWidth, s.height = kHeight;
        const std::vector<unsigned char> rgba = readPixels(kWidth, kHeight);
        s.rgb.resize(std::size_t(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    s.rgb[(std::size_t(kHeight - 1 - y) * kWidth + x) * 3 + c] =
                        rgba[(std::size_t(y) * kWidth + x) * 4 + c];
        return s;
    }
};

// Where the world's screen lies in the picture: x, y from the bottom left, width, height.
struct Placement {
    float x = 0, y = 0, w = 0, h = 0, screenW = 1, screenH = 1;
    // The world's whole screen drawn across the window.
    static Placement ofWindow(const World& world) {
        return {0, 0, float(kWidth), float(kHeight), float(world.screenWidth()), float(world.screenHeight())};
    }
    // Picture pixels (from the top left) of a rectangle in screen pixels.
    void toPicture(const Rect& r, int pictureHeight, int& x0, int& y0, int& x1, int& y1) const {
        x0 = int(std::floor(x + r.min.x * w / screenW)), x1 = int(std::ceil(x + r.max.x * w / screenW));
        y0 = int(std::floor(pictureHeight - (y + r.max.y * h / screenH)));
        y1 = int(std::ceil(pictureHeight - (y + r.min.y * h / screenH)));
    }
};

// Letters and digits only, upper case: what OCR and the label must share.
std::string letters(const std::string& s) {
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// What tesseract reads in a rectangle of the picture: cut out, made black and white at the
// grey level that splits it best (Otsu), the rarer side taken for the ink so that light words on
// a dark panel and dark on light both come out black on white, enlarged, in a white frame.
std::string ocr(const Shot& shot, const Placement& at, const Rect& r, bool lines, const std::string& name) {
    int x0, y0, x1, y1;
    at.toPicture(r, shot.height, x0, y0, x1, y1);
    x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(shot.width, x1), y1 = std::min(shot.height, y1);
    if (x1 <= x0 || y1 <= y0) return "";
    std::vector<int> grey;
    int histogram[256] = {};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = &shot.rgb[(std::size_t(y) * shot.width + x) * 3];
            grey.push_back((p[0] * 3 + p[1] * 6 + p[2]) / 10);
            ++histogram[grey.back()];
        }
    int split = 0;
    double best = -1, sumAll = 0;
    for (int i = 0; i < 256; ++i)
        sumAll += double(i) * histogram[i];
    double below = 0, sumBelow = 0;
    for (int t = 0; t < 255; ++t) {
        below += histogram[t], sumBelow += double(t) * histogram[t];
        const double above = double(grey.size()) - below;
        if (below == 0 || above == 0) continue;
        const double d = sumBelow / below - (sumAll - sumBelow) / above, between = below * above * d * d;
        if (between > best) best = between, split = t;
    }
    const std::size_t bright = std::count_if(grey.begin(), grey.end(), [&](int g) { return g > split; });
    const bool inkIsBright = bright * 2 < grey.size();
    // Enlarged with bilinear grey first, so that small letters keep their round shapes.
    const int cw = x1 - x0, ch = y1 - y0, k = std::max(2, 100 / ch), bw = cw * k, bh = ch * k;
    auto pixel = [&](int x, int y) {
        return float(grey[std::size_t(std::clamp(y, 0, ch - 1)) * cw + std::clamp(x, 0, cw - 1)]);
    };
    std::vector<char> ink(std::size_t(bw) * bh);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            const float fx = (x + 0.5f) / k - 0.5f, fy = (y + 0.5f) / k - 0.5f;
            const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
            const float tx = fx - ix, ty = fy - iy;
            const float g = (pixel(ix, iy) * (1 - tx) + pixel(ix + 1, iy) * tx) * (1 - ty) +
                            (pixel(ix, iy + 1) * (1 - tx) + pixel(ix + 1, iy + 1) * tx) * ty;
            ink[std::size_t(y) * bw + x] = (g > split) == inkIsBright;
        }
    // Ink that reaches the edge is the panel's rim or what shows past its round corners, not a letter.
    std::vector<int> todo;
    for (int x = 0; x < bw; ++x)
        todo.push_back(x), todo.push_back((bh - 1) * bw + x);
    for (int y = 0; y < bh; ++y)
        todo.push_back(y * bw), todo.push_back(y * bw + bw - 1);
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        if (!ink[i]) continue;
        ink[i] = 0;
        const int x = i % bw, y = i / bw;
        if (x > 0) todo.push_back(i - 1);
        if (x + 1 < bw) todo.push_back(i + 1);
        if (y > 0) todo.push_back(i - bw);
        if (y + 1 < bh) todo.push_back(i + bw);
    }
    const int frame = 12, w = bw + 2 * frame, h = bh + 2 * frame;
    std::vector<unsigned char> page(std::size_t(w) * h, 255);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            if (ink[std::size_t(y) * bw + x]) page[std::size_t(y + frame) * w + x + frame] = 0;
    const fs::path dir = processTempDir("sawfield-ocr");
    fs::create_directories(dir);
    const fs::path png = dir / (name + ".png"), txt = dir / name;
    stbi_write_png(png.c_str(), w, h, 1, page.data(), w);
    const std::string command = "tesseract '" + png.string() + "' '" + txt.string() + "' --psm " +
                                (lines ? "6" : "7") + " >/dev/null 2>&1";
    const bool ran = std::system(command.c_str()) == 0;
    std::ifstream in(txt.string() + ".txt");
    const std::string read(std::istreambuf_iterator<char>(in), {});
    if (!getenv("SAWFIELD_KEEP_OCR")) fs::remove_all(dir);
    return ran ? read : "(tesseract failed: " + command + ")";
}

bool haveTesseract() {
    return std::system("tesseract --version >/dev/null 2>&1") == 0;
}

// Each label by its path: OCR of its rectangle reads its text.
void expectReadable(const Shot& shot, const Placement& at, const std::vector<LaidOutElement>& layout,
                    const std::vector<std::pair<std::string, std::string>>& labels) {
    for (const auto& [path, words] : labels) {
        auto it = std::find_if(layout.begin(), layout.end(),
                               [&wanted = path](const LaidOutElement& e) { return e.path == wanted; });
        if (it == layout.end()) {
            ADD_FAILURE() << path << " is not shown";
            continue;
        }
        std::string name = path;
        std::replace(name.begin(), name.end(), '/', '_');
        // Read as a line or a block, as the label is; a lone glyph reads better taken the other way.
        const bool lines = it->text.find('\n') != std::string::npos;
        std::string read = ocr(shot, at, it->rect, lines, name);
        if (letters(read).find(letters(words)) == std::string::npos)
            read += ocr(shot, at, it->rect, !lines, name);
        EXPECT_NE(letters(read).find(letters(words)), std::string::npos)
            << path << ": OCR reads \"" << read << "\" where \"" << words << "\" is shown";
    }
}

std::vector<LaidOutElement> layoutFrom(const nlohmann::json& line, Placement& at) {
    std::vector<LaidOutElement> out;
    for (const auto& e : line["elements"]) {
        const auto& r = e["rect"];
        out.push_back({e["path"], {{r[0], r[1]}, {r[2], r[3]}}, e["text"], e["panel"], e["world"]});
    }
    const auto& v = line["viewport"];
    at = {v[0], v[1], v[2], v[3], line["screen"][0], line["screen"][1]};
    return out;
}

struct KindCase {
    const char* kind; // the first scene of the build whose name starts so
    std::vector<std::pair<std::string, std::string>> labels;
    const char* hint;   // its path; gone after the action
    bool tap;           // the action: a tap, else a drag
    double after = 2.2; // game seconds of the second picture
    std::vector<std::pair<std::string, std::string>> labelsAfter = {};
};

// Each kind of scene in a portrait and a landscape window, played by `play` itself: before the
// first action its words read back by OCR, its panels apart; after it the hint is gone (and the
// words that only come near by then read back).
TEST(OverlayWordsTest, EachSceneKindSaysWhatToDoInPortraitAndLandscape) {
    if (!haveTesseract()) FAIL() << "tesseract not found (scripts/install-deps.sh installs tesseract-ocr)";
    const std::vector<KindCase> kinds = {
        {"Level",
         {{"Canvas/LevelBar/LevelText", "LVL 1"},
          {"Canvas/Wallet/MoneyText", "20"},
          {"Canvas/NextLevelBar/BubbleCounter/BubbleLabel", "BUBBLES"},
          {"Canvas/NextSaw/Words", "NEXT SAW"},
          {"Canvas/TutorialUI/TapTap/Words", "Tap to throw"},
          {"Canvas/UpgradePanel/Upgrade1/Name", "MORE CUTS"},
          {"Canvas/UpgradePanel/Upgrade2/Name", "BIGGER SAW"},
          {"Canvas/UpgradePanel/Upgrade3/Name", "INCOME"},
          {"Canvas/UpgradePanel/Upgrade1/MoneyAmount", "50"}},
         "Canvas/TutorialUI/TapTap",
         true},
        {"Hub",
         {{"Canvas/LevelBar/LevelText", "LVL 1"},
          {"Canvas/TutorialUI/DragAndMove/Words", "Drag to move"},
          {"MeadowSpeed/Canvas/TextMP", "100$"}},
         "Canvas/TutorialUI/DragAndMove",
         false},
        {"Runner",
         {{"Canvas/LevelBar/LevelText", "LVL 1"},
          {"Canvas/StackBar/StackLabel", "STACK"},
          {"Canvas/StackBar/StackCount", "0"},
          {"Canvas/TutorialUI/Swerve/Words", "Swipe to steer"}},
         "Canvas/TutorialUI/Swerve",
         false,
         7,
         {{"Items/MoneyDoor1/Tag/Price/Words", "TOLL -1"}}},
    };
    const fs::path dir = processTempDir("sawfield-words");
    fs::create_directories(dir);
    // A portrait window on the overlay's own screen; a landscape one on a landscape screen.
    struct Window {
        const char* size;
        int screenW, screenH;
    };
    for (const Window& window : {Window{"540x960", 1080, 1920}, Window{"1280x720", 1920, 1080}})
        for (const KindCase& k : kinds) {
            SCOPED_TRACE(std::string(k.kind) + " in " + window.size);
            const int scene = sceneNamed(k.kind);
            ASSERT_GE(scene, 0);
            const float cx = window.screenW / 2.0f, cy = window.screenH * 0.4f, d = window.screenW * 0.08f;
            nlohmann::json events =
                nlohmann::json::array({{{"at", 0.5}, {"click", "Canvas/FullscreenButton"}}});
            if (k.tap)
                events.push_back({{"at", 1.2}, {"tap", {cx, window.screenH * 0.5f}}});
            else
                for (int i = 0; i < 4; ++i)
                    events.push_back({{"at", 1.2 + 0.1 * i},
                                      {i == 0   ? "down"
                                       : i == 3 ? "up"
                                                : "move",
                                       {cx + d * i, cy}}});
            const fs::path script = dir / "input.json", layout = dir / "layout.jsonl";
            std::ofstream(script) << nlohmann::json{{"screen", {window.screenW, window.screenH}},
                                                    {"events", events}};
            PlayOptions p;
            p.fresh = true;
            p.scene = scene;
            p.size = window.size;
            p.inputFile = script.string();
            p.screenshots = {"0.9", (dir / "before.png").string(), std::to_string(k.after),
                             (dir / "after.png").string()};
            p.layoutFile = layout.string();
            p.quitAfter = k.after + 0.05;
            std::ostringstream out, err;
            ASSERT_EQ(runPlay(p, out, err), 0) << err.str();
            std::ifstream lines(layout);
            std::string before, after;
            std::getline(lines, before);
            std::getline(lines, after);
            Placement at;
            const auto first = layoutFrom(nlohmann::json::parse(before), at);
            const Shot shot = Shot::load((dir / "before.png").string());
            ASSERT_GT(shot.width, 0);
            expectReadable(shot, at, first, k.labels);
            auto shown = [](const std::vector<LaidOutElement>& l, const std::string& path) {
                return std::any_of(l.begin(), l.end(),
                                   [&](const LaidOutElement& e) { return e.path == path; });
            };
            EXPECT_TRUE(shown(first, k.hint));
            for (std::size_t i = 0; i < first.size(); ++i)
                for (std::size_t j = i + 1; j < first.size(); ++j)
                    if (first[i].panel && first[j].panel)
                        EXPECT_FALSE(first[i].rect.overlaps(first[j].rect))
                            << first[i].path << " overlaps " << first[j].path;
            const auto second = layoutFrom(nlohmann::json::parse(after), at);
            EXPECT_FALSE(shown(second, k.hint)) << "the hint stays after the action it teaches";
            expectReadable(Shot::load((dir / "after.png").string()), at, second, k.labelsAfter);
        }
    fs::remove_all(dir);
}

// The item pointer's picture in a rectangle of the picture (rows from the top): its largest
// patch of yellow (what else is yellow there, the edge of a door, is apart from it), each row's
// count of it and where its first and last lie.
struct PointerPaint {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<int> rowCount, rowMin, rowMax;
    int total = 0;
    Vec2 farthest{0}; // its pixel farthest from the rectangle's centre, y up
    static bool yellow(const unsigned char* p) {
        return p[0] > 215 && p[1] > 170 && p[1] < 235 && p[2] < 115;
    }
    PointerPaint(const Shot& shot, const Placement& at, const Rect& r) {
        at.toPicture(r, shot.height, x0, y0, x1, y1);
        x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(shot.width, x1),
        y1 = std::min(shot.height, y1);
        const int w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);
        // Each yellow pixel's patch (4-connected), numbered from 1; the largest is the picture.
        std::vector<int> patch(std::size_t(w) * h, 0), sizes{0};
        for (int i = 0; i < w * h; ++i) {
            if (patch[i] || !yellow(&shot.rgb[(std::size_t(y0 + i / w) * shot.width + x0 + i % w) * 3]))
                continue;
            const int id = int(sizes.size());
            sizes.push_back(0);
            for (std::vector<int> todo{i}; !todo.empty();) {
                const int j = todo.back();
                todo.pop_back();
                const int x = j % w, y = j / w;
                if (patch[j] || !yellow(&shot.rgb[(std::size_t(y0 + y) * shot.width + x0 + x) * 3])) continue;
                patch[j] = id, ++sizes[id];
                if (x > 0) todo.push_back(j - 1);
                if (x + 1 < w) todo.push_back(j + 1);
                if (y > 0) todo.push_back(j - w);
                if (y + 1 < h) todo.push_back(j + w);
            }
        }
        const int picture = int(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
        const Vec2 centre(w * 0.5f, h * 0.5f);
        float far = -1;
        for (int y = 0; y < h; ++y) {
            int count = 0, lo = x1, hi = x0 - 1;
            for (int x = 0; x < w; ++x)
                if (picture > 0 && patch[std::size_t(y) * w + x] == picture) {
                    ++count, lo = std::min(lo, x0 + x), hi = std::max(hi, x0 + x);
                    const Vec2 d(x + 0.5f - centre.x, centre.y - (y + 0.5f));
                    if (glm::length(d) > far) far = glm::length(d), farthest = d;
                }
            rowCount.push_back(count), rowMin.push_back(lo), rowMax.push_back(hi);
            total += count;
        }
    }
    int area() const { return std::max(1, (x1 - x0) * (y1 - y0)); }
    // An arrow standing upright and pointing down: the widest row below the middle, its rows
    // narrowing to a tip at the bottom middle, and a shaft above narrower than the head.
    std::string whyNotPointingDown() const {
        int first = -1, last = -1, widest = 0;
        for (int i = 0; i < int(rowCount.size()); ++i)
            if (rowCount[i] > 0) {
                if (first < 0) first = i;
                last = i;
                if (rowCount[i] > rowCount[widest]) widest = i;
            }
        if (first < 0) return "no yellow";
        const int h = y1 - y0, w = x1 - x0;
        if (widest < h / 2) return "the widest row is in the upper half";
        const float tip = (rowMin[last] + rowMax[last]) * 0.5f - (x0 + x1) * 0.5f;
        if (std::abs(tip) > 0.12f * w || rowCount[last] > 0.25f * w) return "no tip at the bottom middle";
        const int shaft = first + (widest - first) / 3;
        if (rowCount[shaft] > 0.6f * rowCount[widest]) return "no shaft narrower than the head";
        return "";
    }
};

// The item pointer reads at a glance in a portrait and a landscape window, at the next zone of
// each hub and at the runner's toll door: over its target an upright yellow arrow pointing down
// at it, at the border a yellow arrow pointing the way to it (within 45 degrees, towards the
// target's price tag wherever the camera projects it). Both are seen across the cases.
TEST(ItemPointerPictureTest, ThePointerIsAnArrowAtTheNextZoneInEveryHub) {
    const fs::path dir = processTempDir("sawfield-pointer");
    fs::create_directories(dir);
    struct Window {
        const char* size;
        int screenW, screenH;
    };
    // Of the marker's square, yellow: about a fifth for either arrow (its dark outline and the
    // square's corners take the rest); a price tag's rim is a fourteenth.
    constexpr float kFilled = 0.14f;
    struct Case {
        const char* scene;      // the first scene of the bundled build whose name starts so
        const char* input;      // a script of tests/app/golden, else a tap to start
        const char* at;         // the picture's game time
        const char* pointer;    // the marker's path
        const char *mark, *tag; // the target's path ends so; its price tag's instead
    };
    const Case cases[] = {
        {"HubMeadow", nullptr, "1", "Canvas/NextPurchase/Pointer", "/Canvas/PointerMark", "/Canvas/TextMP"},
        {"HubHarbour", nullptr, "1", "Canvas/NextPurchase/Pointer", "/Canvas/PointerMark", "/Canvas/TextMP"},
        {"HubSummit", nullptr, "1", "Canvas/NextPurchase/Pointer", "/Canvas/PointerMark", "/Canvas/TextMP"},
        {"Runner01", "runner01-input.json", "6", "Canvas/DoorPointer/Pointer", "/PointerMark", "/Tag/Price"},
    };
    int signs = 0, arrows = 0;
    for (const Window& window : {Window{"540x960", 1080, 1920}, Window{"1280x720", 1920, 1080}})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.scene) + " in " + window.size);
            const int scene = sceneNamed(k.scene);
            ASSERT_GE(scene, 0);
            const fs::path script = dir / "input.json", layout = dir / "layout.jsonl",
                           trace = dir / "trace.jsonl";
            nlohmann::json input = {
                {"events", nlohmann::json::array({{{"at", 0.5}, {"click", "Canvas/FullscreenButton"}}})}};
            if (k.input) std::ifstream(kSource + "/tests/app/golden/" + k.input) >> input;
            input["screen"] = {window.screenW, window.screenH};
            std::ofstream(script) << input;
            PlayOptions p;
            p.fresh = true;
            p.scene = scene;
            p.size = window.size;
            p.inputFile = script.string();
            p.screenshots = {k.at, (dir / "shot.png").string()};
            p.layoutFile = layout.string();
            p.traceFile = trace.string();
            p.quitAfter = std::stod(k.at) + 0.05;
            std::ostringstream out, err;
            ASSERT_EQ(runPlay(p, out, err), 0) << err.str();
            std::string line, target;
            std::ifstream traceLines(trace);
            while (std::getline(traceLines, line))
                if (auto e = nlohmann::json::parse(line); e["event"] == "pointer_target")
                    target = e["target"];
            ASSERT_FALSE(target.empty()) << "the pointer has no target";
            std::ifstream layoutLines(layout);
            std::getline(layoutLines, line);
            Placement at;
            const std::vector<LaidOutElement> laidOut = layoutFrom(nlohmann::json::parse(line), at);
            auto find = [&](const std::string& path) {
                return std::find_if(laidOut.begin(), laidOut.end(),
                                    [&](const LaidOutElement& e) { return e.path == path; });
            };
            const auto marker = find(k.pointer);
            ASSERT_NE(marker, laidOut.end()) << "no pointer shown";
            const Shot shot = Shot::load((dir / "shot.png").string());
            ASSERT_GT(shot.width, 0);
            const PointerPaint paint(shot, at, marker->rect);
            const float share = float(paint.total) / float(paint.area());
            // The marker's centre on the inset border: the arrow; strictly inside it: the sign.
            const Vec2 c = marker->rect.center();
            const float b = 100;
            const bool atBorder =
                !(b < c.x && c.x < window.screenW - b && b < c.y && c.y < window.screenH - b);
            if (!atBorder) {
                ++signs;
                EXPECT_GT(share, kFilled) << "the sign is not a yellow picture";
                EXPECT_EQ(paint.whyNotPointingDown(), "");
                continue;
            }
            ++arrows;
            ASSERT_GT(share, kFilled) << "the arrow is not a yellow picture";
            ASSERT_TRUE(target.ends_with(k.mark)) << target;
            const std::string zone = target.substr(0, target.size() - std::strlen(k.mark));
            const auto tag = find(zone + k.tag);
            ASSERT_NE(tag, laidOut.end()) << zone + k.tag;
            const Vec2 way = tag->rect.center() - c;
            const float off =
                std::acos(
                    std::clamp(glm::dot(glm::normalize(way), glm::normalize(paint.farthest)), -1.0f, 1.0f)) *
                kRadToDeg;
            EXPECT_LT(off, 45) << "the arrow points " << off << " degrees away from " << zone;
        }
    EXPECT_GT(signs, 0);
    EXPECT_GT(arrows, 0);
    fs::remove_all(dir);
}

// The end panels of every scene kind say what happened, what the scene earned and what the
// button does, at whatever level the player is.
TEST_F(ScreenshotTest, TheEndPanelsSayWhatHappenedAndWhatTheButtonDoes) {
    if (!haveTesseract()) FAIL() << "tesseract not found (scripts/install-deps.sh installs tesseract-ocr)";
    struct Case {
        const char* kind; // the first scene of the build whose name starts so
        const char *failed, *won;
    };
    const Case cases[] = {{"Level", "Level 27 failed", "Level 27 complete"},
                          {"Hub", "Area 27 failed", "Area 27 cleared"},
                          {"Runner", "Run 27 failed", "Run 27 complete"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const int scene = sceneNamed(c.kind);
        ASSERT_GE(scene, 0);
        auto s = open(settings(scene));
        ASSERT_TRUE(s);
        World& w = s->world();
        w.store().setInt("Level", 27);
        runUntil(*s, 0.3);
        MoneyManager* wallet = w.findComponent<MoneyManager>();
        ASSERT_TRUE(wallet);
        wallet->IncreaseMoneyAndWrite(35);
        const Placement at = Placement::ofWindow(w);
        struct End {
            const char* panel;
            void (UIBaseManager::*show)();
            const char* title;
            const char* button;
            const char* says;
        };
        for (const End& e :
             {End{"Canvas/FullscreenFail", &UIBaseManager::FailGame, c.failed, "RetryButton", "RETRY"},
              End{"Canvas/FullscreenSuccess", &UIBaseManager::SuccesGame, c.won, "ContinueButton", "NEXT"}}) {
            (UIBaseManager::Instance()->*e.show)();
            runUntil(*s, w.time() + 0.1);
            draw(w);
            const std::string panel = e.panel;
            expectReadable(Shot::ofWindow(), at, overlayLayout(w),
                           {{panel + "/Card/Title", e.title},
                            {panel + "/Card/Earned", "+35"},
                            {panel + "/" + e.button + "/Label", e.says}});
            w.find(panel)->setActive(false);
        }
    }
}

// A pad the wallet cannot pay says so over the pad while the character stands on it.
TEST_F(ScreenshotTest, APadTheWalletCannotPaySaysNotEnough) {
    if (!haveTesseract()) FAIL() << "tesseract not found (scripts/install-deps.sh installs tesseract-ocr)";
    const int scene = sceneNamed("Hub");
    ASSERT_GE(scene, 0);
    auto s = open(settings(scene));
    ASSERT_TRUE(s);
    World& w = s->world();
    runUntil(*s, 0.3);
    SceneObject* player = w.find("Player");
    SceneObject* pad = w.find("MeadowSpeed");
    ASSERT_TRUE(player && pad);
    const Vec3 on = pad->transform().position();
    player->transform().setPosition({on.x, player->transform().position().y, on.z});
    runUntil(*s, 1.2);
    ASSERT_TRUE(w.find("MeadowSpeed/Canvas/NotEnough") &&
                w.find("MeadowSpeed/Canvas/NotEnough")->activeSelf())
        << "the zone did not refuse the payment";
    draw(w);
    const Placement at = Placement::ofWindow(w);
    expectReadable(Shot::ofWindow(), at, overlayLayout(w), {{"MeadowSpeed/Canvas/NotEnough", "NOT ENOUGH"}});
}

// The play command itself: the same script gives the same trace as sim, and the screenshots
// it was asked for.
TEST(PlayCommandTest, TheSameScriptGivesTheSameTraceAsSimAndTheScreenshotsAsked) {
    const fs::path dir = processTempDir("sawfield-play");
    fs::create_directories(dir);
    PlayOptions p;
    p.fresh = true;
    p.scene = 1;
    p.inputFile = kGoldenInput;
    p.quitAfter = 6;
    p.traceFile = (dir / "play.jsonl").string();
    p.screenshots = {"0.5", (dir / "a.png").string(), "5.5", (dir / "b.png").string()};
    std::ostringstream out, err;
    ASSERT_EQ(runPlay(p, out, err), 0) << err.str();
    SimOptions sim;
    sim.fresh = true;
    sim.scene = 1;
    sim.inputFile = kGoldenInput;
    sim.seconds = 6;
    sim.traceFile = (dir / "sim.jsonl").string();
    sim.summary = false;
    ASSERT_EQ(runSim(sim, out, err), 0) << err.str();
    auto slurp = [](const fs::path& f) {
        std::ifstream in(f);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string playTrace = slurp(dir / "play.jsonl");
    EXPECT_FALSE(playTrace.empty());
    EXPECT_EQ(playTrace, slurp(dir / "sim.jsonl"));
    for (const char* name : {"a.png", "b.png"}) {
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load((dir / name).c_str(), &w, &h, &n, 3);
        ASSERT_TRUE(data) << name;
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        stbi_image_free(data);
    }
    // A time the run never reaches is an error, not a missing file found later.
    p.quitAfter = 1;
    p.traceFile.clear();
    p.screenshots = {"3", (dir / "late.png").string()};
    std::ostringstream err2;
    EXPECT_EQ(runPlay(p, out, err2), 1);
    EXPECT_NE(err2.str().find("did not reach"), std::string::npos) << err2.str();
    fs::remove_all(dir);
}

TEST(PlayCommandTest, AScreenshotTraceOrLayoutOnAFullDeviceIsAnErrorNamingIt) {
    PlayOptions p;
    p.fresh = true;
    p.scene = 1;
    p.inputFile = kGoldenInput;
    p.quitAfter = 0.5;
    p.traceFile = "/dev/full";
    p.layoutFile = "/dev/full";
    p.screenshots = {"0.1", "/dev/full"};
    std::ostringstream out, err;
    EXPECT_EQ(runPlay(p, out, err), 1);
    const std::string said = err.str();
    const std::string line = "/dev/full: cannot write: " + std::string(std::strerror(ENOSPC)) + "\n";
    int times = 0;
    for (auto at = said.find(line); at != std::string::npos; at = said.find(line, at + 1))
        ++times;
    EXPECT_EQ(times, 3) << "the screenshot, the trace and the layout: " << said;
}

TEST(PlayCommandTest, BadOptionsAreOneLineAndExitTwo) {
    struct Case {
        std::string size;
        std::vector<std::string> screenshots;
        std::string says;
    };
    for (const Case& c : {Case{"540", {}, "--size 540: expected WxH"}, Case{"10x10", {}, "--size 10x10"},
                          Case{"540x960x2", {}, "--size 540x960x2"},
                          Case{"540x960", {"soon", "a.png"}, "--screenshot soon: expected game seconds"},
                          Case{"540x960", {"-1", "a.png"}, "--screenshot -1"}}) {
        PlayOptions p;
        p.fresh = true;
        p.size = c.size;
        p.screenshots = c.screenshots;
        std::ostringstream out, err;
        EXPECT_EQ(runPlay(p, out, err), 2) << c.says;
        const std::string said = err.str();
        EXPECT_EQ(said.rfind(c.says, 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// A picture of any size, drawn into a framebuffer of its own and read back (rows from the bottom).
class Offscreen {
public:
    Offscreen(int width, int height) : width_(width), height_(height) {
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glGenRenderbuffers(2, buffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
    }
    ~Offscreen() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, buffers_);
        glDeleteFramebuffers(1, &fbo_);
    }
    bool complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }
    void draw(FrameRenderer& renderer, const World& world) {
        renderer.draw(world, width_, height_);
        glFinish();
        pixels_ = readPixels(width_, height_);
    }
    Rgb at(int x, int y) const { return pixelAt(pixels_, width_, x, y); }

private:
    int width_, height_;
    GLuint fbo_ = 0, buffers_[2] = {0, 0};
    std::vector<unsigned char> pixels_;
};

// A landscape window shows the world wider, not a portrait strip between black bars: the
// scene is drawn across the window, at the screen's own scale (what the camera projects to a
// screen point is drawn at that point of the centred screen), with the world beside it.
TEST_F(ScreenshotTest, ALandscapeWindowShowsTheWorldAcrossItsWidthForEveryKind) {
    constexpr int W = 1280, H = 720;
    Offscreen frame(W, H);
    ASSERT_TRUE(frame.complete());
    const float scale = float(H) / 1920, stripLeft = (W - 1080 * scale) / 2;
    struct Kind {
        const char* scene;
        const char* body; // drawn in its material's colour where the camera projects it
    };
    for (const Kind& kind :
         {Kind{"Level01", nullptr}, Kind{"Hub", "Player/Body"}, Kind{"Runner", "Runner/Player/Body"}}) {
        SCOPED_TRACE(kind.scene);
        const int scene = sceneNamed(kind.scene);
        ASSERT_GE(scene, 0);
        auto s = open(settings(scene));
        ASSERT_TRUE(s);
        runUntil(*s, 1.0);
        World& w = s->world();
        frame.draw(*renderer_, w);
        int covered = 0, besideTheStrip = 0;
        for (int x = 0; x < W; ++x) {
            bool any = false;
            for (int y = 0; y < H; y += 4) {
                const Rgb c = frame.at(x, y);
                any = any || c.r + c.g + c.b > 0.02f;
                const bool outside = x < stripLeft - 2 || x > W - stripLeft + 2;
                besideTheStrip += outside && c.distance(kBackground) > 0.15f;
            }
            covered += any;
        }
        EXPECT_GT(covered, W * 6 / 10) << covered << " of " << W << " columns drawn";
        EXPECT_GT(besideTheStrip, 20) << "nothing of the world beside the centred screen";
        SceneObject* body = kind.body ? w.find(kind.body) : w.findAllWithTag("piece").front();
        ASSERT_TRUE(body);
        const Material* m = body->getComponent<MeshRenderer>()->material();
        const Vec3 p = w.mainCamera()->worldToScreenPoint(body->transform().position());
        const Rgb seen = frame.at(int(stripLeft + p.x * scale), int(p.y * scale));
        EXPECT_LT(seen.distance(lit(m->color)), 0.35f)
            << "looks " << seen << ", its material " << lit(m->color);
    }
}

// A price tag follows its zone over the whole window: in landscape the tags beside the centred
// screen, and those across its edge, are drawn whole, not cut where the screen ends.
TEST_F(ScreenshotTest, PriceTagsAreDrawnWholeBesideTheScreenInALandscapeWindow) {
    constexpr int W = 1280, H = 720;
    Offscreen frame(W, H);
    ASSERT_TRUE(frame.complete());
    const int scene = sceneNamed("HubMeadow");
    ASSERT_GE(scene, 0);
    auto s = open(settings(scene, kSource + "/tests/app/golden/hub-meadow-input.json"));
    ASSERT_TRUE(s);
    runUntil(*s, 20.3); // by the first purchase: tags on both sides of the screen and across its edges
    World& w = s->world();
    frame.draw(*renderer_, w);
    const Viewport v = Viewport::fit(w.screenWidth(), w.screenHeight(), W, H);
    const float scale = float(v.width) / float(w.screenWidth());
    int beside = 0;
    for (const LaidOutElement& e : overlayLayout(w)) {
        if (!e.inWorld || !e.path.ends_with("/TextMP")) continue;
        // The tag's middle (clear of its rounded ends and rim) in window pixels from the bottom left,
        // where it lies beside the screen and inside the window.
        const Rect r{Vec2(v.x, v.y) + e.rect.min * scale, Vec2(v.x, v.y) + e.rect.max * scale};
        const Vec2 inset = (r.max - r.min) * 0.2f;
        const int y0 = std::max(0, int(r.min.y + inset.y)), y1 = std::min(H, int(r.max.y - inset.y));
        int seen = 0, tag = 0;
        for (int x = std::max(0, int(r.min.x + inset.x)); x < std::min(W, int(r.max.x - inset.x)); ++x) {
            if (x >= v.x - 2 && x <= v.x + v.width + 2) continue;
            for (int y = y0; y < y1; ++y, ++seen) {
                const Rgb c = frame.at(x, y);
                const float light = c.r + c.g + c.b;
                tag += light < 0.9f || light > 2.4f; // the tag's dark face or its white words, not the floor
            }
        }
        if (seen < 100) continue;
        ++beside;
        SCOPED_TRACE(e.path);
        EXPECT_GT(tag * 4, seen * 3) << tag << " of " << seen << " pixels beside the screen show the tag";
    }
    EXPECT_GE(beside, 3) << "the script no longer brings tags beside the screen";
}

// Without its picture the hand hint is drawn as a ring: an outline 8 % of its shorter side thick,
// inside its edge, and nothing in the middle.
TEST_F(ScreenshotTest, AHandWithoutItsPictureIsARingAsThickAsItSays) {
    const fs::path empty = processTempDir("sawfield-no-art");
    fs::create_directories(empty);
    setenv("SAWFIELD_ART", empty.c_str(), 1);
    FrameRenderer bare; // its atlas from the empty folder
    unsetenv("SAWFIELD_ART");
    const Sprite sprite{"Hand", "hand.png"};
    World w;
    SceneObject& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    SceneObject& hand = w.createObject("Hand", &canvas.transform());
    hand.transform().setPosition({540, 960, 0});
    hand.addComponent<RectTransform>()->size = {400, 400};
    hand.addComponent<Image>()->sprite = &sprite;
    Offscreen frame(kWidth, kHeight);
    ASSERT_TRUE(frame.complete());
    w.frame(1.0 / 60);
    frame.draw(bare, w);
    // Along the middle row from the rectangle's left edge (100 px at 540 wide) inwards.
    int thick = 0;
    while (thick < 100 && frame.at(kWidth / 2 - 100 + thick, kHeight / 2).distance(kBackground) > 0.3f)
        ++thick;
    EXPECT_NEAR(thick, 400 * 0.08f / 2, 2) << "the ring is " << thick << " px thick at " << kWidth << " wide";
    EXPECT_LT(frame.at(kWidth / 2, kHeight / 2).distance(kBackground), 0.05f) << "the ring is filled";
    fs::remove_all(empty);
}

// Feedback a player can follow: a saw at least 40 pixels across at 540 wide, a trail behind
// it in flight, and where the grinder pays a "+N" and coins flying to the wallet.
TEST_F(ScreenshotTest, TheSawIsBigAndLeavesATrailAndMoneyPopsAndFlies) {
    auto s = open(settings(1, kGoldenInput));
    ASSERT_TRUE(s);
    World& w = s->world();
    runUntil(*s, 0.6); // the saw hangs at its spawn point, over the empty slate
    {
        const Picture picture = draw(w);
        const Vec3 c = w.mainCamera()->worldToScreenPoint({0, 7, 0});
        auto edge = [&](float direction) {
            float x = c.x;
            while (std::abs(x - c.x) < 200 && picture.at({x, c.y}).distance(kBackground) > 0.1f)
                x += direction / picture.scale();
            return x;
        };
        const float across = (edge(1) - edge(-1)) * picture.scale();
        EXPECT_GE(across, 40.0f) << "the saw is " << across << " px across at " << kWidth << " wide";
    }
    bool trail = false, popped = false, flew = false;
    while (w.time() < 6 && !(trail && popped && flew)) {
        s->tick(1.0 / 60);
        renderer_->draw(w, kWidth, kHeight); // effects take each frame's cues as it is drawn
        const EffectsRenderer::Counts n = renderer_->effects().counts();
        trail = trail || n.trails > 0;
        popped = popped || n.pops > 0;
        flew = flew || n.coins > 0;
    }
    EXPECT_TRUE(trail) << "no trail behind the flying saw";
    EXPECT_TRUE(popped) << "no +N where the grinder paid";
    EXPECT_TRUE(flew) << "no coins flying to the wallet";
}

// A win bursts into confetti, drawn under the success panel.
TEST_F(ScreenshotTest, AWinBurstsIntoConfetti) {
    auto s = open(settings(1, "", true));
    ASSERT_TRUE(s);
    ASSERT_TRUE(playUntilWon(*s)) << "no win in 400 s";
    World& w = s->world();
    draw(w); // the frame of the win, with its cue
    runUntil(*s, w.time() + 0.5);
    draw(w);
    EXPECT_GT(renderer_->effects().counts().confetti, 50u);
}

// Money earned at the screen's side (a runner's piece picked up at the edge) shows its "+N"
// whole: moved in from the edge, not cut by it.
TEST_F(ScreenshotTest, AMoneyPopAtTheScreensEdgeIsDrawnWhole) {
    constexpr int W = 540, H = 960;
    Offscreen frame(W, H);
    ASSERT_TRUE(frame.complete());
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left edge" : "right edge");
        World w; // the slate, a camera and the pop
        SceneObject& eye = w.createObject("Main Camera");
        eye.setTag("MainCamera");
        eye.addComponent<Camera>();
        eye.transform().setPosition({0, 0, -10});
        w.frame(1.0 / 60);
        // The world point the camera shows at the screen's very edge, half-way up.
        const Camera& camera = *w.mainCamera();
        const float target = left ? 1.0f : float(w.screenWidth()) - 1;
        float lo = -50, hi = 50;
        for (int i = 0; i < 60; ++i) {
            const float mid = (lo + hi) / 2;
            (camera.worldToScreenPoint({mid, 0, 0}).x < target ? lo : hi) = mid;
        }
        w.feedback().cue(
            {.kind = FeedbackCue::Kind::Earned, .at = {lo, 0, 0}, .amount = 88, .walletFlies = true});
        frame.draw(*renderer_, w);
        w.frame(0.3); // the pop has grown to its full size
        frame.draw(*renderer_, w);
        int first = W, last = -1;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (frame.at(x, y).distance(kBackground) > 0.3f) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_LE(first, last) << "no +88 drawn";
        EXPECT_GT(first, 2) << "the +88 runs off the left edge";
        EXPECT_LT(last, W - 3) << "the +88 runs off the right edge";
        EXPECT_GT(last - first, 40) << "a whole +88";
    }
}

// The stand-in for a haptic where nothing rumbles: a brief, thin flash along the window's edge
// (in landscape too, not down the middle where the centred screen ends); a stream of haptics,
// one every few frames for two seconds, is a flash now and then, never a standing frame.
TEST_F(ScreenshotTest, AHapticFlashIsBriefThinAndAtTheWindowsEdge) {
    for (const auto& [W, H] : {std::pair{540, 960}, std::pair{1280, 720}}) {
        SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
        Offscreen frame(W, H);
        ASSERT_TRUE(frame.complete());
        World w; // nothing in it: the slate everywhere but where the flash is
        const float screenLeft = (W - 1080 * std::min(W / 1080.0f, H / 1920.0f)) / 2;
        const int inside = int(std::min(W, H) * 0.03f); // past the flash
        auto lit = [&](int x, int y) { return frame.at(x, y).distance(kBackground) > 0.3f; };
        std::vector<bool> edge;
        for (int i = 0; w.time() < 2; ++i) {
            w.frame(1.0 / 60);
            if (i % 3 == 0) renderer_->effects().flash(w.time());
            frame.draw(*renderer_, w);
            edge.push_back(lit(1, H / 2) && lit(W / 2, 1) && lit(W - 2, H / 2) && lit(W / 2, H - 2));
            EXPECT_FALSE(lit(inside, H / 2) || lit(W / 2, inside)) << "a thick frame at " << w.time() << " s";
            if (screenLeft > inside) {
                EXPECT_FALSE(lit(int(screenLeft) + 2, H / 2))
                    << "a strip where the screen ends at " << w.time();
            }
        }
        EXPECT_TRUE(edge.front()) << "the first haptic did not flash";
        EXPECT_FALSE(edge[15]) << "still flashing a quarter of a second later";
        const auto shown = std::count(edge.begin(), edge.end(), true);
        EXPECT_LE(shown * 4, std::ssize(edge)) << shown << " of " << edge.size() << " frames framed";
    }
}

// Collecting the meadow hub's money is a stream of light haptics: the window shows the game
// there, not a pale frame around it.
TEST(PlayCommandTest, CollectingMoneyInAHubLeavesNoFrameAroundTheGame) {
    const fs::path dir = processTempDir("sawfield-play-hub");
    fs::create_directories(dir);
    PlayOptions p;
    p.fresh = true;
    p.scene = sceneNamed("HubMeadow");
    ASSERT_GE(p.scene, 0);
    p.inputFile = kSource + "/tests/app/golden/hub-meadow-input.json";
    p.quitAfter = 12.3;
    p.traceFile = (dir / "play.jsonl").string();
    const std::vector<std::string> times{"11.3", "12.0", "12.2"}; // each just after a pickup
    for (const std::string& t : times)
        p.screenshots.insert(p.screenshots.end(), {t, (dir / (t + ".png")).string()});
    std::ostringstream out, err;
    ASSERT_EQ(runPlay(p, out, err), 0) << err.str();
    int haptics = 0;
    std::ifstream trace(p.traceFile);
    for (std::string line; std::getline(trace, line);) {
        const auto e = nlohmann::json::parse(line);
        haptics += e.value("event", "") == "haptic" && e.value("t", 0.0) > 11;
    }
    ASSERT_GE(haptics, 10) << "the script no longer collects a stream of money";
    for (const std::string& t : times) {
        SCOPED_TRACE(t + " s");
        const Shot shot = Shot::load((dir / (t + ".png")).string());
        ASSERT_EQ(shot.width, kWidth);
        auto brightness = [&](int x, int y) {
            const unsigned char* c = &shot.rgb[(std::size_t(y) * shot.width + x) * 3];
            return (c[0] + c[1] + c[2]) / 255.0f;
        };
        // The edge is no lighter than the scene a little inside it, but where the scene differs.
        int rows = 0, lighter = 0;
        for (int y = shot.height / 10; y < shot.height * 9 / 10; y += 4, ++rows)
            for (int x : {1, shot.width - 2})
                lighter += brightness(x, y) > brightness(x < 10 ? 40 : shot.width - 41, y) + 0.3f;
        EXPECT_LT(lighter * 4, rows * 2)
            << lighter << " of " << rows * 2 << " edge probes lighter than inside";
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace sf

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::string error;
    auto window = sf::GameWindow::open(
        {.width = sf::kWidth, .height = sf::kHeight, .hidden = true, .vsync = false}, error);
    if (!window) {
        std::cerr << "skipped: " << error << '\n';
        return 77;
    }
    sf::gWindow = window.get();
    std::cout << "drawing on " << window->rendererName() << '\n';
    return RUN_ALL_TESTS();
}
