#include "app/play/Play.h"

#include "app/OverlayLayout.h"
#include "app/PointerFrames.h"
#include "app/Session.h"
#include "app/play/WindowSound.h"
#include "frame/HapticType.h"
#include "platform/core/OutputFile.h"
#include "platform/scene/World.h"
#include "platform/services/Haptics.h"
#include "render/FrameRenderer.h"
#include "render/GameWindow.h"

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <ostream>

namespace sf {

namespace {

// Haptics as `sim` records them, felt through a rumbling controller where one is plugged
// in, else seen as a short flash at the window's edge. The light ticks (a pickup, a cut, a
// button) are not flashed: they come in streams, and a flash for each would stand as a frame
// around the game.
class WindowHaptics : public HapticOutput {
public:
    WindowHaptics(World& world, EffectsRenderer& effects)
        : world_(world), trace_(world.trace()), effects_(effects) {
        for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
            if (SDL_IsGameController(i)) pad_ = SDL_GameControllerOpen(i);
    }
    ~WindowHaptics() override {
        if (pad_) SDL_GameControllerClose(pad_);
    }
    void prepare() override { trace_.prepare(); }
    void release() override { trace_.release(); }
    void play(int kind, bool fallbackToVibration, bool controllerRumble) override {
        trace_.play(kind, fallbackToVibration, controllerRumble);
        // Stronger kinds (larger numbers are the heavier impacts) rumble harder and longer.
        const auto strength = static_cast<Uint16>(std::clamp(0x3000 + kind * 0x1800, 0x2000, 0xFFFF));
        if (pad_ && SDL_GameControllerRumble(pad_, strength, strength, 40 + 15 * std::clamp(kind, 0, 6)) == 0)
            return;
        if (!light(kind)) effects_.flash(world_.time());
    }

private:
    static bool light(int kind) {
        using enum HapticType;
        return kind == int(Selection) || kind == int(LightImpact) || kind == int(SoftImpact);
    }
    World& world_;
    TraceHaptics trace_;
    EffectsRenderer& effects_;
    SDL_GameController* pad_ = nullptr;
};

bool parseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    try {
        std::size_t used = 0;
        w = std::stoi(s.substr(0, x), &used);
        if (used != x) return false;
        h = std::stoi(s.substr(x + 1), &used);
        if (used != s.size() - x - 1) return false;
    } catch (const std::exception&) {
        return false;
    }
    return w >= 64 && h >= 64 && w <= 16384 && h <= 16384;
}

struct Shot {
    double at;
    std::string file;
    bool taken = false;
};

// The primary pointer from the mouse or the first finger down, in the world's screen pixels.
class Pointer {
public:
    // `window` and `drawable` sizes: points (mouse) and pixels (drawing) of the same window.
    void take(const SDL_Event& e, Vec2 window, Vec2 drawable, const Viewport& v, int screenW, int screenH) {
        auto toScreen = [&](Vec2 drawablePixels) {
            return v.toScreen(drawablePixels, int(drawable.y), screenW, screenH);
        };
        auto fromWindow = [&](int x, int y) { return toScreen(Vec2(x, y) * drawable / window); };
        auto fromTouch = [&](float x, float y) { return toScreen(Vec2(x, y) * drawable); };
        switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                frames_.press(fromWindow(e.button.x, e.button.y));
            else
                frames_.release(fromWindow(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            frames_.move(fromWindow(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
            if (touching_) break;
            touching_ = true;
            finger_ = e.tfinger.fingerId;
            frames_.press(fromTouch(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (!touching_ || finger_ != e.tfinger.fingerId) break;
            if (e.type == SDL_FINGERMOTION) {
                frames_.move(fromTouch(e.tfinger.x, e.tfinger.y));
            } else {
                frames_.release(fromTouch(e.tfinger.x, e.tfinger.y));
                touching_ = false;
            }
            break;
        default:
            break;
        }
    }
    // The sample for the frame about to run (a tap between two frames still reaches one).
    PointerSample state() { return frames_.next(); }

private:
    PointerFrames frames_;
    bool touching_ = false;
    SDL_FingerID finger_ = 0;
};

} // namespace

void addPlayOptions(CLI::App& cmd, PlayOptions& o) {
    cmd.add_option("--build", o.buildFile, "Build list file (default: the bundled build)");
    auto* store =
        cmd.add_option("--store", o.storeFile, "Settings database (default: the user's data directory)");
    cmd.add_flag("--fresh", o.fresh, "Use a new in-memory settings store")->excludes(store);
    cmd.add_option("--size", o.size, "Window size in points, WxH")->default_val("540x960");
    cmd.add_flag("--fullscreen", o.fullscreen, "Fill the screen");
    cmd.add_option("--seed", o.seed, "Seed of the random generator")->default_val(1);
    cmd.add_option("--scene", o.scene, "Start at this build index instead of the launch scene");
    cmd.add_option("--input", o.inputFile,
                   "Input script (JSON): test mode, fixed 1/60 s frames, devices ignored");
    cmd.add_option("--screenshot", o.screenshots,
                   "T FILE: write a PNG of the first frame at game time T (repeatable)")
        ->expected(2)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cmd.add_option("--quit-after", o.quitAfter, "Quit after this many seconds of game time");
    cmd.add_option("--trace", o.traceFile, "Trace file of JSON lines");
    cmd.add_option(
        "--dump-layout", o.layoutFile,
        "FILE: the overlay's laid-out rectangles as JSON lines, at each screenshot and at the end");
    cmd.add_flag("--mute", o.mute, "Start with the sound off (M toggles it)");
}

int runPlay(const PlayOptions& o, std::ostream& out, std::ostream& err) {
    int windowW = 0, windowH = 0;
    if (!parseSize(o.size, windowW, windowH)) {
        err << "--size " << o.size << ": expected WxH, 64 to 16384 points each (540x960)\n";
        return 1;
    }
    std::vector<Shot> shots;
    for (std::size_t i = 0; i + 1 < o.screenshots.size(); i += 2) {
        char* end = nullptr;
        const double at = std::strtod(o.screenshots[i].c_str(), &end);
        if (end == o.screenshots[i].c_str() || *end || !std::isfinite(at) || at < 0) {
            err << "--screenshot " << o.screenshots[i]
                << ": expected game seconds (0 or more) before the file\n";
            return 1;
        }
        shots.push_back({at, o.screenshots[i + 1]});
    }
    const bool scripted = !o.inputFile.empty();

    std::string error;
    std::unique_ptr<GameWindow> window =
        GameWindow::open({.width = windowW, .height = windowH, .fullscreen = o.fullscreen}, error);
    if (!window) {
        err << "play: " << error << '\n';
        return 1;
    }
    int drawW = 0, drawH = 0;
    window->drawableSize(drawW, drawH);
    // The screen is the one the overlay is laid out for (a script's own, else the world's
    // 1080 x 1920), drawn to fit the window: the overlay places its elements in absolute
    // pixels of that screen, so a screen of the window's own size would lose some of them.
    SessionSettings settings{.buildFile = o.buildFile,
                             .scene = std::nullopt,
                             .inputFile = o.inputFile,
                             .storeFile = o.storeFile,
                             .fresh = o.fresh,
                             .seed = o.seed};
    if (o.scene >= 0) settings.scene = o.scene;
    std::unique_ptr<Session> session = Session::open(settings, err);
    if (!session) return 1;
    World& world = session->world();

    std::optional<OutputFile> traceFile;
    if (!o.traceFile.empty()) {
        traceFile.emplace(o.traceFile);
        if (!traceFile->open(error)) {
            err << error << '\n';
            return 1;
        }
        world.trace().writeTo(&traceFile->stream());
    }
    auto finishTrace = [&] { // whole however the run ended; a trace that cannot be written fails it
        if (!traceFile) return true;
        world.trace().writeTo(nullptr);
        if (traceFile->commit(error)) return true;
        err << error << '\n';
        return false;
    };
    std::optional<OutputFile> layoutFile;
    if (!o.layoutFile.empty()) {
        layoutFile.emplace(o.layoutFile);
        if (!layoutFile->open(error)) {
            err << error << '\n';
            return 1;
        }
    }
    // Where the screen lands in the window, so that a reader can find each rectangle in a screenshot.
    auto dumpLayout = [&] {
        if (!layoutFile) return;
        const Viewport v = Viewport::fit(world.screenWidth(), world.screenHeight(), drawW, drawH);
        // The sound switch in screen pixels, where it is whether or not an audio device showed it.
        const Rect toggle = FrameRenderer::soundToggleRect(drawW, drawH);
        auto toScreen = [&](Vec2 p) {
            return Vec2((p.x - v.x) * world.screenWidth() / v.width,
                        (p.y - v.y) * world.screenHeight() / v.height);
        };
        const LaidOutElement sound{
            "window/SoundToggle", {toScreen(toggle.min), toScreen(toggle.max)}, "", true};
        writeOverlayLayout(world, layoutFile->stream(),
                           "\"window\": [" + std::to_string(drawW) + ", " + std::to_string(drawH) +
                               "], \"viewport\": [" + std::to_string(v.x) + ", " + std::to_string(v.y) +
                               ", " + std::to_string(v.width) + ", " + std::to_string(v.height) + "]",
                           {sound});
    };
    std::unique_ptr<FrameRenderer> renderer;
    try {
        renderer = std::make_unique<FrameRenderer>();
    } catch (const std::exception& e) {
        err << "play: " << e.what() << '\n';
        return 1;
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    world.setHaptics(std::make_unique<WindowHaptics>(world, renderer->effects()));
    auto soundOwned = std::make_unique<WindowSound>(world.trace());
    WindowSound& sound = *soundOwned;
    sound.setMuted(o.mute);
    world.setSound(std::move(soundOwned));
    out << "play: a window of " << drawW << "x" << drawH << " pixels on " << window->rendererName()
        << (scripted ? ", test mode (" + o.inputFile + ")" : "")
        << (sound.audible() ? (sound.muted() ? ", sound muted (M)" : ", sound on (M mutes)")
                            : ", no audio device: silent")
        << '\n';
    session->start();

    using Clock = std::chrono::steady_clock;
    Pointer pointer;
    auto last = Clock::now();
    double drawSeconds = 0, frameSeconds = 0;
    long frames = 0;
    bool quit = false;
    bool pressOnToggle = false; // the press that hit the sound switch, and its release, are not the game's
    int code = 0;
    try {
        while (!quit) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
                    quit = true;
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_m && !e.key.repeat)
                    sound.setMuted(!sound.muted());
                if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    window->drawableSize(drawW, drawH);
                if (!scripted) {
                    int ww = 1, wh = 1;
                    window->windowSize(ww, wh);
                    const Vec2 toDrawable = Vec2(drawW, drawH) / Vec2(std::max(ww, 1), std::max(wh, 1));
                    const bool down = (e.type == SDL_MOUSEBUTTONDOWN && e.button.which != SDL_TOUCH_MOUSEID &&
                                       e.button.button == SDL_BUTTON_LEFT) ||
                                      e.type == SDL_FINGERDOWN;
                    const bool up = e.type == SDL_MOUSEBUTTONUP || e.type == SDL_FINGERUP;
                    if (down && sound.audible()) {
                        const Vec2 at = e.type == SDL_FINGERDOWN
                                            ? Vec2(e.tfinger.x, e.tfinger.y) * Vec2(drawW, drawH)
                                            : Vec2(e.button.x, e.button.y) * toDrawable;
                        if (FrameRenderer::onSoundToggle(at, drawW, drawH)) {
                            sound.setMuted(!sound.muted());
                            pressOnToggle = true;
                            continue;
                        }
                    }
                    if (up && pressOnToggle) {
                        pressOnToggle = false;
                        continue;
                    }
                    const int sw = world.screenWidth(), sh = world.screenHeight();
                    pointer.take(e, Vec2(std::max(ww, 1), std::max(wh, 1)), Vec2(drawW, drawH),
                                 Viewport::fit(sw, sh, drawW, drawH), sw, sh);
                }
            }
            const auto now = Clock::now();
            const double wall = std::chrono::duration<double>(now - last).count();
            last = now;
            if (frames > 0) frameSeconds += wall;
            // A script plays at sim's frame time; a person plays at the display's, and a long
            // stall (a dragged window) counts as one slow frame, not a leap.
            const double dt = scripted ? 1.0 / 60 : std::clamp(wall, 1e-4, 0.1);
            session->tick(dt, scripted ? std::nullopt : std::optional<PointerSample>(pointer.state()));
            const auto drawBegan = Clock::now();
            renderer->showSoundToggle(sound.audible() ? std::optional<bool>(sound.muted()) : std::nullopt);
            renderer->draw(world, drawW, drawH);
            for (Shot& s : shots)
                if (!s.taken && world.time() + 1e-9 >= s.at) {
                    s.taken = true;
                    dumpLayout();
                    if (!writeScreenshot(s.file, drawW, drawH, error)) {
                        err << error << '\n';
                        code = 1;
                    }
                }
            window->swap();
            // The first picture compiles the shaders (seconds on a software renderer): not a frame time.
            if (frames > 0) drawSeconds += std::chrono::duration<double>(Clock::now() - drawBegan).count();
            ++frames;
            if (o.quitAfter >= 0 && world.time() + 1e-9 >= o.quitAfter) quit = true;
        }
        dumpLayout();
        world.store().commit();
    } catch (const StoreError& e) { // the settings file refused a write: say so rather than abort
        err << e.what() << '\n';
        finishTrace();
        return 1;
    }
    if (!finishTrace()) code = 1;
    if (layoutFile && !layoutFile->commit(error)) {
        err << error << '\n';
        code = 1;
    }
    for (const Shot& s : shots)
        if (!s.taken) {
            err << "--screenshot " << s.at << " " << s.file << ": the game did not reach that time\n";
            code = 1;
        }
    if (frames > 0)
        out << "play: " << frames << " frames, " << world.time() << " s of game time; drawing "
            << (frames > 1 ? 1000 * drawSeconds / (frames - 1) : 0) << " ms a frame, "
            << (frames > 1 ? 1000 * frameSeconds / (frames - 1) : 0) << " ms between frames\n";
    return code;
}

} // namespace sf
