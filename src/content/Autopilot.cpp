#include "content/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

#include "content/RouteInfo.h"
#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "drive/Station_Distance_Count.h"
#include "drive/TrainDetectingScript.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Triggers.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "trackside/Min_SpeedLimit.h"
#include "trackside/Rain_StartStop.h"
#include "trackside/STARTING_SpeedLimit_MIN_MAX.h"
#include "trackside/Signal_Missing.h"
#include "trackside/Wiper_On_Off.h"
#include "train/BranchTable.h"
#include "train/TrainScript.h"

namespace lp::content {

namespace {

// Scene units per speed unit and second (the follower's rate).
constexpr float kUnitsPerSpeed = 0.5f;
// Names of the speed-limit signs.
constexpr int kSignLimits[] = {180, 150, 120, 100, 80, 50, 20};
// Junction window zones and the button each belongs to.
struct WindowName {
    const char* zone;
    const char* button;
};
constexpr WindowName kWindowNames[] = {
    {"FirstRight", "RBtn"}, {"SecondRight", "RBtn"}, {"ThirdRight", "RBtn"}, {"FourthRight", "RBtn"},
    {"FirstLeft", "LBtn"},  {"SecondLeft", "LBtn"},  {"ThirdLeft", "LBtn"}};

// How long a driver looks at a panel before pressing its button (real seconds).
constexpr double kPanelReaction = 0.5;
// A panel that stays up after its button was pressed is pressed again after this long.
constexpr double kPanelRetry = 2.0;
// A turn button is pressed again after this long while the turn has not happened.
constexpr float kTurnRetrySeconds = 0.3f;
// Track distance kept clear of a zone edge when pressing a button inside a window.
constexpr float kWindowMargin = 2.0f;
// The wiper goes on this far ahead of a wiper window that has no rain around it.
constexpr float kWiperLead = 10.0f;
// Goals above this are signals.
constexpr int kSignalGoal = 1000000;
// Seconds after the continue button the driver sets off even if no "drive now" was shown.
constexpr double kDepartFallback = 4.0;

int signLimit(const std::string& name) {
    for (int v : kSignLimits)
        if (name == std::to_string(v)) return v;
    return 0;
}

const char* windowButton(const std::string& name) {
    for (const auto& w : kWindowNames)
        if (name == w.zone) return w.button;
    return nullptr;
}

Collider* colliderOf(const GameObject& o) {
    for (Collider* c : o.getComponents<Collider>())
        if (c->enabled()) return c;
    return nullptr;
}

// Half the length of a volume along a direction.
float halfAlong(const WorldVolume& v, Vec3 dir) {
    if (v.sphere) return v.radius;
    float h = 0;
    for (int k = 0; k < 3; ++k)
        h += std::fabs(dot(v.axis[k], dir)) * (k == 0 ? v.half.x : k == 1 ? v.half.y : v.half.z);
    return h;
}

// Half the size of a volume across a direction (the largest of the other extents).
float halfAcross(const WorldVolume& v, Vec3 dir) {
    if (v.sphere) return v.radius;
    Aabb b = v.bounds();
    Vec3 ext = (b.max - b.min) * 0.5f;
    float along = halfAlong(v, dir);
    float m = std::max({ext.x, ext.y, ext.z});
    return std::max(m, along);
}

std::string parentName(const GameObject& o) {
    Transform* p = o.transform().parent();
    return p ? p->gameObject().name() : o.name();
}

// Pairs the start and stop zones of stretches in track order: each start runs to the next stop.
std::vector<TrackPlan::Stretch> pairStretches(std::vector<std::pair<float, float>> starts,
                                              std::vector<std::pair<float, float>> ends, float lineEnd) {
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    std::vector<TrackPlan::Stretch> out;
    size_t e = 0;
    for (const auto& [from, half] : starts) {
        while (e < ends.size() && ends[e].first <= from)
            ++e;
        TrackPlan::Stretch st;
        st.from = from;
        st.half = half;
        st.to = e < ends.size() ? ends[e].first : lineEnd;
        if (!out.empty() && out.back().to > from) continue; // a second start inside an open stretch
        out.push_back(st);
    }
    return out;
}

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

} // namespace

// ---------------------------------------------------------------------------------- the plan

float TrackPlan::distanceOf(Vec3 p, int& segment) const {
    const int n = static_cast<int>(line.size());
    if (n == 0) return 0;
    if (n == 1) {
        segment = 0;
        return lineDist.empty() ? 0 : lineDist[0];
    }
    int from = 0, to = n - 2;
    if (segment >= 0) {
        from = std::max(0, segment - 3);
        to = std::min(n - 2, segment + 24);
    }
    float best = std::numeric_limits<float>::max();
    float bestDist = 0;
    int bestSeg = from;
    for (int i = from; i <= to; ++i) {
        Vec3 a = line[static_cast<size_t>(i)], b = line[static_cast<size_t>(i) + 1];
        Vec3 ab = b - a;
        float len2 = dot(ab, ab);
        float t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        Vec3 q = a + ab * t;
        float d2 = dot(p - q, p - q);
        if (d2 < best) {
            best = d2;
            bestSeg = i;
            bestDist = lineDist[static_cast<size_t>(i)] +
                       (lineDist[static_cast<size_t>(i) + 1] - lineDist[static_cast<size_t>(i)]) * t;
        }
    }
    segment = bestSeg;
    return bestDist;
}

Vec3 TrackPlan::directionAt(float distance) const {
    if (line.size() < 2) return Vec3::forward();
    auto it = std::upper_bound(lineDist.begin(), lineDist.end(), distance);
    size_t i = it == lineDist.begin() ? 0 : static_cast<size_t>(it - lineDist.begin()) - 1;
    i = std::min(i, line.size() - 2);
    Vec3 d = line[i + 1] - line[i];
    float len = d.length();
    return len > 0 ? d * (1.0f / len) : Vec3::forward();
}

namespace {

struct Placed {
    float at = 0, half = 0;
    bool onLine = false;
};

// Where a zone lies along the line: its centre's track distance, its half length along the track,
// and whether it is by this line at all (zones of a siding are not).
Placed place(const TrackPlan& plan, const GameObject& o) {
    Collider* c = colliderOf(o);
    if (!c || plan.line.size() < 2) return {};
    WorldVolume v = c->worldVolume();
    int seg = -1;
    float s = plan.distanceOf(v.center, seg);
    Vec3 dir = plan.directionAt(s);
    Vec3 a = plan.line[static_cast<size_t>(seg)], b = plan.line[static_cast<size_t>(seg) + 1];
    Vec3 ab = b - a;
    float len2 = dot(ab, ab);
    float t = len2 > 0 ? std::clamp(dot(v.center - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    float off = distance(v.center, a + ab * t);
    return {s, halfAlong(v, dir), off <= halfAcross(v, dir) + 2.0f};
}

// Signals and lower-limit zones, which only the scene knows.
void addTrackside(TrackPlan& plan, Engine& e) {
    e.forEachObject([&](GameObject& o) {
        if (auto* sig = o.getComponent<Signal_Missing>()) {
            Placed p = place(plan, o);
            if (p.onLine) plan.signals.push_back({p.at, p.half, sig->Green_Light});
        }
        if (auto* low = o.getComponent<Min_SpeedLimit>()) {
            Placed p = place(plan, o);
            if (p.onLine) plan.lowerSigns.push_back({p.at, p.half, low->Min_Speed_Limit});
        }
    });
    std::sort(plan.signals.begin(), plan.signals.end(),
              [](const auto& a, const auto& b) { return a.centre < b.centre; });
    std::sort(plan.lowerSigns.begin(), plan.lowerSigns.end(),
              [](const auto& a, const auto& b) { return a.centre < b.centre; });
}

} // namespace

TrackPlan TrackPlan::of(Engine& e) {
    TrackPlan plan = scan(e);
    addTrackside(plan, e);
    return plan;
}

TrackPlan TrackPlan::scan(Engine& e) {
    TrackPlan plan;
    TrainScript* train = nullptr;
    if (GameObject* t = e.findIncludingInactive("Train")) train = t->getComponent<TrainScript>();
    if (!train) train = e.findObjectOfType<TrainScript>(true);

    const RouteInfo* info = nullptr;
    if (GameObject* o = e.findIncludingInactive("RouteInfo")) info = o->getComponent<RouteInfo>();

    if (info && info->pathPoints.size() >= 2) {
        plan.fromRouteInfo = true;
        plan.turnCode = info->turnCode;
        plan.line = info->pathPoints;
        const float spacing = info->waypointSpacing > 0 ? info->waypointSpacing : 1.0f;
        for (size_t i = 0; i < plan.line.size(); ++i)
            plan.lineDist.push_back(static_cast<float>(i) * spacing);
        const float zoneHalf = info->zoneLength * 0.5f;
        for (size_t i = 1; i < info->stationDistance.size(); ++i)
            plan.stops.push_back({info->stationDistance[i], info->stopZoneLength * 0.5f,
                                  i < info->stationNames.size() ? info->stationNames[i] : std::string()});
        for (size_t i = 0; i < info->limitDistance.size() && i < info->limitValue.size(); ++i)
            plan.signs.push_back({info->limitDistance[i], zoneHalf, info->limitValue[i]});
        for (size_t i = 0; i < info->junctionOpen.size() && i < info->junctionClose.size(); ++i)
            plan.windows.push_back({info->junctionOpen[i], info->junctionClose[i], zoneHalf,
                                    i < info->junctionButton.size() ? info->junctionButton[i] : "RBtn"});
        auto stretches = [&](const std::vector<float>& from, const std::vector<float>& to) {
            std::vector<Stretch> out;
            for (size_t i = 0; i < from.size() && i < to.size(); ++i)
                out.push_back({from[i], to[i], zoneHalf});
            return out;
        };
        plan.horn = stretches(info->hornFrom, info->hornTo);
        plan.wiper = stretches(info->wiperFrom, info->wiperTo);
        plan.rain = stretches(info->rainFrom, info->rainTo);
        std::sort(plan.signs.begin(), plan.signs.end(),
                  [](const Sign& a, const Sign& b) { return a.centre < b.centre; });
        return plan;
    }

    if (!train || train->path.size() < 2) {
        if (train) plan.line = train->path;
        return plan;
    }

    // No route data: lay the zones of the scene along the main list.
    plan.turnCode = train->totalTurns;
    plan.line = train->path;
    plan.lineDist.push_back(0);
    for (size_t i = 1; i < plan.line.size(); ++i)
        plan.lineDist.push_back(plan.lineDist.back() + distance(plan.line[i - 1], plan.line[i]));
    const float lineEnd = plan.lineDist.back();

    std::vector<std::pair<std::string, Placed>> windowZones;
    std::vector<std::pair<float, float>> hornStart, hornStop, wiperStart, wiperStop, rainStart, rainStop;
    e.forEachObject([&](GameObject& o) {
        if (o.getComponent<TrainDetectingScript>()) {
            const std::string& n = o.name();
            Placed p{};
            bool placed = false;
            auto at = [&]() -> const Placed& {
                if (!placed) p = place(plan, o), placed = true;
                return p;
            };
            if (n == "TrainEndPoint") {
                if (at().onLine) plan.stops.push_back({p.at, p.half, parentName(o)});
            } else if (int lim = signLimit(n)) {
                if (at().onLine) plan.signs.push_back({p.at, p.half, lim});
            } else if (windowButton(n)) {
                if (at().onLine) windowZones.push_back({n, p});
            } else if (n == "ACCU_BONUS_START" || n == "ACCU_BONUS_STOP" || n == "WIPER_BONUS_START" ||
                       n == "WIPER_BONUS_STOP") {
                if (at().onLine) {
                    auto& list = n == "ACCU_BONUS_START"    ? hornStart
                                 : n == "ACCU_BONUS_STOP"   ? hornStop
                                 : n == "WIPER_BONUS_START" ? wiperStart
                                                            : wiperStop;
                    list.push_back({p.at, p.half});
                }
            }
        }
        if (auto* rain = o.getComponent<Rain_StartStop>()) {
            Placed p = place(plan, o);
            if (p.onLine) {
                if (rain->Rain_START) rainStart.push_back({p.at, p.half});
                if (rain->Rain_STOP) rainStop.push_back({p.at, p.half});
            }
        }
    });

    auto byCentre = [](const auto& a, const auto& b) { return a.centre < b.centre; };
    std::sort(plan.stops.begin(), plan.stops.end(), byCentre);
    std::sort(plan.signs.begin(), plan.signs.end(), byCentre);

    // Windows: zones of one name toggle its window, so they pair up in track order.
    std::sort(windowZones.begin(), windowZones.end(),
              [](const auto& a, const auto& b) { return a.second.at < b.second.at; });
    std::vector<bool> used(windowZones.size(), false);
    for (size_t i = 0; i < windowZones.size(); ++i) {
        if (used[i]) continue;
        used[i] = true;
        Window w;
        w.open = windowZones[i].second.at;
        w.half = windowZones[i].second.half;
        w.close = lineEnd;
        w.button = windowButton(windowZones[i].first);
        for (size_t j = i + 1; j < windowZones.size(); ++j)
            if (!used[j] && windowZones[j].first == windowZones[i].first) {
                used[j] = true;
                w.close = windowZones[j].second.at;
                break;
            }
        plan.windows.push_back(w);
    }
    plan.horn = pairStretches(hornStart, hornStop, lineEnd);
    plan.wiper = pairStretches(wiperStart, wiperStop, lineEnd);
    plan.rain = pairStretches(rainStart, rainStop, lineEnd);
    return plan;
}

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

struct Autopilot::Controls {
    int64_t frame = 0;
    float dt = 0;
    int speed = 0;
    float s = 0; // track distance of the train's volume
    int lever = 0;
    int upper = 0, lower = 0, top = 0;
    int firstFrames = 1, stepFrames = 1;
};

Autopilot::Autopilot(Engine& engine, Input& input, AutopilotOptions options)
    : engine_(&engine), input_(&input), options_(options) {}

void Autopilot::readPlan() {
    planned_ = true;
    plan_ = TrackPlan::of(*engine_);
    stopDone_.assign(plan_.stops.size(), false);
    hornDone_.assign(plan_.horn.size(), false);

    trainObj_ = engine_->findIncludingInactive("Train");
    if (!trainObj_)
        if (auto* t = engine_->findObjectOfType<TrainScript>(true)) trainObj_ = &t->gameObject();
    trainHalf_ = 0;
    if (trainObj_)
        if (Collider* c = colliderOf(*trainObj_)) {
            WorldVolume v = c->worldVolume();
            int seg = -1;
            float s = plan_.distanceOf(v.center, seg);
            trainHalf_ = halfAlong(v, plan_.directionAt(s));
        }

    schedule_ = engine_->findObjectOfType<STARTING_SpeedLimit_MIN_MAX>(true) != nullptr;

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
    if (wiperButton_ && !wiperButton_->getComponent<Wiper_On_Off>()) {
        bool bound = false;
        if (auto* b = wiperButton_->getComponent<Button>())
            bound = bindsCommand(b->onClick, "BT_wiper", nullptr);
        if (!bound) wiperButton_ = nullptr;
    }

    // Tutorial panels: the opening panel of the first drive, and every hint panel.
    tutorialPanels_.clear();
    if (GamePlayManager* g = GamePlayManager::instance)
        if (g->StartTutorial_Obj) tutorialPanels_.push_back(g->StartTutorial_Obj);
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

int Autopilot::neededTurn() const {
    const TurnCodeRow* row = findTurnCode(plan_.turnCode);
    if (!row) return -1;
    BranchFlags flags = BranchFlags::fromGameManager();
    int k = 0;
    while (k < row->turns && flags.get(row->flags[static_cast<size_t>(k)]))
        ++k;
    return k < row->turns ? k : -1;
}

void Autopilot::clickObject(GameObject* o) {
    if (!o || !o->activeInHierarchy()) return;
    if (auto* rt = o->getComponent<RectTransform>()) {
        Vec2 c = rt->canvasRect().center();
        input_->pointerDown(c);
        input_->pointerUp(c);
        clickedThisFrame_ = true;
        brakeHeld_ = false; // one finger: a tap elsewhere lets go of the brake pad
    }
}

bool Autopilot::clickButtonIn(GameObject* panel) {
    if (!panel) return false;
    // The first button of the panel a finger can press, depth first.
    GameObject* target = nullptr;
    std::vector<GameObject*> todo{panel};
    while (!todo.empty() && !target) {
        GameObject* o = todo.back();
        todo.pop_back();
        if (!o->activeInHierarchy()) continue;
        if (auto* b = o->getComponent<Button>();
            b && b->enabled() && b->interactable && o->getComponent<RectTransform>())
            target = o;
        const auto& kids = o->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            todo.push_back(*it);
    }
    if (!target) return false;
    clickObject(target);
    return true;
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
    GamePlayManager* g = GamePlayManager::instance;
    if (!g || !g->speedUpSlider) return;
    GameObject& lever = g->speedUpSlider->gameObject();
    if (!lever.activeInHierarchy()) return;
    // The finger puts the lever there; the rest of the frame's input is queued after it.
    input_->slider(lever.name(), static_cast<float>(value));
    leverSetFrame_ = c.frame;
    lastLeverSent_ = value;
}

bool Autopilot::handlePanels(double now) {
    for (GameObject* p : tutorialPanels_) {
        if (!p || !p->activeInHierarchy()) continue;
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

void Autopilot::beforeFrame() {
    if (!planned_) readPlan();
    clickedThisFrame_ = false;
    Engine& e = *engine_;
    GamePlayManager* g = GamePlayManager::instance;
    if (!g || !g->started() || !trainObj_ || plan_.line.size() < 2) return;

    // ---- stations: a stop registered (the last one ends the drive in the same frame) ----
    if (GameManager::isTrainStop && !standing_) {
        float s = 0;
        if (Collider* col = colliderOf(*trainObj_)) s = plan_.distanceOf(col->worldVolume().center, segment_);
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
    if (!GameManager::isTrainStop) standing_ = false;
    if (handlePanels(e.unscaledTime())) return;
    if (GameManager::isGameOver) {
        holdBrake(false);
        return;
    }

    Controls c;
    c.frame = e.frameCount();
    c.dt = e.deltaTime() > 0 ? e.deltaTime() : (e.timeScale() > 0 ? 1.0f / 60 : 0.0f);
    if (!(c.dt > 0)) return; // the game stands still: nothing to drive
    c.speed = GameManager::speed;
    if (Collider* col = colliderOf(*trainObj_))
        c.s = plan_.distanceOf(col->worldVolume().center, segment_);
    else
        c.s = plan_.distanceOf(trainObj_->transform().position(), segment_);
    c.lever = g->speedUpSlider ? static_cast<int>(g->speedUpSlider->value()) : 0;
    c.upper = GameManager::speedLimit;
    c.lower = GameManager::speedLimit_Min;
    const int train = PlayerPrefs::GetInt(Keys::SELECTED_TRAIN);
    c.top = PlayerPrefs::GetInt(Keys::trainSpeed(train));
    if (c.top <= 0 && g->speedUpSlider) c.top = static_cast<int>(g->speedUpSlider->maxValue);
    const int rating = GamePlayManager::controlRating();
    c.firstFrames = framesFor(GamePlayManager::kFirstStepDelay, c.dt);
    c.stepFrames = framesFor(1.0f / static_cast<float>(rating), c.dt);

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

    if (standing_ && !continued_ && g->continuePanel && g->continuePanel->activeInHierarchy()) {
        holdBrake(false);
        if (clickButtonIn(g->continuePanel)) {
            continued_ = true;
            continuedAt_ = e.time();
            ++status_.continues;
            return;
        }
    }
    if (GameManager::msgDisplay == GamePlayManager::kYouCanDriveNow) mayGo_ = true;
    if (continued_ && !mayGo_ && e.time() - continuedAt_ > kDepartFallback) mayGo_ = true;

    drive(c);
}

void Autopilot::drive(const Controls& c) {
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

    const float frameTravel = static_cast<float>(c.speed) * c.dt * kUnitsPerSpeed;
    // Frames until the speed next changes if the lever stays where it is.
    const int64_t sinceLever = c.frame - leverSetFrame_;
    const int framesToNext =
        sinceLever <= c.firstFrames
            ? static_cast<int>(c.firstFrames + 1 - sinceLever)
            : std::max<int>(1, c.stepFrames - static_cast<int>(c.frame - lastSpeedChange_));
    // Distance to slow from the present speed to `v` if the lever is set to it now, or (when it
    // is already there) as the speed steps are going.
    auto slowing = [&](int v, bool leverThere) {
        if (c.speed <= v) return 0.0f;
        return rampDistance(c.speed, v, leverThere ? framesToNext : c.firstFrames + 1, c.stepFrames, c.dt);
    };

    const int cruise = cruiseSpeed(c.upper, c.lower, c.top);
    int target = cruise;
    bool brake = false;

    // ---- the next band of the distance schedule, announced on the display ----
    if (schedule_ && Station_Distance_Count::instance && Station_Distance_Count::instance->KM_Dist > 0) {
        const float kmAhead =
            static_cast<float>(GameManager::NXT_speed_AT_KM) - Station_Distance_Count::Current_Dist_KM;
        if (kmAhead > 0) {
            const float entry = c.s + kmAhead / Station_Distance_Count::instance->KM_Dist;
            const int up = cruiseSpeed(std::min(c.upper, GameManager::NXT_speedLimit),
                                       GameManager::NXT_speedLimit_Min, c.top);
            if (up > target &&
                c.s + rampDistance(c.speed, up, c.firstFrames + 1, c.stepFrames, c.dt) + frameTravel >= entry)
                target = up;
            const int down = cruiseSpeed(GameManager::NXT_speedLimit, c.lower, c.top);
            const float lead = 2.0f + 0.5f * static_cast<float>(down) * kUnitsPerSpeed;
            if (down < target && c.s + slowing(down, c.lever == down) + frameTravel >= entry - lead)
                target = down;
        }
    }

    // ---- lower-limit zones ahead: be up to speed when the train reaches them ----
    for (const auto& ls : plan_.lowerSigns) {
        const float entry = ls.centre - ls.half - trainHalf_;
        if (entry < c.s) continue;
        const int v = cruiseSpeed(c.upper, ls.lower, c.top);
        if (v > target &&
            c.s + rampDistance(c.speed, v, c.firstFrames + 1, c.stepFrames, c.dt) + frameTravel >= entry)
            target = v;
        break;
    }

    // ---- speed-limit signs ahead ----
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
        // Be down to the new limit a little before the sign.
        const float lead = 2.0f + 0.5f * static_cast<float>(v) * kUnitsPerSpeed;
        const bool there = committedSign_ == static_cast<int>(i) && c.lever == v;
        const float need = slowing(v, there);
        if (committedSign_ == static_cast<int>(i) || c.s + need + frameTravel >= entry - lead) {
            if (committedSign_ < 0 || plan_.signs[static_cast<size_t>(committedSign_)].centre > sg.centre)
                committedSign_ = static_cast<int>(i);
            target = std::min(target, v);
            // The lever alone would pass the sign too fast: brake.
            if (c.lever <= v && c.s + need > entry + frameTravel) brake = true;
        }
    }

    // ---- where the train must stand: the next stopping point, or a red signal before it ----
    struct Goal {
        int id = -1;
        float point = 0; // where to come to stand
        float early = 0; // standing before this is short of it
        float late = 0;  // the train must be standing before this
    } goal;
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
    if (goal.id < 0) {
        committedGoal_ = -1;
    } else if (committedGoal_ == goal.id) {
        target = 0;
        if (c.speed > 0) {
            const float stopAt = c.s + slowing(0, c.lever == 0);
            if (stopAt > goal.late - frameTravel)
                brake = true;
            else if (brakeHeld_ && stopAt > goal.point)
                brake = true; // keep it until back on plan
        } else if (c.s < goal.early && c.frame - lastSpeedChange_ > 3) {
            committedGoal_ = -1; // stood short: creep on
        }
    } else if (c.s + slowing(0, false) + frameTravel * 0.5f >= goal.point) {
        committedGoal_ = goal.id;
        target = 0;
    }
    if (goal.id >= 0 && committedGoal_ != goal.id) {
        // Never faster than lets the train stand there (as when creeping up after a short stop).
        const float room = goal.point - std::max(frameTravel, 0.5f) - c.s;
        if (rampDistance(target, 0, c.firstFrames + 1, c.stepFrames, c.dt) > room)
            while (target > 1 && rampDistance(target, 0, c.firstFrames + 1, c.stepFrames, c.dt) > room)
                --target;
        if (target < 1 && c.s < goal.early) target = 1;
    }

    if (c.speed <= 1) brake = false; // the brake does nothing more below 2
    holdBrake(brake);
    setLever(target, c);
    status_.braking = brakeHeld_;

    if (clickedThisFrame_) return;

    // ---- junctions: the turn the route takes next ----
    const int turn = neededTurn();
    if (options_.takeTurns && turn >= 0 && turn < static_cast<int>(plan_.windows.size())) {
        const auto& w = plan_.windows[static_cast<size_t>(turn)];
        const float open = w.open - w.half - trainHalf_ + kWindowMargin + frameTravel;
        const float close = w.close - w.half - trainHalf_ - kWindowMargin - frameTravel;
        if (c.s > open && c.s < close && c.frame - lastTurnPress_ >= framesFor(kTurnRetrySeconds, c.dt)) {
            clickObject(engine_->find(w.button));
            if (clickedThisFrame_) {
                lastTurnPress_ = c.frame;
                ++status_.turnsPressed;
                status_.braking = false;
                return;
            }
        }
    }

    // ---- horn stretches ----
    for (size_t i = 0; i < plan_.horn.size(); ++i) {
        if (hornDone_[i]) continue;
        const auto& h = plan_.horn[i];
        const float open = h.from - h.half - trainHalf_;
        const float close = h.to - h.half - trainHalf_;
        const float pressAt = std::min(open + kWindowMargin + frameTravel + h.half, (open + close) * 0.5f);
        if (c.s >= close) {
            hornDone_[i] = true; // gone by
            continue;
        }
        if (c.s >= pressAt && !brakeHeld_) {
            clickObject(hornButton_);
            hornDone_[i] = true;
            ++status_.hornPresses;
            return;
        }
        break;
    }

    // ---- the wiper: on in rain and in wiper stretches ----
    bool wantWiper = false;
    for (const auto& r : plan_.rain)
        if (c.s >= r.from - r.half - trainHalf_ - kWindowMargin && c.s < r.to - r.half - trainHalf_)
            wantWiper = true;
    for (const auto& w : plan_.wiper)
        if (c.s >= w.from - w.half - trainHalf_ - kWiperLead && c.s < w.to - w.half - trainHalf_)
            wantWiper = true;
    if (!wiperButton_) return;
    wiperOn_ = Wiper_On_Off::wiper_start != 0; // what the button's picture shows
    if (wantWiper != wiperOn_ && !brakeHeld_ && c.frame - lastWiperPress_ >= framesFor(0.5f, c.dt)) {
        clickObject(wiperButton_);
        if (clickedThisFrame_) {
            ++status_.wiperPresses;
            lastWiperPress_ = c.frame;
        }
    }
}

} // namespace lp::content
