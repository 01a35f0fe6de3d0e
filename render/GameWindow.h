// A window with an OpenGL 3.3 core context (SDL2 with the system's GL through libepoxy),
// for the play command, the screenshot tests and the drawing benchmark. Under SDL's
// offscreen driver (SDL_VIDEODRIVER=offscreen) it needs no display at all.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace sf {

struct WindowSettings {
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool hidden = false; // benchmarks and offscreen tests
    bool vsync = true;
    int multisamples = 0; // smoother edges, at a price a software renderer feels
    std::string title = "sawfield";
};

class GameWindow {
public:
    // Null with `error` set when SDL or the GL context cannot be had.
    static std::unique_ptr<GameWindow> open(const WindowSettings& settings, std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    SDL_Window* sdl() const { return window_; }
    // Pixels of the GL surface (more than the window's points on a high-density display).
    void drawableSize(int& width, int& height) const;
    void windowSize(int& width, int& height) const;
    void swap();
    // What drives the pictures, for the report ("llvmpipe (LLVM 15...)").
    std::string rendererName() const;

private:
    GameWindow() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

// Writes what the current framebuffer holds (width x height from the bottom left) as a PNG,
// top row first; false with `error` naming the file when it cannot be written.
bool writeScreenshot(const std::string& file, int width, int height, std::string& error);

} // namespace sf
