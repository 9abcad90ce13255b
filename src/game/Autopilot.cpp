#include "game/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include <nlohmann/json.hpp>

#include "game/GameView.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"

namespace lp::game {

namespace {

using nlohmann::json;

// Scene units per speed unit and second (the follower's rate).
constexpr float kUnitsPerSpeed = 0.5f;
// How long a driver looks at a panel before pressing its button (real seconds).
constexpr double kPanelReaction = 0.5;
// A panel that stays up after its button was pressed is pressed again after this long.
constexpr double kPanelRetry = 2.0;
// A turn button is pressed again after this long while the turn has not happened.
constexpr float kTurnRetrySeconds = 0.3f;
// How far before a junction window the driver sets the turn lever.
constexpr float kLeverLead = 400.0f;
// Track distance kept clear of a zone edge when pressing a button inside a window.
constexpr float kWindowMargin = 2.0f;
// The wiper goes on this far ahead of a wiper window that has no rain around it.
constexpr float kWiperLead = 10.0f;
// Goals above this are signals.
constexpr int kSignalGoal = 1000000;
// Seconds after the continue button the driver sets off even if no "drive now" was shown.
constexpr double kDepartFallback = 4.0;
// The banner after a station stop that lets the train go.
constexpr const char* kDriveNowBanner = "You can drive now";
// The continue panel of a station stop, by its name in the HUD.
constexpr const char* kContinuePanel = "ContinuePanel";

// A button (or touch pad) of the scene by the command its binding sends, else by object name.
template <class W, class Pred>
GameObject* findControl(Engine& e, Pred pred, const std::string& fallbackName) {
    GameObject* found = nullptr;
    e.forEachObject([&](GameObject& o) {
        if (found) return;
        for (W* w : o.getComponents<W>())
            if (pred(*w)) {
                found = &o;
                return;
            }
    });
    if (!found) found = e.findIncludingInactive(fallbackName);
    return found;
}

bool bindsCommand(const std::vector<Binding>& bindings, const char* method, const char* arg) {
    for (const Binding& b : bindings) {
        if (b.method != method) continue;
        if (!arg) return true;
        if (auto* s = std::get_if<std::string>(&b.arg); s && *s == arg) return true;
    }
    return false;
}

bool hasComponent(const Engine& e, const char* type) {
    bool found = false;
    e.forEachObject([&](GameObject& o) { found = found || o.getComponentByType(type) != nullptr; });
    return found;
}

} // namespace

// ---------------------------------------------------------------------------------- helpers

float Autopilot::rampDistance(int from, int to, int framesToFirst, int framesPerStep, float dt) {
    if (from == to) return 0;
    const double f1 = std::max(1, framesToFirst), fs = std::max(1, framesPerStep);
    // The present speed for the first frames, then every speed strictly between the two for
    // one step each; the target speed itself is where the ramp ends.
    auto sumTo = [](double n) { return n > 0 ? n * (n + 1) / 2 : 0.0; }; // 1 + 2 + ... + n
    const double lo = std::min(from, to), hi = std::max(from, to);
    const double between = sumTo(hi - 1) - sumTo(lo);
    const double units = std::max(from, 0) * f1 + fs * between;
    return static_cast<float>(units * dt * kUnitsPerSpeed);
}

int Autopilot::framesFor(float seconds, float dt) {
    if (!(dt > 0)) return 1;
    return std::max(1, static_cast<int>(std::ceil(seconds / dt - 1e-3)));
}

int Autopilot::cruiseSpeed(int upper, int lower, int top) {
    // A little under the upper limit: 5 % of it, at least 2.
    const int margin = std::max(2, static_cast<int>(std::lround(upper * 0.05)));
    int target = upper - margin;
    if (lower > 0) {
        const int lowMargin = std::max(2, static_cast<int>(std::lround(lower * 0.05)));
        if (target < lower + lowMargin) target = (upper + lower) / 2;
    }
    if (top > 0) target = std::min(target, top);
    return std::max(target, 0);
}

// ---------------------------------------------------------------------------------- the driver

// What the driver reads of the drive in a frame: the game's view, and where the train is.
struct Autopilot::Controls {
    int64_t frame = 0;
    float dt = 0;
    int speed = 0;
    float s = 0; // track distance of the train's volume
    int lever = 0;
    int upper = 0, lower = 0, top = 0;
    int firstFrames = 1, stepFrames = 1;
    // The next band of a distance schedule: where it begins, its limits; the km driven and
    // km per scene unit.
    int nextAtKm = 0, nextUpper = 0, nextLower = 0;
    float drivenKm = 0, kmPerUnit = 0;
    std::string leverObject; // empty: the lever is not up
    // The turn lever: its position and buttons (empty names: no lever).
    int turnLever = 0;
    std::string turnLeft, turnRight;
    int turns = 0, turnsTaken = 0;
    bool wiperOn = false;
    // Worked out from the above at the start of the frame's driving.
    float frameTravel = 0; // distance the train runs in this frame
    int framesToNext = 1;  // frames until the speed next changes if the lever stays
};

// Where the train must come to stand: a stopping point, or short of a red signal.
struct Autopilot::Goal {
    int id = -1;
    float point = 0; // where to come to stand
    float early = 0; // standing before this is short of it
    float late = 0;  // the train must be standing before this
};

Autopilot::Autopilot(Engine& engine, Input& input, AutopilotOptions options)
    : engine_(&engine), input_(&input), options_(options) {}

void Autopilot::readPlan() {
    planned_ = true;
    plan_ = TrackPlan::of(*engine_);
    stopDone_.assign(plan_.stops.size(), false);
    hornDone_.assign(plan_.horn.size(), false);

    trainHalf_ = 0;
    if (const GameObject* train = readView().drive.train) trainHalf_ = plan_.halfLengthOf(*train);

    schedule_ = hasComponent(*engine_, "STARTING_SpeedLimit_MIN_MAX");

    // The player's controls, by the command each sends (or by the name the HUD gives it).
    brakePad_ = findControl<TouchPad>(
        *engine_, [](TouchPad& p) { return bindsCommand(p.onFingerDown, "buttonClicked", "BreakClicked"); },
        "BreakBtn");
    hornButton_ = findControl<Button>(
        *engine_,
        [](Button& b) {
            return bindsCommand(b.onClick, "buttonClicked", "hornBtn") ||
                   bindsCommand(b.onClick, "HornPress_Acuuracy", nullptr);
        },
        "HornBtn");
    wiperButton_ = findControl<Button>(
        *engine_, [](Button& b) { return bindsCommand(b.onClick, "BT_wiper", nullptr); }, "WiperBtn");
    // A wiper button without the wiper script does nothing: leave it alone.
    if (wiperButton_ && !wiperButton_->getComponentByType("Wiper_On_Off")) {
        bool bound = false;
        if (auto* b = wiperButton_->getComponent<Button>())
            bound = bindsCommand(b->onClick, "BT_wiper", nullptr);
        if (!bound) wiperButton_ = nullptr;
    }

    // Tutorial panels: the opening panel of the first drive, and every hint panel.
    tutorialPanels_.clear();
    if (const GameObject* p = readView().drive.openingPanel) tutorialPanels_.push_back(p);
    engine_->forEachObject([&](GameObject& o) {
        Component* c = o.getComponentByType("FirstTime_Tutorial");
        if (!c || !c->type()) return;
        const FieldInfo* f = c->type()->findField("Tutorial_Obj");
        if (!f) return;
        json name;
        f->write(*c, name);
        if (!name.is_string()) return;
        // Panels live in the HUD under unique names.
        if (GameObject* p = engine_->findIncludingInactive(name.get<std::string>()))
            if (std::find(tutorialPanels_.begin(), tutorialPanels_.end(), p) == tutorialPanels_.end())
                tutorialPanels_.push_back(p);
    });
}

float Autopilot::trainHalf() const {
    return trainHalf_;
}

int Autopilot::neededTurn(const Controls& c) const {
    return c.turnsTaken < c.turns ? c.turnsTaken : -1;
}

void Autopilot::clickObject(const GameObject* o) {
    if (!o || !o->activeInHierarchy()) return;
    if (auto* rt = o->getComponent<RectTransform>()) {
        Vec2 c = rt->canvasRect().center();
        input_->pointerDown(c);
        input_->pointerUp(c);
        clickedThisFrame_ = true;
        brakeHeld_ = false; // one finger: a tap elsewhere lets go of the brake pad
    }
}

bool Autopilot::clickButtonIn(const GameObject* panel) {
    const GameObject* target = buttonIn(panel);
    if (!target) return false;
    clickObject(target);
    return true;
}

const GameObject* Autopilot::buttonIn(const GameObject* panel) {
    if (!panel) return nullptr;
    // The first button of the panel a finger can press, depth first.
    const GameObject* target = nullptr;
    std::vector<const GameObject*> todo{panel};
    while (!todo.empty() && !target) {
        const GameObject* o = todo.back();
        todo.pop_back();
        if (!o->activeInHierarchy()) continue;
        if (auto* b = o->getComponent<Button>();
            b && b->enabled() && b->interactable && o->getComponent<RectTransform>())
            target = o;
        const auto& kids = o->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            todo.push_back(*it);
    }
    return target;
}

void Autopilot::holdBrake(bool on) {
    if (on == brakeHeld_) return;
    if (on && clickedThisFrame_) return; // the finger is busy this frame
    GameObject* pad = brakePad_;
    if (!pad || !pad->activeInHierarchy()) return;
    auto* rt = pad->getComponent<RectTransform>();
    if (!rt) return;
    Vec2 c = rt->canvasRect().center();
    if (on) {
        input_->pointerDown(c);
        ++status_.brakeApplications;
    } else {
        input_->pointerUp(c);
    }
    brakeHeld_ = on;
}

void Autopilot::setLever(int value, const Controls& c) {
    value = std::max(0, value);
    if (c.top > 0) value = std::min(value, c.top);
    status_.leverTarget = value;
    if (value == c.lever) return;
    if (c.leverObject.empty()) return;
    // The finger puts the lever there; the rest of the frame's input is queued after it.
    input_->slider(c.leverObject, static_cast<float>(value));
    leverSetFrame_ = c.frame;
    lastLeverSent_ = value;
}

bool Autopilot::handlePanels(double now) {
    for (const GameObject* p : tutorialPanels_) {
        if (!p || !p->activeInHierarchy()) continue;
        if (!buttonIn(p)) continue; // a notice that goes by itself
        if (panelSeen_ != p) {
            panelSeen_ = p;
            panelSeenAt_ = now;
        }
        // Read it first; a panel still up after its button was pressed is pressed again later.
        if (now < panelSeenAt_ + kPanelReaction) return false;
        holdBrake(false);
        if (clickButtonIn(p)) {
            ++status_.panelsClosed;
            panelSeenAt_ = now + kPanelRetry;
            return true;
        }
        return false;
    }
    panelSeen_ = nullptr;
    return false;
}

void Autopilot::noteStop(const DriveView& d) {
    // A stop registered (the last one ends the drive in the same frame).
    if (d.standingAtStation && !standing_) {
        const float s = plan_.distanceOfObject(*d.train, segment_);
        status_.distance = s;
        standing_ = true;
        ++status_.stopsMade;
        mayGo_ = false;
        continued_ = false;
        committedGoal_ = -1;
        // The stop the train stands at: the nearest one not yet made.
        int best = -1;
        float bestOff = std::numeric_limits<float>::max();
        for (size_t i = 0; i < plan_.stops.size(); ++i) {
            float off = std::fabs(plan_.stops[i].centre - s);
            if (!stopDone_[i] && off < bestOff) best = static_cast<int>(i), bestOff = off;
        }
        if (best >= 0) stopDone_[static_cast<size_t>(best)] = true;
    }
    if (!d.standingAtStation) standing_ = false;
}

bool Autopilot::readControls(const DriveView& d, Controls& c) {
    Engine& e = *engine_;
    c.frame = e.frameCount();
    c.dt = e.deltaTime() > 0 ? e.deltaTime() : (e.timeScale() > 0 ? 1.0f / 60 : 0.0f);
    if (!(c.dt > 0)) return false; // the game stands still: nothing to drive
    c.speed = d.speed;
    c.s = plan_.distanceOfObject(*d.train, segment_);
    if (d.lever.present) c.leverObject = d.lever.object;
    c.lever = d.lever.present ? static_cast<int>(d.lever.value) : 0;
    c.upper = d.limitMax;
    c.lower = d.limitMin;
    c.top = d.topSpeed;
    if (c.top <= 0 && d.lever.present) c.top = static_cast<int>(d.lever.max);
    const int rating = std::max(1, d.controlRating);
    c.firstFrames = framesFor(d.firstStepDelay, c.dt);
    c.stepFrames = framesFor(1.0f / static_cast<float>(rating), c.dt);
    c.nextAtKm = d.nextLimitAtKm;
    c.nextUpper = d.nextLimitMax;
    c.nextLower = d.nextLimitMin;
    c.drivenKm = d.distanceKm;
    c.kmPerUnit = d.kmPerUnit;
    c.turns = d.turns;
    c.turnsTaken = d.turnsTaken;
    if (d.turnLever.present) {
        c.turnLever = d.turnLever.position;
        c.turnLeft = d.turnLever.leftButton;
        c.turnRight = d.turnLever.rightButton;
    }
    c.wiperOn = d.wiperOn;
    return true;
}

bool Autopilot::pressContinue(const DriveView& d) {
    if (!standing_ || continued_ || !d.continueOffered) return false;
    holdBrake(false);
    if (!clickButtonIn(engine_->find(kContinuePanel))) return false;
    continued_ = true;
    continuedAt_ = engine_->time();
    ++status_.continues;
    return true;
}

void Autopilot::beforeFrame() {
    if (!planned_) readPlan();
    clickedThisFrame_ = false;
    const View view = readView();
    const DriveView& d = view.drive;
    if (!d.present || !d.train || plan_.line.size() < 2) return;

    noteStop(d);
    if (handlePanels(engine_->unscaledTime())) return;
    if (d.failed || d.completed) {
        holdBrake(false);
        return;
    }

    Controls c;
    if (!readControls(d, c)) return;
    if (c.speed != lastSpeed_) {
        lastSpeed_ = c.speed;
        lastSpeedChange_ = c.frame;
    }
    status_.distance = c.s;
    status_.braking = brakeHeld_;

    // Stops left behind (a resumed drive, or one rolled through) are done with.
    for (size_t i = 0; i < plan_.stops.size(); ++i)
        if (!stopDone_[i] && c.s > plan_.stops[i].centre + plan_.stops[i].half + trainHalf_ + 1.0f)
            stopDone_[i] = true;

    if (pressContinue(d)) return;
    if (d.banner == kDriveNowBanner) mayGo_ = true;
    if (continued_ && !mayGo_ && engine_->time() - continuedAt_ > kDepartFallback) mayGo_ = true;

    drive(c);
}

// ---------------------------------------------------------------------------------- driving

float Autopilot::slowing(const Controls& c, int v, bool leverThere) const {
    if (c.speed <= v) return 0.0f;
    return rampDistance(c.speed, v, leverThere ? c.framesToNext : c.firstFrames + 1, c.stepFrames, c.dt);
}

void Autopilot::drive(Controls& c) {
    // Next stop.
    status_.nextStop = -1;
    for (size_t i = 0; i < plan_.stops.size(); ++i)
        if (!stopDone_[i]) {
            status_.nextStop = static_cast<int>(i);
            status_.toNextStop = plan_.stops[i].centre - c.s;
            status_.nextStation = plan_.stops[i].station;
            break;
        }

    if (!mayGo_) { // waiting for the signal to drive
        holdBrake(false);
        setLever(0, c);
        return;
    }

    c.frameTravel = static_cast<float>(c.speed) * c.dt * kUnitsPerSpeed;
    // Frames until the speed next changes if the lever stays where it is.
    const int64_t sinceLever = c.frame - leverSetFrame_;
    c.framesToNext = sinceLever <= c.firstFrames
                         ? static_cast<int>(c.firstFrames + 1 - sinceLever)
                         : std::max<int>(1, c.stepFrames - static_cast<int>(c.frame - lastSpeedChange_));

    const int cruise = cruiseSpeed(c.upper, c.lower, c.top);
    bool brake = false;
    int target = scheduleTarget(c, cruise);
    target = lowerLimitTarget(c, target);
    target = signTarget(c, cruise, target, brake);
    target = standTarget(c, target, brake);

    if (c.speed <= 1) brake = false; // the brake does nothing more below 2
    holdBrake(brake);
    setLever(target, c);
    status_.braking = brakeHeld_;

    if (clickedThisFrame_) return;
    if (throwTurnLever(c)) return;
    if (pressTurn(c)) return;
    if (soundHorn(c)) return;
    runWiper(c);
}

// The next band of the distance schedule, announced on the display.
int Autopilot::scheduleTarget(const Controls& c, int target) const {
    if (!schedule_ || !(c.kmPerUnit > 0)) return target;
    const float kmAhead = static_cast<float>(c.nextAtKm) - c.drivenKm;
    if (!(kmAhead > 0)) return target;
    const float entry = c.s + kmAhead / c.kmPerUnit;
    const int up = cruiseSpeed(std::min(c.upper, c.nextUpper), c.nextLower, c.top);
    if (up > target &&
        c.s + rampDistance(c.speed, up, c.firstFrames + 1, c.stepFrames, c.dt) + c.frameTravel >= entry)
        target = up;
    const int down = cruiseSpeed(c.nextUpper, c.lower, c.top);
    const float lead = 2.0f + 0.5f * static_cast<float>(down) * kUnitsPerSpeed;
    if (down < target && c.s + slowing(c, down, c.lever == down) + c.frameTravel >= entry - lead)
        target = down;
    return target;
}

// Lower-limit zones ahead: be up to speed when the train reaches them.
int Autopilot::lowerLimitTarget(const Controls& c, int target) const {
    for (const auto& ls : plan_.lowerSigns) {
        const float entry = ls.centre - ls.half - trainHalf_;
        if (entry < c.s) continue;
        const int v = cruiseSpeed(c.upper, ls.lower, c.top);
        if (v > target &&
            c.s + rampDistance(c.speed, v, c.firstFrames + 1, c.stepFrames, c.dt) + c.frameTravel >= entry)
            target = v;
        break;
    }
    return target;
}

// Speed-limit signs ahead: down to a lower limit a little before its sign, braking when the
// lever alone would pass it too fast.
int Autopilot::signTarget(const Controls& c, int cruise, int target, bool& brake) {
    if (committedSign_ >= 0) {
        const auto& sg = plan_.signs[static_cast<size_t>(committedSign_)];
        if (c.s > sg.centre - sg.half - trainHalf_ + 1.0f)
            committedSign_ = -1; // entered: the display shows it
    }
    for (size_t i = 0; i < plan_.signs.size(); ++i) {
        const auto& sg = plan_.signs[i];
        const float entry = sg.centre - sg.half - trainHalf_;
        if (entry < c.s) continue;
        if (entry - c.s > 5000.0f) break;
        const int v = cruiseSpeed(sg.limit, c.lower, c.top);
        if (v >= cruise) continue;
        const float lead = 2.0f + 0.5f * static_cast<float>(v) * kUnitsPerSpeed;
        const bool there = committedSign_ == static_cast<int>(i) && c.lever == v;
        const float need = slowing(c, v, there);
        if (committedSign_ == static_cast<int>(i) || c.s + need + c.frameTravel >= entry - lead) {
            if (committedSign_ < 0 || plan_.signs[static_cast<size_t>(committedSign_)].centre > sg.centre)
                committedSign_ = static_cast<int>(i);
            target = std::min(target, v);
            if (c.lever <= v && c.s + need > entry + c.frameTravel) brake = true;
        }
    }
    return target;
}

// Where the train must stand next: the next stopping point, or a red signal before it.
Autopilot::Goal Autopilot::nextGoal(const Controls& c) const {
    Goal goal;
    if (options_.stopAtStations && status_.nextStop >= 0 && !standing_) {
        const auto& st = plan_.stops[static_cast<size_t>(status_.nextStop)];
        const float reach = st.half + trainHalf_; // the train stands in it within this of the centre
        goal = {status_.nextStop, st.centre, st.centre - reach + 1.0f, st.centre + reach - 3.0f};
    }
    for (size_t i = 0; i < plan_.signals.size(); ++i) {
        const auto& sg = plan_.signals[i];
        const float entry = sg.centre - sg.half - trainHalf_;
        if (entry < c.s - 0.01f) continue;
        if (goal.id >= 0 && entry > goal.point) break;
        if (sg.greenLight && sg.greenLight->activeSelf()) continue; // the way is clear
        goal = {kSignalGoal + static_cast<int>(i), entry - 6.0f, entry - 200.0f, entry - 1.0f};
        break;
    }
    return goal;
}

// Coming to stand at the goal: the lever to 0 once the ramp down reaches it, the brake when
// the lever alone would overrun, and never faster than lets the train stand there.
int Autopilot::standTarget(const Controls& c, int target, bool& brake) {
    const Goal goal = nextGoal(c);
    if (goal.id < 0) {
        committedGoal_ = -1;
    } else if (committedGoal_ == goal.id) {
        target = 0;
        if (c.speed > 0) {
            const float stopAt = c.s + slowing(c, 0, c.lever == 0);
            if (stopAt > goal.late - c.frameTravel)
                brake = true;
            else if (brakeHeld_ && stopAt > goal.point)
                brake = true; // keep it until back on plan
        } else if (c.s < goal.early && c.frame - lastSpeedChange_ > 3) {
            committedGoal_ = -1; // stood short: creep on
        }
    } else if (c.s + slowing(c, 0, false) + c.frameTravel * 0.5f >= goal.point) {
        committedGoal_ = goal.id;
        target = 0;
    }
    if (goal.id >= 0 && committedGoal_ != goal.id) {
        // Never faster than lets the train stand there (as when creeping up after a short stop).
        const float room = goal.point - std::max(c.frameTravel, 0.5f) - c.s;
        if (rampDistance(target, 0, c.firstFrames + 1, c.stepFrames, c.dt) > room)
            while (target > 1 && rampDistance(target, 0, c.firstFrames + 1, c.stepFrames, c.dt) > room)
                --target;
        if (target < 1 && c.s < goal.early) target = 1;
    }
    return target;
}

// Junctions: the turn the route takes next, pressed inside its window.
bool Autopilot::pressTurn(const Controls& c) {
    const int turn = neededTurn(c);
    if (!options_.takeTurns || turn < 0 || turn >= static_cast<int>(plan_.windows.size())) return false;
    const auto& w = plan_.windows[static_cast<size_t>(turn)];
    float open = w.open - w.half - trainHalf_ + kWindowMargin + c.frameTravel;
    const float close = w.close - w.half - trainHalf_ - kWindowMargin - c.frameTravel;
    // With a turn lever the button is the fallback, halfway through the window.
    if (!c.turnLeft.empty() && !c.turnRight.empty()) open = std::max(open, (open + close) * 0.5f);
    if (!(c.s > open && c.s < close && c.frame - lastTurnPress_ >= framesFor(kTurnRetrySeconds, c.dt)))
        return false;
    clickObject(engine_->find(w.button));
    if (!clickedThisFrame_) return false;
    lastTurnPress_ = c.frame;
    ++status_.turnsPressed;
    status_.braking = false;
    return true;
}

// The lever takes the turn in the first frame its window is open: thrown to the turn's side as
// the train nears the window (a lever on the other side goes back to straight first).
bool Autopilot::throwTurnLever(const Controls& c) {
    const int turn = neededTurn(c);
    if (!options_.takeTurns || turn < 0 || turn >= static_cast<int>(plan_.windows.size())) return false;
    if (c.turnLeft.empty() || c.turnRight.empty()) return false;
    const auto& w = plan_.windows[static_cast<size_t>(turn)];
    const int want = w.button == "LBtn" ? 1 : 2;
    const float close = w.close - w.half - trainHalf_;
    if (c.turnLever == want || c.s > close || c.s < w.open - kLeverLead) return false;
    if (c.frame - lastLeverThrow_ < framesFor(kTurnRetrySeconds, c.dt)) return false;
    // From straight the side's button; from the other side either button brings it back first.
    clickObject(engine_->find(want == 1 ? c.turnLeft : c.turnRight));
    if (!clickedThisFrame_) return false;
    lastLeverThrow_ = c.frame;
    ++status_.leverThrows;
    return true;
}

// Horn stretches: one press inside each.
bool Autopilot::soundHorn(const Controls& c) {
    for (size_t i = 0; i < plan_.horn.size(); ++i) {
        if (hornDone_[i]) continue;
        const auto& h = plan_.horn[i];
        const float open = h.from - h.half - trainHalf_;
        const float close = h.to - h.half - trainHalf_;
        const float pressAt = std::min(open + kWindowMargin + c.frameTravel + h.half, (open + close) * 0.5f);
        if (c.s >= close) {
            hornDone_[i] = true; // gone by
            continue;
        }
        if (c.s >= pressAt && !brakeHeld_) {
            clickObject(hornButton_);
            hornDone_[i] = true;
            ++status_.hornPresses;
            return true;
        }
        break;
    }
    return false;
}

// The wiper: on in rain and in wiper stretches.
void Autopilot::runWiper(const Controls& c) {
    bool wantWiper = false;
    for (const auto& r : plan_.rain)
        if (c.s >= r.from - r.half - trainHalf_ - kWindowMargin && c.s < r.to - r.half - trainHalf_)
            wantWiper = true;
    for (const auto& w : plan_.wiper)
        if (c.s >= w.from - w.half - trainHalf_ - kWiperLead && c.s < w.to - w.half - trainHalf_)
            wantWiper = true;
    if (!wiperButton_) return;
    wiperOn_ = c.wiperOn; // what the button's picture shows
    if (wantWiper != wiperOn_ && !brakeHeld_ && c.frame - lastWiperPress_ >= framesFor(0.5f, c.dt)) {
        clickObject(wiperButton_);
        if (clickedThisFrame_) {
            ++status_.wiperPresses;
            lastWiperPress_ = c.frame;
        }
    }
}

} // namespace lp::game
