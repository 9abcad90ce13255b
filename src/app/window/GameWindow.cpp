/*
 * Turns SDL window, pointer, key and controller events into calls on the game's Input, and draws
 * the attached engine into one OpenGL context: the scene first, then the interface over it.
 * Everything works on the state in Impl, which open fills and attach points at an engine and an
 * input. A frame runs pollEvents, tick, an optional prepare, render and present. Controller axis
 * events only store the stick and trigger positions; tick turns them into movement over time. The
 * inject methods push SDL events onto the queue, so they take effect at the next pollEvents.
 */
#include "app/window/GameWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#include <stb_image_write.h>

#include "app/Controls.h"
#include "app/window/AudioMixer.h"
#include "app/window/Font.h"
#include "app/window/Gl.h"
#include "app/window/UiRenderer.h"
#include "game/GameView.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/PrefStore.h"
#include "platform/Widgets.h"

namespace lp::window {

// Owns the window, the context, the renderers and the opened controllers. The engine and input are
// borrowed pointers, null until attach, so they must outlive their use here.
struct GameWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // True only when open started the video system itself; the destructor then shuts it down, and
    // otherwise leaves it running for whoever started it.
    bool ownsVideo = false;
    bool offscreen = false; // the off-screen video driver: no display paces the frames
    lp::Engine* engine = nullptr;
    lp::Input* input = nullptr;
    std::unique_ptr<SceneRenderer> scene = std::make_unique<SceneRenderer>();
    std::unique_ptr<UiRenderer> ui = std::make_unique<UiRenderer>();
    AudioMixer mixer;
    std::vector<SDL_GameController*> pads;
    // The controller's stick and triggers move the lever by the input path, as a finger would.
    float stickY = 0, triggerUp = 0, triggerDown = 0;
    float leverCarry = 0;       // movement not applied yet (whole-number levers)
    float lookX = 0, lookY = 0; // the right stick: a drag on the look-around pad
    std::string glVersion;
    bool mouseHeld = false;
    // Meaningful only while fingerDown is true.
    SDL_FingerID finger = 0;
    bool fingerDown = false;
    std::vector<std::string> help = lp::app::keyHelp();
    // Set by the first render that had a context; until then readPixels refuses.
    bool rendered = false;
    std::function<void(const char*)> passHook;
    std::optional<game::View> preparedView; // read by prepare for the next render

    // The order matters: controllers are closed before their subsystem quits, the context goes
    // before its window, and the subsystem goes last. It also cleans up after an open that failed
    // halfway, since each handle is tested first.
    ~Impl() {
        for (SDL_GameController* p : pads)
            SDL_GameControllerClose(p);
        mixer.close();
        if (context) {
            // The renderers free their GL objects while the context is still current.
            scene.reset();
            ui.reset();
            SDL_GL_DeleteContext(context);
        }
        if (window) SDL_DestroyWindow(window);
        if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }

    // SDL gives pointer positions in window coordinates, which on a high-density display are
    // coarser than drawable pixels. A 1280×720 window with a 2560×1440 drawable scales (640, 360)
    // to (1280, 720) before the letterbox maps it. A window side of zero uses scale 1 instead of
    // dividing by it.
    Vec2 windowToReference(float wx, float wy) const {
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.0f,
              sy = wh > 0 ? static_cast<float>(dh) / wh : 1.0f;
        return Letterbox::fit(dw, dh).toReference(wx * sx, wy * sy, dh);
    }

    // Kind 0 is a press, 1 a move and anything else a release. Without an attached input the event
    // is dropped.
    void pointer(int kind, float wx, float wy) {
        if (!input) return;
        Vec2 p = windowToReference(wx, wy);
        if (kind == 0)
            input->pointerDown(p);
        else if (kind == 1)
            input->pointerMove(p);
        else
            input->pointerUp(p);
    }

    // Returns false only for a quit or a close of the window; pollEvents passes that on as the end
    // of the session.
    bool handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) pauseOnFocusLoss();
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events out of touches and marks them with this id. The finger
            // cases below handle touches, so taking these too would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseHeld = true;
            pointer(0, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_MOUSEMOTION:
            // Movement counts only while the left button is held; plain hovering is not sent to
            // the input.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld) break;
            pointer(1, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // A release whose press was not taken here is dropped, so it cannot end a pointer that
            // never went down.
            if (!mouseHeld) break;
            mouseHeld = false;
            pointer(2, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_MOUSEWHEEL: {
            // A notch of the wheel is a key of the key table ("Wheel Up", "Wheel Down").
            if (!input || e.wheel.y == 0) break;
            // With flipped scrolling SDL reports the opposite sign, so it is turned back: y = -1
            // flipped gives dir = 1, "Wheel Up". Only the sign is used, so an event with y = 3 is
            // still one key press.
            const int dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            const char* key = dir > 0 ? "Wheel Up" : "Wheel Down";
            // The wheel has no held state, so the press is released at once; otherwise the key
            // would stay down.
            input->keyDown(key);
            input->keyUp(key);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // One finger drives the pointer; others are ignored until it lifts.
            if (e.type == SDL_FINGERDOWN) {
                if (fingerDown) break;
                fingerDown = true;
                finger = e.tfinger.fingerId;
            } else if (!fingerDown || e.tfinger.fingerId != finger) {
                break;
            }
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window, &ww, &wh);
            int kind = e.type == SDL_FINGERDOWN ? 0 : e.type == SDL_FINGERMOTION ? 1 : 2;
            // Cleared as the finger lifts, so the next finger to touch can take over the pointer.
            if (kind == 2) fingerDown = false;
            // SDL gives touch positions as fractions of the window, so x = 0.5 in a window 1280
            // wide becomes 640, the unit pointer expects.
            pointer(kind, e.tfinger.x * ww, e.tfinger.y * wh);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The name comes from the key symbol, not the scancode, so it follows the player's
            // keyboard layout.
            std::string name = SDL_GetKeyName(e.key.keysym.sym);
            if (name == "F11") {
                // Repeats are ignored, or holding F11 would flip the mode again and again. Both
                // its press and its release stop here and do not reach the input.
                if (e.type == SDL_KEYDOWN && !e.key.repeat)
                    SDL_SetWindowFullscreen(window,
                                            (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP)
                                                ? 0
                                                : SDL_WINDOW_FULLSCREEN_DESKTOP);
                break;
            }
            if (name.empty() || !input) break;
            // The key table acts on them in the input step (app/Controls.h).
            if (e.type == SDL_KEYDOWN)
                input->keyDown(name, e.key.repeat != 0);
            else
                input->keyUp(name);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // In this event `which` is a device index, as SDL_GameControllerOpen wants; in the
            // removal event below it is an instance id, hence the different lookup there.
            if (SDL_GameController* p = SDL_GameControllerOpen(e.cdevice.which)) pads.push_back(p);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = pads.begin(); it != pads.end(); ++it)
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    // Erasing invalidates the iterator, so the loop must be left right after it.
                    pads.erase(it);
                    break;
                }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // Null for a button SDL has no name for; the key is then empty and the event is
            // dropped.
            const char* n =
                SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
            // A controller button stands for a key of the key table.
            std::string key =
                n ? lp::app::keyForButtonEvent(n, e.type == SDL_CONTROLLERBUTTONDOWN) : std::string();
            if (key.empty() || !input) break;
            if (e.type == SDL_CONTROLLERBUTTONDOWN)
                input->keyDown(key);
            else
                input->keyUp(key);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const char* n =
                SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis));
            // Raw values run from -32768 to 32767, so the lowest would come out just below -1
            // without the clamp.
            if (n) axis(n, std::clamp(e.caxis.value / 32767.0f, -1.0f, 1.0f));
            break;
        }
        default:
            break;
        }
        return true;
    }

    // Only stores the position. SDL sends axis events on change, so a stick held still sends
    // nothing more, and tick must keep applying the stored value. Values inside the dead zone
    // become 0, while 0.2 and above pass unscaled. Axes not named here are ignored.
    void axis(const std::string& name, float value) {
        float v = std::fabs(value) < 0.2f ? 0.0f : value; // dead zone
        if (name == "lefty")
            stickY = -v; // stick pushed forward is up
        else if (name == "triggerright")
            triggerUp = std::max(0.0f, v);
        else if (name == "triggerleft")
            triggerDown = std::max(0.0f, v);
        else if (name == "rightx")
            lookX = v;
        else if (name == "righty")
            lookY = -v;
    }

    // The right stick held over `dt` real seconds drags the look-around pad, as a finger
    // would, while nothing covers it (full deflection: 600 reference pixels a second).
    void look(float dt) {
        if (!input || (lookX == 0 && lookY == 0)) return;
        Engine* e = Engine::current();
        GameObject* pad = e ? e->find(app::kLookPad) : nullptr;
        auto* rt = pad ? pad->getComponent<RectTransform>() : nullptr;
        if (!rt || input->handlerAt(rt->canvasRect().center()) != pad) return;
        // Half deflection for a sixtieth of a second moves the drag by 0.5 × 600 / 60 = 5
        // reference pixels.
        input->drag(app::kLookPad, lookX * dt * 600, lookY * dt * 600);
    }

    // The stick and triggers held over `dt` real seconds: full deflection sweeps the whole
    // lever in about a second and a half.
    void moveLever(float dt) {
        // The inputs add up without a cap: full stick and full right trigger together give 2,
        // twice the sweep speed, while equal triggers cancel out.
        float push = stickY + triggerUp - triggerDown;
        if (!input || push == 0) {
            // Letting go forgets the unapplied fraction, so it cannot leak into a later push.
            leverCarry = 0;
            return;
        }
        game::View v = game::readView();
        const game::LeverView& l = v.drive.lever;
        if (!l.present || !l.interactable) {
            leverCarry = 0;
            return;
        }
        // For a whole-number lever from 0 to 6, a full push adds 6 / 1.5 / 60, about 0.067, per
        // frame at 60 frames a second, so it moves one notch about every 15 frames.
        leverCarry += push * dt * (l.max - l.min) / 1.5f;
        // Truncation treats both directions alike; rounding down would turn the slightest downward
        // push into a whole notch.
        float step = l.wholeNumbers ? std::trunc(leverCarry) : leverCarry;
        if (step == 0) return;
        // Only the applied part is taken off. Whole-number levers keep the fraction for the next
        // frame, and others go back to zero.
        leverCarry -= step;
        input->slider(l.object, std::clamp(l.value + step, l.min, l.max));
    }

    // Focus lost: a drive that runs (not paused, not ended) is paused by its pause button.
    bool pauseOnFocusLoss() {
        // The view is read afresh, so losing the focus again while already paused does nothing,
        // where a second click on the button might undo the pause.
        game::View v = game::readView();
        if (!input || !v.drive.present || v.drive.paused || v.drive.ended) return false;
        return input->click(game::kPauseButton);
    }
};

GameWindow::GameWindow() : impl_(std::make_unique<Impl>()) {}
GameWindow::~GameWindow() = default;

// Tells only that a GL context exists. The functions, shaders and font are loaded after it, so the
// result of open is what tells whether all of that succeeded.
bool GameWindow::isOpen() const {
    return impl_->context != nullptr;
}

// Each step needs the ones before it: video system, window, context, GL functions, then the
// renderers. On failure, whatever was made stays in Impl for the destructor to free.
bool GameWindow::open(const WindowConfig& c, std::string& error) {
    Impl& m = *impl_;
    // When video already runs, nothing is started here, the controller system included.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("cannot start the video system: ") + SDL_GetError();
            return false;
        }
        m.ownsVideo = true;
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER); // no controllers is fine
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    m.offscreen = driver && std::strcmp(driver, "offscreen") == 0;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (c.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (c.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // OpenGL 3.3 core first, OpenGL ES 3.0 second (the shaders suit both).
    struct Try {
        int profile, major, minor;
        bool es;
    };
    const Try tries[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}};
    std::string why;
    // SDL reads these attributes when it creates the window and the context, so they are set first
    // and each try makes a new window.
    for (const Try& t : tries) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, t.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, t.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, t.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        m.window = SDL_CreateWindow(c.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, c.width,
                                    c.height, flags);
        // Without any window the second profile is not tried, and this error is the one reported.
        if (!m.window) {
            why = SDL_GetError();
            break;
        }
        m.context = SDL_GL_CreateContext(m.window);
        if (m.context) {
            // Must be known before the renderers start, because the version line of shaders built
            // by buildProgram depends on it.
            gl::setEsContext(t.es);
            break;
        }
        // Read before the window is destroyed, since a later SDL call may replace the message.
        why = SDL_GetError();
        SDL_DestroyWindow(m.window);
        // Cleared so that neither the check after the loop nor the destructor uses the destroyed
        // window.
        m.window = nullptr;
    }
    if (!m.window || !m.context) {
        error = "cannot open the game window: " + why;
        return false;
    }
    SDL_GL_MakeCurrent(m.window, m.context);
    // Vsync where the driver offers it (adaptive first).
    if (c.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    // The gl functions are null pointers until this fills them, so it comes before the first GL
    // call.
    if (!gl::load(&SDL_GL_GetProcAddress, error)) return false;
    const gl::GLubyte* v = gl::GetString(gl::VERSION);
    m.glVersion = v ? reinterpret_cast<const char*>(v) : "";
    if (!m.scene->init(error)) return false;
    // A font asked for is used or refused, never swapped for another.
    const std::string font = c.fontFile.empty() ? findFontFile("") : c.fontFile;
    if (!m.ui->init(font, error)) return false;
    if (c.audio) {
        std::string why2;
        // Missing sound is logged and does not make open fail.
        if (!m.mixer.open(why2)) log::info("WINDOW: " + why2 + "; playing silent");
    }
    return true;
}

// Keeps only the addresses. It may be called before open, and again later to switch to another
// engine.
void GameWindow::attach(lp::Engine& engine, lp::Input* input) {
    impl_->engine = &engine;
    impl_->input = input;
}

bool GameWindow::pollEvents() {
    SDL_Event e;
    bool open = true;
    // The queue is emptied even after a close, so events behind it are still handled.
    while (SDL_PollEvent(&e))
        if (!impl_->handle(e)) open = false;
    return open;
}

// Runs the held stick and triggers over `realDt` seconds; call it once a frame, or the movement
// speeds up. The mixer is updated in render, not here.
void GameWindow::tick(float realDt) {
    impl_->moveLever(realDt);
    impl_->look(realDt);
}

void GameWindow::prepare(double realTime) {
    Impl& m = *impl_;
    if (!m.context || !m.engine) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m.window, &w, &h);
    // Kept for the next render, so that it draws from the same view the scene was prepared with.
    m.preparedView = game::readView(game::ViewParts::DriveAndScenery);
    m.scene->prepare(*m.engine, *m.preparedView, w, h, realTime);
    // The interface's shapes too (about a millisecond of this thread's time a frame).
    m.ui->prepareWidgets(*m.engine, Letterbox::fit(w, h), m.preparedView->drive.pausePanel, m.help);
}

void GameWindow::render(double realTime) {
    Impl& m = *impl_;
    if (!m.context) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m.window, &w, &h);
    gl::Viewport(0, 0, w, h);
    // Counting starts anew here, so uiDrawCalls speaks of the latest frame only.
    m.ui->resetStats();
    if (m.engine) {
        if (!m.preparedView) m.preparedView = game::readView(game::ViewParts::DriveAndScenery);
        const game::View view = std::move(*m.preparedView);
        // A moved-from optional still holds a value, so it is reset; otherwise the next render
        // without a prepare would draw from an emptied view.
        m.preparedView.reset();
        if (m.passHook) m.passHook("view");
        m.scene->render(*m.engine, view, w, h, realTime);
        // Texts placed in the world need the camera's matrix, so they are left out when the scene
        // has no camera.
        if (m.scene->stats().hasCamera) {
            m.ui->drawWorldTexts(m.scene->viewProjection(), m.scene->worldTexts());
            if (m.passHook) m.passHook("world texts");
        }
        // Asked with the present size, because the window may have been resized since prepare; if
        // the prepared shapes do not fit, they are built now.
        if (m.ui->prepared(Letterbox::fit(w, h)))
            m.ui->drawPrepared();
        else
            m.ui->drawWidgets(*m.engine, Letterbox::fit(w, h), view.drive.pausePanel, m.help);
        if (m.passHook) m.passHook("interface");
        // Said on screen for as long as the player's progress is not on disk.
        if (PlayerPrefs::store().saveFailed()) m.ui->drawNotice(Letterbox::fit(w, h), kUnsavedNotice);
    } else {
        // With no engine attached the frame is plain black.
        gl::ClearColor(0, 0, 0, 1);
        gl::Clear(gl::COLOR_BUFFER_BIT | gl::DEPTH_BUFFER_BIT);
        m.scene->forgetDepth();
    }
    gl::Viewport(0, 0, w, h);
    gl::Flush(); // the last of it is handed over too (see present)
    m.mixer.update();
    m.rendered = true;
}

void GameWindow::present() {
    if (!impl_->window) return;
    SDL_GL_SwapWindow(impl_->window);
    // Off screen, a swap neither shows nor paces anything, and the driver would queue frame
    // after frame (and their memory) without end: each frame is finished before the next.
    if (impl_->offscreen) gl::Finish();
}

void GameWindow::finish() {
    if (impl_->context) gl::Finish();
}

// Reads the buffer just drawn into, so call it after render and before present: OpenGL leaves the
// back buffer's content undefined after a swap.
bool GameWindow::readPixels(std::vector<uint8_t>& rgb, int& width, int& height) const {
    if (!impl_->context || !impl_->rendered) return false;
    SDL_GL_GetDrawableSize(impl_->window, &width, &height);
    // Four channels are read because RGBA bytes are the format OpenGL ES guarantees for this;
    // alpha is dropped below.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    gl::PixelStorei(gl::PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, gl::RGBA, gl::UNSIGNED_BYTE, rgba.data());
    rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // OpenGL gives the bottom row first, so rows are turned over: at height 720, output
            // row 0 comes from row 719.
            const uint8_t* s = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
            uint8_t* d = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
        }
    return true;
}

bool GameWindow::saveScreenshot(const std::string& file, std::string& error) const {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (!readPixels(rgb, w, h)) {
        error = "nothing has been drawn yet";
        return false;
    }
    // Rows are packed without padding, hence a stride of w * 3. STBIW_WINDOWS_UTF8, defined above,
    // makes the file name UTF-8 on Windows too.
    if (!stbi_write_png(file.c_str(), w, h, 3, rgb.data(), w * 3)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

Vec2 GameWindow::toReference(float wx, float wy) const {
    return impl_->windowToReference(wx, wy);
}

// Undoes windowToReference, and like it needs an open window. With offsets 0, scale 2 and a
// 2560×1440 drawable in a 1280×720 window, (100, 700) gives px = 200 and py = 1440 - 1400 = 40,
// which is (100, 20) in the window.
Vec2 GameWindow::toWindow(Vec2 ref) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    SDL_GL_GetDrawableSize(impl_->window, &dw, &dh);
    Letterbox b = Letterbox::fit(dw, dh);
    float px = b.x + ref.x * b.scale, py = dh - (b.y + ref.y * b.scale);
    return {px * ww / std::max(1, dw), py * wh / std::max(1, dh)};
}

// Zero while there is no window.
int GameWindow::drawableWidth() const {
    int w = 0, h = 0;
    if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int GameWindow::drawableHeight() const {
    int w = 0, h = 0;
    if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

// Positions are cut to whole numbers, as SDL's mouse events carry integers. A move has an effect
// only if a press was handled before it, as with a real mouse.
void GameWindow::injectMouse(Mouse kind, float wx, float wy) {
    SDL_Event e{};
    Uint32 id = impl_->window ? SDL_GetWindowID(impl_->window) : 0;
    if (kind == Mouse::Move) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.which = 0;
        e.motion.state = impl_->mouseHeld ? SDL_BUTTON_LMASK : 0;
        e.motion.x = static_cast<Sint32>(wx);
        e.motion.y = static_cast<Sint32>(wy);
    } else {
        e.type = kind == Mouse::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id;
        // Any id but SDL_TOUCH_MOUSEID will do; with that one, handle would skip the event.
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = kind == Mouse::Down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(wx);
        e.button.y = static_cast<Sint32>(wy);
    }
    SDL_PushEvent(&e);
}

// The name must be one SDL knows, because handle turns the symbol back into a name. An unknown
// name gives a symbol without one, and handle drops it.
void GameWindow::injectKey(const std::string& keyName, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = impl_->window ? SDL_GetWindowID(impl_->window) : 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDL_GetKeyFromName(keyName.c_str());
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    SDL_PushEvent(&e);
}

void GameWindow::injectButton(const std::string& button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    // An unknown name gives -1, which becomes 255 here; SDL has no name for that button, so handle
    // ignores it. No controller has to be connected.
    e.cbutton.button = static_cast<Uint8>(SDL_GameControllerGetButtonFromString(button.c_str()));
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

void GameWindow::injectFocusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = impl_->window ? SDL_GetWindowID(impl_->window) : 0;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

// Makes the next pollEvents return false.
void GameWindow::injectClose() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void GameWindow::setFullscreen(bool on) {
    if (impl_->window) SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// Read from the window's flags and not from a stored value, because F11 changes the mode too.
bool GameWindow::fullscreen() const {
    return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool GameWindow::pauseDrive() {
    return impl_->pauseOnFocusLoss();
}

// The hook is copied first and moved second, so this class and the scene renderer both hold it and
// one frame's names arrive in drawing order.
void GameWindow::setPassHook(std::function<void(const char*)> hook) {
    impl_->passHook = hook;
    impl_->scene->onPass = std::move(hook);
}

const SceneStats& GameWindow::sceneStats() const {
    return impl_->scene->stats();
}

SceneRenderer& GameWindow::scene() {
    return *impl_->scene;
}

int GameWindow::uiDrawCalls() const {
    return impl_->ui->drawCalls();
}

bool GameWindow::audioOpen() const {
    return impl_->mixer.isOpen();
}

// Empty until open has loaded the GL functions.
const std::string& GameWindow::glVersion() const {
    return impl_->glVersion;
}

} // namespace lp::window
