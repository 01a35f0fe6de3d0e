/*
 * Opens an SDL window with its GL context, shows finished frames and saves the framebuffer as a
 * picture. open() builds the object step by step, and a failure on the way hands the half-built
 * window to the destructor, which releases whatever exists so far. The context that open() leaves
 * current is the one that rendererName(), writeScreenshot() and other GL calls work on.
 */
#include "render/GameWindow.h"
#include "render/Gl.h"

#include "platform/core/OutputFile.h"

#include <SDL.h>
#include <stb/stb_image_write.h>

#include <ostream>
#include <vector>

namespace sf {

std::unique_ptr<GameWindow> GameWindow::open(const WindowSettings& s, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // A sample count of 0 or 1 means no multisampling.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, s.multisamples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, s.multisamples > 1 ? s.multisamples : 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
    // From here each early return runs the destructor, which also balances the SDL_InitSubSystem
    // above. The constructor is private, so std::make_unique cannot be used.
    std::unique_ptr<GameWindow> w(new GameWindow());
    w->window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                                  s.height, flags);
    if (!w->window_ && s.multisamples > 1) { // some drivers have no multisampling: ask again without it
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        w->window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      s.width, s.height, flags);
    }
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // Also makes the context current, which the swap interval calls below need.
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("cannot get an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // Adaptive sync where there is one, else plain vsync, else as fast as it goes.
    if (s.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    // Set outright, since a driver's default may be to wait for the display.
    if (!s.vsync) SDL_GL_SetSwapInterval(0);
    return w;
}

// The reverse of the order in open(): the context goes before its window, and the video system
// last. The null checks serve an open() that stopped halfway.
GameWindow::~GameWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GameWindow::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void GameWindow::windowSize(int& width, int& height) const {
    SDL_GetWindowSize(window_, &width, &height);
}

void GameWindow::swap() {
    SDL_GL_SwapWindow(window_);
}

std::string GameWindow::rendererName() const {
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return r ? r : "unknown";
}

// Call it after drawing and before swap(), which leaves the back buffer's contents undefined.
bool writeScreenshot(const std::string& file, int width, int height, std::string& error) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255; // the picture, not the blend's alpha
    const int stride = width * 4;
    // GL rows run bottom up; a PNG's top down.
    OutputFile out(file);
    if (!out.open(error)) return false;
    // Captures nothing, so it converts to the plain function pointer stb wants; the stream travels
    // as the void pointer.
    auto put = [](void* stream, void* data, int size) {
        static_cast<std::ostream*>(stream)->write(static_cast<const char*>(data), size);
    };
    // Starts at the last row in memory and steps backwards. For a 2 x 3 picture the stride is 8,
    // so the rows are read from bytes 16, 8 and 0.
    if (!stbi_write_png_to_func(put, &out.stream(), width, height, 4,
                                pixels.data() + static_cast<std::size_t>(height - 1) * stride, -stride)) {
        error = file + ": cannot encode the screenshot";
        return false;
    }
    // Reached only once the whole picture is encoded; a failed encoding returns without
    // committing.
    return out.commit(error);
}

} // namespace sf
