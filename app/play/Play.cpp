#include "app/play/Play.h"

#include "app/OverlayLayout.h"
#include "app/TraceFile.h"
#include "app/play/WindowHaptics.h"
#include "app/play/WindowPointer.h"
#include "app/play/WindowSound.h"
#include "platform/core/OutputFile.h"
#include "platform/scene/World.h"
#include "render/FrameRenderer.h"
#include "render/GameWindow.h"

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <ostream>

namespace sf {

namespace {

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

// The screenshots of --screenshot's pairs; false after the error on `err`.
bool parseShots(const std::vector<std::string>& pairs, std::vector<Shot>& shots, std::ostream& err) {
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        char* end = nullptr;
        const double at = std::strtod(pairs[i].c_str(), &end);
        if (end == pairs[i].c_str() || *end || !std::isfinite(at) || at < 0) {
            err << "--screenshot " << pairs[i] << ": expected game seconds (0 or more) before the file\n";
            return false;
        }
        shots.push_back({at, pairs[i + 1]});
    }
    return true;
}

// One run of the session in the window: its outputs, its devices and its frames.
class PlayRun {
public:
    PlayRun(const PlayOptions& o, GameWindow& window, Session& session, std::vector<Shot> shots)
        : o_(o), window_(window), session_(session), world_(session.world()), shots_(std::move(shots)),
          scripted_(!o.inputFile.empty()) {
        window_.drawableSize(drawW_, drawH_);
    }
    // The trace, the layout file, the renderer and the window's haptics and sound; false after
    // the error on `err`.
    bool open(std::ostream& err);
    // The frames until a quit, then what the run wrote and measured; the exit code.
    int play(std::ostream& out, std::ostream& err);

private:
    using Clock = std::chrono::steady_clock;
    void takeEvents();
    void takePointer(const SDL_Event& e);
    void frame(std::ostream& err);
    void dumpLayout();
    int finish(std::ostream& out, std::ostream& err);

    const PlayOptions& o_;
    GameWindow& window_;
    Session& session_;
    World& world_;
    std::vector<Shot> shots_;
    const bool scripted_;
    int drawW_ = 0, drawH_ = 0;
    TraceFile trace_;
    std::optional<OutputFile> layout_;
    std::unique_ptr<FrameRenderer> renderer_;
    WindowSound* sound_ = nullptr; // the world's
    WindowPointer pointer_;
    bool pressOnToggle_ = false; // the press that hit the sound switch, and its release, are not the game's
    bool quit_ = false;
    Clock::time_point last_;
    double drawSeconds_ = 0, frameSeconds_ = 0;
    long frames_ = 0;
    int code_ = 0;
};

bool PlayRun::open(std::ostream& err) {
    if (!trace_.open(world_.trace(), o_.traceFile, err) || !openOutputFile(layout_, o_.layoutFile, err))
        return false;
    try {
        renderer_ = std::make_unique<FrameRenderer>();
    } catch (const std::exception& e) {
        err << "play: " << e.what() << '\n';
        return false;
    }
    world_.setHaptics(std::make_unique<WindowHaptics>(world_, renderer_->effects()));
    auto sound = std::make_unique<WindowSound>(world_.trace());
    sound_ = sound.get();
    sound_->setMuted(o_.mute);
    world_.setSound(std::move(sound));
    return true;
}

int PlayRun::play(std::ostream& out, std::ostream& err) {
    out << "play: a window of " << drawW_ << "x" << drawH_ << " pixels on " << window_.rendererName()
        << (scripted_ ? ", test mode (" + o_.inputFile + ")" : "")
        << (sound_->audible() ? (sound_->muted() ? ", sound muted (M)" : ", sound on (M mutes)")
                              : ", no audio device: silent")
        << '\n';
    session_.start();
    last_ = Clock::now();
    try {
        while (!quit_) {
            takeEvents();
            frame(err);
        }
        dumpLayout();
        world_.store().commit();
    } catch (const StoreError& e) { // the settings file refused a write: say so rather than abort
        err << e.what() << '\n';
        trace_.commit(err);
        return 1;
    }
    return finish(out, err);
}

void PlayRun::takeEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) quit_ = true;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_m && !e.key.repeat)
            sound_->setMuted(!sound_->muted());
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            window_.drawableSize(drawW_, drawH_);
        if (!scripted_) takePointer(e);
    }
}

// A press on the sound switch toggles the sound; any other press, move or release is the game's.
void PlayRun::takePointer(const SDL_Event& e) {
    int ww = 1, wh = 1;
    window_.windowSize(ww, wh);
    const Vec2 window(std::max(ww, 1), std::max(wh, 1)), drawable(drawW_, drawH_);
    const bool down = (e.type == SDL_MOUSEBUTTONDOWN && e.button.which != SDL_TOUCH_MOUSEID &&
                       e.button.button == SDL_BUTTON_LEFT) ||
                      e.type == SDL_FINGERDOWN;
    const bool up = e.type == SDL_MOUSEBUTTONUP || e.type == SDL_FINGERUP;
    if (down && sound_->audible()) {
        const Vec2 at = e.type == SDL_FINGERDOWN ? Vec2(e.tfinger.x, e.tfinger.y) * drawable
                                                 : Vec2(e.button.x, e.button.y) * (drawable / window);
        if (FrameRenderer::onSoundToggle(at, drawW_, drawH_)) {
            sound_->setMuted(!sound_->muted());
            pressOnToggle_ = true;
            return;
        }
    }
    if (up && pressOnToggle_) {
        pressOnToggle_ = false;
        return;
    }
    const int sw = world_.screenWidth(), sh = world_.screenHeight();
    pointer_.take(e, window, drawable, Viewport::fit(sw, sh, drawW_, drawH_), sw, sh);
}

// One frame: the session's tick, the drawing, the screenshots due, the swap.
void PlayRun::frame(std::ostream& err) {
    const auto now = Clock::now();
    const double wall = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    if (frames_ > 0) frameSeconds_ += wall;
    // A script plays at sim's frame time; a person plays at the display's, and a long
    // stall (a dragged window) counts as one slow frame, not a leap.
    const double dt = scripted_ ? 1.0 / 60 : std::clamp(wall, 1e-4, 0.1);
    session_.tick(dt, scripted_ ? std::nullopt : std::optional<PointerSample>(pointer_.state()));
    const auto drawBegan = Clock::now();
    renderer_->showSoundToggle(sound_->audible() ? std::optional<bool>(sound_->muted()) : std::nullopt);
    renderer_->draw(world_, drawW_, drawH_);
    for (Shot& s : shots_)
        if (!s.taken && world_.time() + 1e-9 >= s.at) {
            s.taken = true;
            dumpLayout();
            std::string error;
            if (!writeScreenshot(s.file, drawW_, drawH_, error)) {
                err << error << '\n';
                code_ = 1;
            }
        }
    window_.swap();
    // The first picture compiles the shaders (seconds on a software renderer): not a frame time.
    if (frames_ > 0) drawSeconds_ += std::chrono::duration<double>(Clock::now() - drawBegan).count();
    ++frames_;
    if (o_.quitAfter >= 0 && world_.time() + 1e-9 >= o_.quitAfter) quit_ = true;
}

// The overlay's rectangles, and where the screen lands in the window, so that a reader can find
// each rectangle in a screenshot.
void PlayRun::dumpLayout() {
    if (!layout_) return;
    const Viewport v = Viewport::fit(world_.screenWidth(), world_.screenHeight(), drawW_, drawH_);
    // The sound switch in screen pixels, where it is whether or not an audio device showed it.
    const Rect toggle = FrameRenderer::soundToggleRect(drawW_, drawH_);
    auto toScreen = [&](Vec2 p) {
        return Vec2((p.x - v.x) * world_.screenWidth() / v.width,
                    (p.y - v.y) * world_.screenHeight() / v.height);
    };
    const LaidOutElement sound{"window/SoundToggle", {toScreen(toggle.min), toScreen(toggle.max)}, "", true};
    writeOverlayLayout(world_, layout_->stream(),
                       "\"window\": [" + std::to_string(drawW_) + ", " + std::to_string(drawH_) +
                           "], \"viewport\": [" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " +
                           std::to_string(v.width) + ", " + std::to_string(v.height) + "]",
                       {sound});
}

// Every file whole or an error naming it, every screenshot asked for taken, and the frame times.
int PlayRun::finish(std::ostream& out, std::ostream& err) {
    if (!trace_.commit(err)) code_ = 1;
    std::string error;
    if (layout_ && !layout_->commit(error)) {
        err << error << '\n';
        code_ = 1;
    }
    for (const Shot& s : shots_)
        if (!s.taken) {
            err << "--screenshot " << s.at << " " << s.file << ": the game did not reach that time\n";
            code_ = 1;
        }
    if (frames_ > 0)
        out << "play: " << frames_ << " frames, " << world_.time() << " s of game time; drawing "
            << (frames_ > 1 ? 1000 * drawSeconds_ / (frames_ - 1) : 0) << " ms a frame, "
            << (frames_ > 1 ? 1000 * frameSeconds_ / (frames_ - 1) : 0) << " ms between frames\n";
    return code_;
}

} // namespace

int runPlay(const PlayOptions& o, std::ostream& out, std::ostream& err) {
    int windowW = 0, windowH = 0;
    if (!parseSize(o.size, windowW, windowH)) {
        err << "--size " << o.size << ": expected WxH, 64 to 16384 points each (540x960)\n";
        return 2;
    }
    std::vector<Shot> shots;
    if (!parseShots(o.screenshots, shots, err)) return 2;
    std::string error;
    std::unique_ptr<GameWindow> window =
        GameWindow::open({.width = windowW, .height = windowH, .fullscreen = o.fullscreen}, error);
    if (!window) {
        err << "play: " << error << '\n';
        return 1;
    }
    // The screen is the one the overlay is laid out for (a script's own, else the world's
    // 1080 x 1920), drawn to fit the window: the overlay places its elements in absolute
    // pixels of that screen, so a screen of the window's own size would lose some of them.
    bool wrongUsage = false;
    std::unique_ptr<Session> session = Session::open(o, err, &wrongUsage);
    if (!session) return wrongUsage ? 2 : 1;
    PlayRun run(o, *window, *session, std::move(shots));
    if (!run.open(err)) return 1;
    return run.play(out, err);
}

Command playCommand(CLI::App& app) {
    auto o = std::make_shared<PlayOptions>();
    auto* cmd = app.add_subcommand("play", "Play a build in a window with the mouse or touch");
    addBuildOption(*cmd, o->buildFile);
    addStoreOptions(*cmd, *o);
    cmd->add_option("--size", o->size, "Window size in points, WxH")->default_val("540x960");
    cmd->add_flag("--fullscreen", o->fullscreen, "Fill the screen");
    addSeedOption(*cmd, *o);
    addSceneOption(*cmd, *o);
    cmd->add_option("--input", o->inputFile,
                    "Input script (JSON): test mode, fixed 1/60 s frames, devices ignored");
    cmd->add_option("--screenshot", o->screenshots,
                    "T FILE: write a PNG of the first frame at game time T (repeatable)")
        ->expected(2)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cmd->add_option("--quit-after", o->quitAfter, "Quit after this many seconds of game time");
    cmd->add_option("--trace", o->traceFile, "Trace file of JSON lines");
    cmd->add_option(
        "--dump-layout", o->layoutFile,
        "FILE: the overlay's laid-out rectangles as JSON lines, at each screenshot and at the end");
    cmd->add_flag("--mute", o->mute, "Start with the sound off (M toggles it)");
    return {cmd, [o](std::ostream& out, std::ostream& err) { return runPlay(*o, out, err); }};
}

} // namespace sf
