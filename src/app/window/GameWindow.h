#pragma once
// The desktop game window: an SDL2 window with an OpenGL context that shows an engine's
// scene and interface, plays its sounds and turns mouse, touch, keyboard and controller
// into the game's input. The frame loop itself is in Window.cpp (runWindow); tests and the
// benchmark drive a GameWindow directly.
//
//   GameWindow w;
//   if (!w.open({}, error)) ...;
//   w.attach(session->engine, session->input.get());
//   while (w.pollEvents()) { session->engine.step(dt); w.render(t); w.present(); }
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/window/SceneRenderer.h"
#include "platform/Math.h"

namespace lp {
class Engine;
class Input;
class GameObject;
} // namespace lp

namespace lp::window {

// Shown on screen while the progress cannot be saved.
inline constexpr const char* kUnsavedNotice = "Progress could not be saved";

struct WindowConfig {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool resizable = true;
    bool vsync = true;
    bool audio = true;
    std::string fontFile; // empty: the first usual font found (DejaVu Sans)
    std::string title = "Loco Pilot";
};

class GameWindow {
  public:
    GameWindow();
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Creates the window, the GL context, the renderers and (when asked and available) the
    // sound. False with the reason when there is no display or no OpenGL 3.3 / ES 3.0.
    bool open(const WindowConfig& config, std::string& error);
    bool isOpen() const;
    // What to show and where input goes. The input may be null (nothing is sent).
    void attach(lp::Engine& engine, lp::Input* input);

    // Handles the window's pending events. False once the player closed the window.
    bool pollEvents();
    // Draws the attached engine's current state. `realTime` moves effects that keep going
    // while the game is paused.
    void render(double realTime);
    // The reading of the scene that render begins with, done ahead: it touches no pixel, so it
    // can run while the frame before is still being filled in (before present). Optional: a
    // render without it reads the scene itself. Nothing may change the scene between the two.
    void prepare(double realTime);
    void present();
    // Waits until the GPU has finished drawing (for measuring).
    void finish();
    // Per-frame work that follows real time: the controller's held lever, the mixer.
    void tick(float realDt);

    // The last rendered frame, RGB, top row first.
    bool readPixels(std::vector<uint8_t>& rgb, int& width, int& height) const;
    bool saveScreenshot(const std::string& file, std::string& error) const;

    // Window coordinates (pixels from the top left) to reference pixels (1280×720, y up).
    Vec2 toReference(float windowX, float windowY) const;
    // Reference pixels to window coordinates.
    Vec2 toWindow(Vec2 reference) const;
    int drawableWidth() const;
    int drawableHeight() const;

    // Events made as the window system would send them, for tests (they go through the same
    // path as real ones at the next pollEvents).
    enum class Mouse { Down, Move, Up };
    void injectMouse(Mouse kind, float windowX, float windowY);
    void injectKey(const std::string& keyName, bool down);
    // A game controller button by its name ("a", "b", "start", "dpup").
    void injectButton(const std::string& button, bool down);
    void injectFocusLost();
    void injectClose();

    void setFullscreen(bool on);
    bool fullscreen() const;

    // What losing the focus does: a drive that runs (not paused, not ended) is paused by a tap
    // on its pause button, queued on the input path for the next frame. True when it was.
    bool pauseDrive();

    // Called after each part of a frame with its name: "view" (the game's view read), the scene's
    // passes (SceneRenderer::onPass), "world texts", "interface". For measuring; unset in the game.
    void setPassHook(std::function<void(const char*)> hook);

    const SceneStats& sceneStats() const;
    // The 3D scene's renderer (its settings).
    SceneRenderer& scene();
    int uiDrawCalls() const;
    bool audioOpen() const;
    const std::string& glVersion() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace lp::window
