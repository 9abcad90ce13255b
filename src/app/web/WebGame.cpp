/*
 * Runs the game inside a web page: startGame builds the session, the WebGL 2 context, the
 * renderers and the first scene, then hooks up the browser's events and the main loop. Event
 * handlers turn keys, touches and the mouse into calls on the session's input, and each frame
 * reads the controllers, steps the engine and draws the result. It all meets in one Game object,
 * published only when the start has succeeded; the input handlers do nothing while it is null. The
 * exported C functions at the end answer the page with JSON or pause the drive.
 */
#include "app/web/WebGame.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Controls.h"
#include "app/DriveCommand.h"
#include "app/GameSetup.h"
#include "app/LevelStart.h"
#include "app/web/WebAudio.h"
#include "app/web/WebGl.h"
#include "app/web/WebSave.h"
#include "app/window/AudioMixer.h"
#include "app/window/GameWindow.h"
#include "app/window/Gl.h"
#include "app/window/SceneRenderer.h"
#include "app/window/UiRenderer.h"
#include "game/Autopilot.h"
#include "game/GameView.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/PrefStore.h"
#include "platform/Widgets.h"

namespace lp::web {

namespace {

using lp::window::Letterbox;

constexpr float kFixedStep = 1.0f / 60.0f;
constexpr float kMaxStep = 1.0f / 15.0f;  // a stall never moves the game on by more than this
constexpr double kFastBudgetMs = 30.0;    // fixed steps per drawn frame in the fast mode
constexpr double kMaxPixelRatio = 3.0;    // sharper than this costs a phone more than it shows
constexpr const char* kCanvas = "#canvas";

// A finger on the screen. The speed lever is moved by its own fingers (as lp::Input::slider
// moves it), so that it can be held while another finger presses a button; the one pointer of
// the input path serves every other widget.
struct Finger {
    // A finger keeps the role it got when it went down. Ignored is a finger off the lever that
    // came while the pointer was already taken.
    enum class Role { Pointer, Lever, Ignored } role = Role::Ignored;
    std::string lever; // the slider's object
};

struct Game {
    PageOptions options;
    std::unique_ptr<lp::app::GameSession> session;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    std::unique_ptr<lp::window::SceneRenderer> scene;
    std::unique_ptr<lp::window::UiRenderer> ui;
    lp::window::AudioMixer mixer;
    std::optional<lp::game::Autopilot> pilot;
    std::vector<std::string> help = lp::app::keyHelp();
    lp::app::DrivePrep prep;
    std::string sceneName;

    int width = 0, height = 0; // drawing buffer, device pixels
    double cssW = 1, cssH = 1;
    // last is a clock reading in milliseconds; realTime is the sum of the clamped frame times in
    // seconds, so it stands still while the page is hidden.
    double last = 0, realTime = 0;
    bool hidden = false;
    int64_t framesDrawn = 0;
    // Negative until the first picture has been drawn.
    double firstFrameMs = -1;
    int stops = 0;
    bool wasStopped = false;

    std::map<long, Finger> fingers;
    // The finger that drives the one pointer, or -1. It and mouseHeld exclude each other:
    // touchStart looks at mouseHeld and onMouse looks at this, so the pointer never gets two
    // presses at once.
    long pointerFinger = -1;
    bool mouseHeld = false;

    // The controller: buttons held last frame, and the stick and triggers as the desktop reads them.
    std::map<int, std::vector<bool>> padButtons;
    // The part of a lever movement too small to apply yet, kept from frame to frame for levers
    // that move in whole numbers.
    float leverCarry = 0;

    lp::Engine& engine() { return session->engine; }
    lp::Input& input() { return *session->input; }

    // Page position (CSS pixels from the canvas's top left) to reference pixels.
    Vec2 toReference(double x, double y) const {
        // Events come in CSS pixels but the letterbox is fitted to the drawing buffer. With a
        // canvas 400 CSS pixels wide and a buffer of 1200, sx is 3 and x = 100 becomes 300.
        const float sx = static_cast<float>(width / cssW), sy = static_cast<float>(height / cssH);
        return Letterbox::fit(width, height).toReference(static_cast<float>(x) * sx, static_cast<float>(y) * sy,
                                                         height);
    }
    // Reference pixels to CSS pixels from the canvas's top left.
    Vec2 toPage(Vec2 ref) const {
        Letterbox b = Letterbox::fit(width, height);
        // Reference y runs up from the bottom and page y runs down from the top, so y is turned
        // over. In a buffer 600 high with scale 1 and no bars, ref.y = 100 lands at 500.
        float px = b.x + ref.x * b.scale, py = height - (b.y + ref.y * b.scale);
        return {static_cast<float>(px * cssW / std::max(1, width)), static_cast<float>(py * cssH / std::max(1, height))};
    }

    // The canvas follows the page: its CSS size times the device's pixel ratio.
    void fitCanvas() {
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        cssW = std::max(1.0, cssW);
        cssH = std::max(1.0, cssH);
        // A canvas 390 CSS pixels wide on a screen of ratio 3.5 is held to ratio 3, so its buffer
        // is 1170 wide.
        const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
        const int w = static_cast<int>(std::lround(cssW * ratio)), h = static_cast<int>(std::lround(cssH * ratio));
        // Setting a canvas's size clears it and makes its buffer anew, so it is done only when the
        // size has really changed.
        if (w != width || h != height) {
            emscripten_set_canvas_element_size(kCanvas, w, h);
            width = w;
            height = h;
        }
    }

    // ---- fingers ----

    lp::Slider* leverAt(Vec2 p) {
        lp::GameObject* h = input().handlerAt(p);
        if (!h) return nullptr;
        lp::Slider* s = h->getComponent<lp::Slider>();
        // A lever that is switched off or not interactable gives null, and the finger is then
        // treated like one on any other widget.
        return s && s->enabled() && s->interactable ? s : nullptr;
    }

    // The value a finger at `p` gives the lever, as a touch on it gives (bottom to top when it
    // stands upright, else left to right).
    void moveLever(const std::string& object, Vec2 p) {
        lp::GameObject* o = engine().find(object);
        if (!o) return;
        lp::Slider* s = o->getComponent<lp::Slider>();
        auto* rt = o->getComponent<lp::RectTransform>();
        if (!s || !rt) return;
        const lp::Rect r = rt->canvasRect();
        // The longer side decides the direction, and a rectangle with no size gives 0. For an
        // upright lever with r.y = 100 and r.h = 400, a finger at y = 300 gives t = 0.5; with
        // values from 0 to 8 that sets 4. A finger that slides past either end is clamped to that
        // end.
        float t = r.h > r.w ? (r.h > 0 ? (p.y - r.y) / r.h : 0) : (r.w > 0 ? (p.x - r.x) / r.w : 0);
        t = std::clamp(t, 0.0f, 1.0f);
        input().slider(object, s->minValue + t * (s->maxValue - s->minValue));
    }

    void touchStart(long id, Vec2 p) {
        Finger f;
        // The lever is looked for first, so a finger on it never takes the pointer, even when the
        // pointer is free. It is set to the touched spot at once, without waiting for a move.
        if (lp::Slider* s = leverAt(p)) {
            f.role = Finger::Role::Lever;
            f.lever = s->gameObject().name();
            moveLever(f.lever, p);
        } else if (pointerFinger < 0 && !mouseHeld) {
            f.role = Finger::Role::Pointer;
            pointerFinger = id;
            input().pointerDown(p);
        }
        // Ignored fingers are recorded too, so that their later events find an entry and the count
        // in state() covers each finger that is down.
        fingers[id] = f;
    }

    void touchMove(long id, Vec2 p) {
        auto it = fingers.find(id);
        // A finger whose start was not recorded here has no role, so its moves are dropped.
        if (it == fingers.end()) return;
        if (it->second.role == Finger::Role::Lever)
            moveLever(it->second.lever, p);
        else if (it->second.role == Finger::Role::Pointer)
            input().pointerMove(p);
    }

    void touchEnd(long id, Vec2 p, bool cancelled) {
        auto it = fingers.find(id);
        if (it == fingers.end()) return;
        if (it->second.role == Finger::Role::Pointer) {
            // A touch the browser took away clicks nothing: it is let go off the canvas.
            input().pointerUp(cancelled ? Vec2{-10000, -10000} : p);
            // The pointer is now free for the next finger that goes down. An ignored finger still
            // on the screen is not promoted to it.
            pointerFinger = -1;
        }
        // A lever finger needs nothing more: the lever stays at the value last set.
        fingers.erase(it);
    }

    // ---- the controller ----

    void pollPads(float dt) {
        // The browser's pad data is a snapshot, so it must be sampled afresh before the states
        // below are read.
        if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
        static const char* names[] = {"a",    "b",     "x",         "y",          "leftshoulder", "rightshoulder",
                                      "",     "",      "back",      "start",      "leftstick",    "rightstick",
                                      "dpup", "dpdown", "dpleft",   "dpright",    "guide"};
        float stick = 0, up = 0, down = 0;
        const int count = emscripten_get_num_gamepads();
        for (int i = 0; i < count; ++i) {
            EmscriptenGamepadEvent g{};
            if (emscripten_get_gamepad_status(i, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected) continue;
            // Each pad has its own memory of held buttons, by index. Buttons not seen before start
            // as released, so one already held sends its key press on the first look.
            std::vector<bool>& was = padButtons[i];
            was.resize(static_cast<size_t>(std::max(0, g.numButtons)), false);
            // The limit of 17 matches the names table. Entries 6 and 7 are blank there because
            // those two are read below as analog values that move the lever.
            for (int b = 0; b < g.numButtons && b < 17; ++b) {
                const bool on = g.digitalButton[b] != 0;
                // Only a change sends a key event; a button held over many frames gives one
                // keyDown, then one keyUp.
                if (on == was[static_cast<size_t>(b)]) continue;
                was[static_cast<size_t>(b)] = on;
                const std::string key = lp::app::keyForButton(names[b]);
                if (key.empty()) continue;
                if (on)
                    input().keyDown(key);
                else
                    input().keyUp(key);
            }
            // Small readings count as zero, so that a stick not quite centred does not creep the
            // lever: 0.15 gives 0, while 0.25 passes unchanged.
            auto dead = [](double v) { return std::fabs(v) < 0.2 ? 0.0f : static_cast<float>(v); };
            if (g.numAxes > 1) stick += -dead(g.axis[1]); // the stick pushed forward is up
            if (g.numButtons > 7) {
                down += dead(g.analogButton[6]);
                up += dead(g.analogButton[7]);
            }
        }
        // The stick and triggers held sweep the whole lever in about a second and a half.
        const float push = stick + up - down;
        const lp::game::View v = lp::game::readView();
        const lp::game::LeverView& l = v.drive.lever;
        // The carry is dropped when nothing is pushed or the lever cannot move, so that an old
        // fraction does not add to the next push.
        if (push == 0 || !l.present || !l.interactable) {
            leverCarry = 0;
            return;
        }
        // With a lever from 0 to 8, a full push and frames of 1/60 s, each frame adds about 0.089.
        // In whole numbers nothing happens for 11 frames; the 12th reaches about 1.067, moves the
        // lever by 1 and leaves 0.067 to carry on. Without the carry such a lever would never
        // move.
        leverCarry += push * dt * (l.max - l.min) / 1.5f;
        const float step = l.wholeNumbers ? std::trunc(leverCarry) : leverCarry;
        if (step == 0) return;
        leverCarry -= step;
        input().slider(l.object, std::clamp(l.value + step, l.min, l.max));
    }

    // A drive that runs (not paused, not ended) is paused by its pause button when the page is
    // hidden or loses the focus.
    void pauseDrive() {
        const lp::game::View v = lp::game::readView();
        if (!v.drive.present || v.drive.paused || v.drive.ended) return;
        input().click(lp::game::kPauseButton);
    }

    // ---- frames ----

    void step(float dt) {
        // The autopilot acts before the engine steps, so that what it does can count in this same
        // step.
        if (pilot) pilot->beforeFrame();
        engine().step(dt);
        const lp::game::DriveView d = lp::game::readView().drive;
        // Counts arrivals, not frames: a stand of 300 steps adds one stop, at its first step, and
        // the next can count only after the train has left the standing state.
        if (d.standingAtStation && !wasStopped) ++stops;
        wasStopped = d.standingAtStation;
        // Called after every step, so that what the step saved is passed on soon, without the
        // second argument that onVisibility sets when the page is being hidden.
        keepProgress(PlayerPrefs::store());
    }

    void render() {
        // Must come first: the viewport, the scene and the letterbox below all use the width and
        // height it sets.
        fitCanvas();
        emscripten_webgl_make_context_current(context);
        using namespace lp::gl;
        Viewport(0, 0, width, height);
        ui->resetStats();
        const lp::game::View view = lp::game::readView(lp::game::ViewParts::DriveAndScenery);
        scene->render(engine(), view, width, height, realTime);
        // Needs the matrix and the texts of the scene just rendered, so it must follow
        // scene->render. The widgets are drawn later and lie over these texts.
        if (scene->stats().hasCamera) ui->drawWorldTexts(scene->viewProjection(), scene->worldTexts());
        const Letterbox box = Letterbox::fit(width, height);
        ui->drawWidgets(engine(), box, view.drive.pausePanel, help);
        // Said on screen for as long as the player's progress is not kept.
        if (PlayerPrefs::store().saveFailed() || keepFailed()) ui->drawNotice(box, lp::window::kUnsavedNotice);
        mixer.update();
        ++framesDrawn;
        if (firstFrameMs < 0) {
            // Milliseconds on the page's own performance clock, told to the page once, after the
            // first picture.
            firstFrameMs = emscripten_performance_now();
            EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame($0); }, firstFrameMs);
        }
    }

    void frame() {
        const double now = emscripten_get_now();
        // After a stall of half a second the game moves on by 1/15 s, not 0.5 s. A clock that
        // steps back gives 0.
        const float real = std::clamp(static_cast<float>((now - last) / 1000.0), 0.0f, kMaxStep);
        // Moved on before the return below, so the time spent hidden does not pile up into the
        // next step.
        last = now;
        if (hidden || engine().quitRequested()) return;
        realTime += real;
        pollPads(real);
        if (options.fast) {
            // Fixed steps until the frame's time is spent, then one picture.
            int n = 0;
            do {
                step(kFixedStep);
                ++n;
            } while (emscripten_get_now() - now < kFastBudgetMs && !settledDrive() && n < 600);
        } else {
            // With fixedStep each drawn frame moves the game by 1/60 s whatever the clock says, so
            // its pace follows the display's frame rate.
            step(options.fixedStep ? kFixedStep : real);
        }
        render();
    }

    bool settledDrive() { return lp::game::readView().drive.settled; }

    // A picture of the moment, built anew on each call. The drive's present figures come from the
    // view, while level, route, fuel and coinsBefore were fixed when the drive was prepared.
    nlohmann::json state() {
        const lp::game::View v = lp::game::readView();
        const lp::game::DriveView& d = v.drive;
        const lp::PrefStore& store = PlayerPrefs::store();
        nlohmann::ordered_json j;
        j["scene"] = v.scene;
        j["frame"] = v.frame;
        j["framesDrawn"] = framesDrawn;
        j["firstFrameMs"] = firstFrameMs;
        j["coins"] = v.coins;
        j["width"] = width;
        j["height"] = height;
        nlohmann::ordered_json drive;
        drive["present"] = d.present;
        drive["level"] = prep.level;
        drive["from"] = prep.from;
        drive["to"] = prep.to;
        drive["routeKm"] = prep.routeKm;
        // Accuracy and the other figures are given at any time, but the result stays "unfinished"
        // until the drive is settled.
        drive["result"] = d.settled ? (d.completed ? "completed" : "failed") : "unfinished";
        // No reason is written as null, so a reader need not test for an empty text.
        drive["failReason"] = d.failReason.empty() ? nlohmann::json() : nlohmann::json(d.failReason);
        drive["accuracy"] = d.accuracy;
        drive["driveSeconds"] = d.driveSeconds;
        drive["stops"] = stops;
        drive["fuel"] = prep.fuel;
        drive["coinsBefore"] = prep.coinsBefore;
        // The coins at the time of asking, the same figure as "coins" above.
        drive["coinsAfter"] = v.coins;
        drive["accEarn"] = d.accuracyEarn;
        drive["hornEarn"] = d.hornEarn;
        drive["wiperEarn"] = d.wiperEarn;
        drive["speed"] = d.speed;
        drive["lever"] = d.lever.value;
        drive["leverObject"] = d.lever.object;
        drive["leverUp"] = d.lever.present && d.lever.interactable;
        drive["paused"] = d.paused;
        drive["waiting"] = d.waitingToStart;
        drive["standing"] = d.standingAtStation;
        drive["settled"] = d.settled;
        j["drive"] = drive;
        nlohmann::ordered_json saves;
        saves["written"] = store.durableGeneration();
        saves["kept"] = keptGeneration();
        saves["failed"] = store.saveFailed() || keepFailed();
        saves["error"] = keepError();
        j["saves"] = saves;
        j["audio"] = audioRunning();
        int onLever = 0;
        for (const auto& [id, f] : fingers)
            onLever += f.role == Finger::Role::Lever;
        // "down" counts fingers of every role, so it can be greater than the lever and pointer
        // fingers together.
        j["fingers"] = {{"down", fingers.size()}, {"onLever", onLever}, {"pointer", pointerFinger >= 0}};
        return j;
    }
};

std::unique_ptr<Game> game;

// Goes by the key's place on the keyboard, not the letter it types: "KeyW" gives "W" and "Digit5"
// gives "5" in any layout. Other keys give null. The result points into a static string and holds
// only until the next call, so it must be used at once.
const char* keyName(const EmscriptenKeyboardEvent& e) {
    static std::string name;
    const std::string code = e.code;
    static const std::map<std::string, std::string> named = {
        {"ArrowUp", "Up"},       {"ArrowDown", "Down"},    {"ArrowLeft", "Left"}, {"ArrowRight", "Right"},
        {"Space", "Space"},      {"Enter", "Return"},      {"NumpadEnter", "Keypad Enter"},
        {"Escape", "Escape"},    {"Backspace", "Backspace"}, {"Tab", "Tab"}};
    if (auto it = named.find(code); it != named.end()) return (name = it->second).c_str();
    if (code.size() == 4 && code.rfind("Key", 0) == 0) return (name = code.substr(3)).c_str();
    if (code.size() == 6 && code.rfind("Digit", 0) == 0) return (name = code.substr(5)).c_str();
    return nullptr;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (!game || e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE; // the browser's own shortcuts
    const char* name = keyName(*e);
    if (!name) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN)
        game->input().keyDown(name, e->repeat != 0);
    else
        game->input().keyUp(name);
    // Tells the browser that the key is used, so that Space and the arrows do not scroll the page.
    // Keys without a name are left to the browser.
    return EM_TRUE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    if (!game) return EM_FALSE;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The event lists the other fingers on the screen as well; only those that changed belong
        // to this event. Without this test, lifting one finger would end all of them.
        if (!t.isChanged) continue;
        const Vec2 p = game->toReference(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
        switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
            game->touchStart(t.identifier, p);
            break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE:
            game->touchMove(t.identifier, p);
            break;
        case EMSCRIPTEN_EVENT_TOUCHEND:
            game->touchEnd(t.identifier, p, false);
            break;
        // What is left is touchcancel, when the browser takes the touch away.
        default:
            game->touchEnd(t.identifier, p, true);
            break;
        }
    }
    return EM_TRUE; // no scrolling, zooming or mouse events made from the touch
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    // While a finger holds the pointer the mouse is left out, or its release would end the
    // finger's press.
    if (!game || game->pointerFinger >= 0) return EM_FALSE;
    const Vec2 p = game->toReference(static_cast<double>(e->targetX), static_cast<double>(e->targetY));
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (e->button != 0) return EM_FALSE;
        game->mouseHeld = true;
        game->input().pointerDown(p);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        // Moves with no button held are not passed on, so the game sees drags but no hovering.
        if (!game->mouseHeld) return EM_FALSE;
        game->input().pointerMove(p);
    } else {
        // A release is taken only if its press began on the canvas; others are left to the page.
        if (e->button != 0 || !game->mouseHeld) return EM_FALSE;
        game->mouseHeld = false;
        game->input().pointerUp(p);
    }
    return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (!game) return EM_FALSE;
    const bool hidden = e->hidden != 0;
    // Only the change to hidden pauses and saves, so a repeated event does not press the pause
    // button again.
    if (hidden && !game->hidden) {
        // The pause button is pressed in the next step, when the page shows again; what the
        // store has written goes to storage now.
        game->pauseDrive();
        keepProgress(PlayerPrefs::store(), true);
    }
    game->hidden = hidden;
    suspendAudio(hidden);
    // The clock starts afresh here, so that the first frame after the page returns does not count
    // the time away.
    game->last = emscripten_get_now();
    return EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    // A drive under the autopilot goes on when another window has the focus. Hiding the page still
    // pauses it, as onVisibility makes no such exception.
    if (game && !game->options.autopilot) game->pauseDrive();
    return EM_FALSE;
}

EM_BOOL onLostContext(int, const void*, void*) {
    EM_ASM({ if (Module.showProblem) Module.showProblem('The graphics were lost. Reload the page to go on.'); });
    return EM_TRUE;
}

// The main loop takes a plain function without arguments, so this one passes the call to the game.
void frame() {
    if (game) game->frame();
}

} // namespace

// On failure returns false with the reason in error; the half-built game is released and no event
// handler has been set. A browser without lasting storage is no failure: it is only logged and the
// game goes on.
bool startGame(const PageOptions& o, bool persistent, std::string& error) {
    auto g = std::make_unique<Game>();
    g->options = o;
    // Both modes need even steps, so they turn fixedStep on even when the page did not ask for it.
    if (o.autopilot || o.fast) g->options.fixedStep = true;
    // A negative level stands for none chosen and becomes 0.
    const int level = o.level >= 0 ? o.level : 0;
    lp::app::presetLevel(level);
    lp::app::SessionOptions so;
    so.contentRoot = "/content";
    so.profileDir = std::string(kProfileDir);
    if (!persistent) lp::log::warn("WEB: the browser keeps no storage for this page; progress lasts this visit only");
    g->session = lp::app::makeSession(so, &error);
    if (!g->session) return false;

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    // An opaque canvas: the page behind it cannot show through where the game writes an alpha
    // below 1.
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_TRUE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    g->context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (g->context <= 0) {
        error = "this browser cannot show WebGL 2";
        g->session->engine.quit();
        return false;
    }
    // The context must be current before the GL functions are loaded and the renderers make their
    // resources, since GL calls go to the current one.
    emscripten_webgl_make_context_current(g->context);
    lp::gl::setEsContext(true);
    if (!lp::gl::load(&glProc, error)) return false;
    g->scene = std::make_unique<lp::window::SceneRenderer>();
    g->ui = std::make_unique<lp::window::UiRenderer>();
    if (!g->scene->init(error) || !g->ui->init("the browser's fonts", error)) return false;
    if (o.audio) {
        std::string why;
        // Missing sound does not stop the start: the reason is logged and the game plays silent.
        if (!g->mixer.open(why)) lp::log::info("WEB: " + why + "; playing silent");
    }

    // The drive begins as the pre-drive screen's play button begins it (a drive saved at a
    // station of another level is taken up first).
    lp::app::DrivePrepOptions prepOptions;
    prepOptions.takeUpSavedDrive = true;
    g->prep = lp::app::prepareDrive(g->session->contentRoots.front(), level, prepOptions);
    if (!g->prep.started) lp::log::warn("WEB: the drive starts without paying fuel: " + g->prep.error);
    // Named from prep.level, not from the level asked for, because taking up a saved drive may
    // have changed it.
    g->sceneName = "level" + std::to_string(g->prep.level);
    if (!g->session->engine.loadSceneNow(g->sceneName, &error)) {
        g->session->engine.quit();
        return false;
    }
    if (o.autopilot) g->pilot.emplace(g->session->engine, *g->session->input);

    // Keys are listened for on the window, since a canvas gets no key events unless it has the
    // focus.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, onMouse);
    // The press must begin on the canvas, but moves and the release are heard on the whole window,
    // so that a drag that leaves the canvas still ends and mouseHeld does not stay set.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouse);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onBlur);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE,
                                             reinterpret_cast<em_webgl_context_callback>(onLostContext));

    // Gives the buffer its size before any input can come: with width and height still 0,
    // toReference would have nothing to scale by.
    g->fitCanvas();
    g->last = emscripten_get_now();
    game = std::move(g);
    // A rate of 0 lets the browser's animation frames set the pace. The last argument makes the
    // call return at once, so startGame can go on to report success while the loop runs later.
    emscripten_set_main_loop(frame, 0, EM_FALSE);
    return true;
}

} // namespace lp::web

// ---- what the page and its test read ----

namespace {
// Holds the text behind the pointers returned below. Both functions share it, so the page must
// copy one answer before asking for the next.
std::string answer;
}

// The game as the page shows it: the drive's figures and result, the saves, the first frame.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lp_web_state() {
    answer = lp::web::game ? lp::web::game->state().dump() : std::string("null");
    return answer.c_str();
}

// Where an object's widget is on the page (CSS pixels from the canvas's top left), or null
// when it is not up.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lp_web_widget(const char* name) {
    answer = "null";
    if (!lp::web::game || !name) return answer.c_str();
    lp::GameObject* o = lp::web::game->engine().find(name);
    auto* rt = o ? o->getComponent<lp::RectTransform>() : nullptr;
    if (!rt) return answer.c_str();
    const lp::Rect r = rt->canvasRect();
    // Reference y runs up, so the top left corner is at r.y + r.h: a rectangle with y = 100 and h
    // = 50 has its top at 150. With a the top left and b the bottom right on the page, the width
    // and height below come out positive.
    const lp::Vec2 a = lp::web::game->toPage({r.x, r.y + r.h}), b = lp::web::game->toPage({r.x + r.w, r.y});
    answer = nlohmann::json{{"x", a.x}, {"y", a.y}, {"w", b.x - a.x}, {"h", b.y - a.y}}.dump();
    return answer.c_str();
}

// The page covers the game (the phone held upright): a running drive is paused.
extern "C" EMSCRIPTEN_KEEPALIVE void lp_web_pause() {
    // pauseDrive itself checks that a drive is running, so the page may call this at any time,
    // even twice.
    if (lp::web::game) lp::web::game->pauseDrive();
}
