// The game in a web page: the same session, frame and renderer as `play`, on a WebGL2 canvas
// through emscripten's html5 layer. The settings live in SQLite on an IndexedDB file system,
// saved after a frame whose commit wrote something (at most every two seconds) and whenever
// the page is hidden or left.
//
// The page's address may carry `?fresh` (an in-memory store), `?scene=N` (start at that build
// index), `?autoplay=N` (the autoplayer plays N levels), `?build=FILE` (another build among
// the page's files) and `?trace` (the trace's lines on the console), for measurements and tests;
// `?mute` starts without sound. The sound switch at the top (or the M key) mutes and unmutes,
// and the page remembers it across visits in its local storage.
#include "app/Autoplay.h"
#include "app/PointerFrames.h"
#include "app/Runner.h"
#include "app/Session.h"
#include "app/web/PageSound.h"
#include "platform/scene/World.h"
#include "platform/services/Haptics.h"
#include "platform/store/SettingsStore.h"
#include "render/FrameRenderer.h"
#include "render/Gl.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

namespace sf {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kStoreDir = "/store";
constexpr double kSyncSeconds = 2.0;

// Haptics as `sim` traces them, felt where the browser can vibrate.
class PageHaptics : public HapticOutput {
public:
    explicit PageHaptics(World& world) : trace_(world.trace()) {}
    void prepare() override { trace_.prepare(); }
    void release() override { trace_.release(); }
    void play(int kind, bool fallbackToVibration, bool controllerRumble) override {
        trace_.play(kind, fallbackToVibration, controllerRumble);
        EM_ASM(
            {
                if (navigator.vibrate) navigator.vibrate($0);
            },
            20 + 10 * std::clamp(kind, 0, 6));
    }

private:
    TraceHaptics trace_;
};

struct Page {
    std::unique_ptr<Session> session;
    std::unique_ptr<FrameRenderer> renderer;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    int drawW = 0, drawH = 0;
    double cssW = 0, cssH = 0;
    PointerFrames pointer;
    PageSound* sound = nullptr; // the world's
    bool pressOnToggle = false; // the press that hit the sound switch, and its release, are not the game's
    bool touching = false;
    long finger = 0;
    double lastFrame = 0;
    bool storeWritten = false; // a commit wrote since the last save
    double lastSync = -1e9;
    bool persistent = false;
    long frames = 0;
    bool failed = false;
};

Page page;

// A parameter of the page's address: empty when absent, "1" when given without a value.
std::string queryValue(const std::string& key) {
    const std::string script = "(function(p){return p.has('" + key + "') ? (p.get('" + key +
                               "') || '1') : '';})(new URLSearchParams(location.search))";
    return emscripten_run_script_string(script.c_str());
}

// Saves the file system to IndexedDB (one transaction; the browser keeps it across visits).
void syncStore() {
    if (!page.persistent) return;
    page.storeWritten = false;
    page.lastSync = emscripten_get_now() / 1000;
    EM_ASM({
        FS.syncfs(
            false, function(err) {
                if (err) console.error("sawfield: cannot save the settings: " + err);
            });
    });
}

void commitAndSync() {
    if (!page.session) return;
    page.session->world().store().commit();
    if (page.storeWritten) syncStore();
}

// Keeps the canvas's pixels at its CSS size times the device pixel ratio.
void fitCanvas() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int pw = std::max(1, int(std::lround(w * ratio))), ph = std::max(1, int(std::lround(h * ratio)));
    page.cssW = std::max(w, 1.0);
    page.cssH = std::max(h, 1.0);
    if (pw != page.drawW || ph != page.drawH) {
        emscripten_set_canvas_element_size(kCanvas, pw, ph);
        page.drawW = pw;
        page.drawH = ph;
    }
}

// A point of the canvas in CSS pixels from its top left, in its drawing buffer's pixels.
Vec2 toDrawable(double x, double y) {
    return {float(x * page.drawW / page.cssW), float(y * page.drawH / page.cssH)};
}

// The same point in the world's screen pixels.
Vec2 toScreen(double x, double y) {
    const World& world = page.session->world();
    const int sw = world.screenWidth(), sh = world.screenHeight();
    return Viewport::fit(sw, sh, page.drawW, page.drawH).toScreen(toDrawable(x, y), page.drawH, sw, sh);
}

void setMuted(bool muted) {
    page.sound->setMuted(muted);
    EM_ASM(
        {
            try {
                localStorage.setItem("sawfield.muted", $0 ? "1" : "0");
            } catch (e) {
            } // a page without storage forgets it: only this visit is muted
        },
        muted);
}

// A press on the sound switch toggles it and is not the game's; neither is its release.
bool pressedToggle(double x, double y) {
    if (!page.sound->audible() || !FrameRenderer::onSoundToggle(toDrawable(x, y), page.drawW, page.drawH))
        return false;
    setMuted(!page.sound->muted());
    page.pressOnToggle = true;
    return true;
}

bool releasedToggle() {
    return std::exchange(page.pressOnToggle, false);
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (!page.session || page.touching) return EM_FALSE;
    if (type != EMSCRIPTEN_EVENT_MOUSEMOVE && e->button != 0) return EM_FALSE;
    const Vec2 at = toScreen(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (!pressedToggle(e->targetX, e->targetY)) page.pointer.press(at);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (!releasedToggle()) page.pointer.release(at);
    } else if (!page.pressOnToggle) {
        page.pointer.move(at);
    }
    return EM_TRUE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void*) {
    if (!page.session || e->repeat || (std::string(e->key) != "m" && std::string(e->key) != "M"))
        return EM_FALSE;
    setMuted(!page.sound->muted());
    return EM_TRUE;
}

// The first finger down is the pointer until it lifts; others are ignored.
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    if (!page.session) return EM_FALSE;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const Vec2 at = toScreen(t.targetX, t.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (page.touching) continue;
            page.touching = true;
            page.finger = t.identifier;
            if (!pressedToggle(t.targetX, t.targetY)) page.pointer.press(at);
        } else if (page.touching && t.identifier == page.finger) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                if (!page.pressOnToggle) page.pointer.move(at);
            } else {
                if (!releasedToggle()) page.pointer.release(at);
                page.touching = false;
            }
        }
    }
    return EM_TRUE; // no scrolling, zooming or emulated mouse events
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) commitAndSync();
    return EM_FALSE;
}

const char* onUnload(int, const void*, void*) {
    commitAndSync();
    return nullptr;
}

void fail(const std::string& message) {
    page.failed = true;
    std::cerr << "sawfield: " << message << '\n';
    EM_ASM(
        {
            if (Module.sawfieldFailed) Module.sawfieldFailed(UTF8ToString($0));
        },
        message.c_str());
    emscripten_cancel_main_loop();
}

void frame() {
    if (page.failed) return;
    const double now = emscripten_get_now() / 1000;
    const double wall = page.frames ? now - page.lastFrame : 1.0 / 60;
    page.lastFrame = now;
    fitCanvas();
    World& world = page.session->world();
    try {
        // A background tab or a stall counts as one slow frame, not a leap.
        page.session->tick(std::clamp(wall, 1e-4, 0.1),
                           page.session->autoplayer() ? std::nullopt
                                                      : std::optional<PointerSample>(page.pointer.next()));
        page.renderer->showSoundToggle(page.sound->audible() ? std::optional<bool>(page.sound->muted())
                                                             : std::nullopt);
        page.renderer->draw(world, page.drawW, page.drawH);
    } catch (const std::exception& e) {
        fail(e.what());
        return;
    }
    ++page.frames;
    if (page.storeWritten && now - page.lastSync >= kSyncSeconds) syncStore();
    const SettingsStore& store = world.store();
    // What a test or a person looking at the console can read of the game (web/index.html).
    EM_ASM(
        {
            if (Module.sawfieldFrame) Module.sawfieldFrame($0, $1, $2, $3, $4, $5, $6);
        },
        page.frames, world.time(), world.currentSceneIndex(), store.getInt("Level", 0),
        store.getFloat("Money", 0), page.drawW, page.drawH);
}

void begin(bool persistent) {
    page.persistent = persistent;
    setenv("SAWFIELD_CONTENT", "/content", 1);
    setenv("SAWFIELD_FONT", "/font.ttf", 1);
    setenv("SAWFIELD_ART", "/art", 1);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.antialias = EM_FALSE;            // a phone's pixels are small; a software renderer feels it
    attributes.preserveDrawingBuffer = EM_TRUE; // screenshots read what was drawn last
    page.context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (page.context <= 0) return fail("this browser gives no WebGL2 context");
    emscripten_webgl_make_context_current(page.context);

    SessionSettings settings;
    settings.fresh = !queryValue("fresh").empty() || !persistent;
    if (!settings.fresh) settings.storeFile = std::string(kStoreDir) + "/settings.db";
    settings.buildFile = queryValue("build");
    if (const std::string scene = queryValue("scene"); !scene.empty())
        settings.scene = std::atoi(scene.c_str());
    if (const std::string levels = queryValue("autoplay"); !levels.empty()) {
        settings.autoplay = true;
        settings.levels = std::max(1, std::atoi(levels.c_str()));
    }
    page.session = Session::open(settings, std::cerr);
    if (!page.session) return fail("cannot open the game (see the console)");
    World& world = page.session->world();
    const bool traced = !queryValue("trace").empty();
    world.trace().addSink([traced](const TraceEvent& e) {
        if (e.event == "setting") page.storeWritten = true;
        if (traced) std::cout << e.line() << std::endl;
    });
    try {
        page.renderer = std::make_unique<FrameRenderer>();
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    world.setHaptics(std::make_unique<PageHaptics>(world));
    auto sound = std::make_unique<PageSound>(world.trace());
    page.sound = sound.get();
    world.setSound(std::move(sound));
    const bool muted = !queryValue("mute").empty() || EM_ASM_INT({
        try {
            return localStorage.getItem("sawfield.muted") == "1";
        } catch (e) {
            return 0;
        }
    });
    page.sound->setMuted(muted);
    if (Autoplayer* a = page.session->autoplayer())
        a->onLine = [](const std::string& line) { std::cout << line << std::endl; };

    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_beforeunload_callback(nullptr, onUnload);
    fitCanvas();
    page.session->start();
    emscripten_set_main_loop(frame, 0, false);
}

} // namespace
} // namespace sf

// Called once the stored settings have been read back from IndexedDB (or could not be).
extern "C" EMSCRIPTEN_KEEPALIVE void sawfield_web_synced(int failed) {
    if (failed) std::cerr << "sawfield: the stored settings could not be read; this visit keeps none\n";
    sf::begin(!failed);
}

int main() {
    EM_ASM(
        {
            FS.mkdir(UTF8ToString($0));
            FS.mount(IDBFS, {}, UTF8ToString($0));
            FS.syncfs(
                true, function(err) {
                    if (err) console.error("sawfield: " + err);
                    Module.ccall("sawfield_web_synced", null, ["number"], [err ? 1 : 0]);
                });
        },
        sf::kStoreDir);
    return 0;
}
