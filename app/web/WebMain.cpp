// The game in a web page: the same session, frame and renderer as `play`, on a WebGL2 canvas
// through emscripten's html5 layer. The settings live in SQLite on an IndexedDB file system,
// saved after a frame whose commit wrote something (at most every two seconds) and whenever
// the page is hidden or left.
//
// The page's address may carry `?fresh` (an in-memory store), `?scene=N` (start at that build
// index), `?autoplay=N` (the autoplayer plays N levels), `?build=FILE` (another build among
// the page's files) and `?trace` (the trace's lines on the console), for measurements and tests.
#include "app/Autoplay.h"
#include "app/PointerFrames.h"
#include "app/Runner.h"
#include "app/Session.h"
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

// A point of the canvas in CSS pixels from its top left, in the world's screen pixels.
Vec2 toScreen(double x, double y) {
    const World& world = page.session->world();
    const int sw = world.screenWidth(), sh = world.screenHeight();
    const Vec2 drawable(float(x * page.drawW / page.cssW), float(y * page.drawH / page.cssH));
    return Viewport::fit(sw, sh, page.drawW, page.drawH).toScreen(drawable, page.drawH, sw, sh);
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (!page.session || page.touching) return EM_FALSE;
    if (type != EMSCRIPTEN_EVENT_MOUSEMOVE && e->button != 0) return EM_FALSE;
    const Vec2 at = toScreen(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
        page.pointer.press(at);
    else if (type == EMSCRIPTEN_EVENT_MOUSEUP)
        page.pointer.release(at);
    else
        page.pointer.move(at);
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
            page.pointer.press(at);
        } else if (page.touching && t.identifier == page.finger) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                page.pointer.move(at);
            } else {
                page.pointer.release(at);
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
    if (Autoplayer* a = page.session->autoplayer())
        a->onLine = [](const std::string& line) { std::cout << line << std::endl; };

    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, onTouch);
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
