/*
 * Builds the snapshot of the game that drawing and steering code reads instead of the scripts.
 * readView() starts from the current engine, and small helpers each fill one section from scene
 * objects, the scripts' static values and the saved preferences. A source that is absent leaves
 * its section at the defaults, so a partly built scene still gives a usable view. Numbers and text
 * are copied, but objects, waypoint lists and side tracks are handed out as pointers, so a view
 * should be read afresh rather than kept across scene changes.
 */
#include "game/GameView.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "content/RouteInfo.h"
#include "content/RouteLook.h"
#include "content/RouteSignals.h"
#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "drive/Station_Distance_Count.h"
#include "menus/Daily_Reward.h"
#include "menus/Daily_Reward_FREE.h"
#include "menus/Quest_Calculation.h"
#include "menus/FortuneWheelManager.h"
#include "menus/Route_Select_Inventory.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/PlayerPrefs.h"
#include "platform/Widgets.h"
#include "presentation/Sky_Rotation.h"
#include "presentation/WalkingFigure.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "state/SavedNumbers.h"
#include "trackside/Rain_StartStop.h"
#include "trackside/Wiper_On_Off.h"
#include "train/BranchTable.h"
#include "train/LeftRight_BTN.h"
#include "train/TrainScript.h"

namespace lp::game {

namespace {

// Panels of the driving scene's command handler, by their place in its panel list.
constexpr size_t kFailurePanel = 2;
constexpr size_t kCompletionPanel = 3;
constexpr size_t kPausePanel = 4;

// Null when the list is shorter than the index. up() takes null as not shown, so a scene with
// fewer panels simply reports them as down.
const GameObject* panel(const GeneralFunctions& g, size_t i) {
    return i < g.popupBG.size() ? g.popupBG[i] : nullptr;
}

bool up(const GameObject* o) {
    return o && o->activeInHierarchy();
}

// Finds the path follower and works out how far along its turn code the train's branch choices
// have gone. It needs no drive controller, which is why readView() calls it before looking for
// one.
void readTrack(const Engine& e, DriveView& d) {
    const TrainScript* t = nullptr;
    if (GameObject* o = e.findIncludingInactive("Train")) t = o->getComponent<TrainScript>();
    // Reached when no object is called "Train" or the one found carries no TrainScript; the true
    // also admits inactive objects.
    if (!t) t = e.findObjectOfType<TrainScript>(true);
    if (!t) return;
    d.train = &t->gameObject();
    d.track.owner = &t->gameObject();
    // The addresses of the script's own lists, not copies: they follow later changes to the
    // waypoints and die with the script. The order is the one TrackView promises, with thirdLeft
    // before thirdRight, unlike the first two pairs.
    d.track.lists = {&t->path,           &t->firstRightPath, &t->firstLeftPath,  &t->secondRightPath,
                     &t->secondLeftPath, &t->thirdLeftPath,  &t->thirdRightPath, &t->fourthRightPath};
    d.turnCode = t->totalTurns;
    if (const TurnCodeRow* row = findTurnCode(t->totalTurns)) {
        d.turns = row->turns;
        // Turns count in order and the count stops at the first flag not set: with flags set,
        // unset, set, turnsTaken is 1, not 2.
        const BranchFlags flags = BranchFlags::fromGameManager();
        while (d.turnsTaken < row->turns && flags.get(row->flags[static_cast<size_t>(d.turnsTaken)]))
            ++d.turnsTaken;
        // The code's sides in order ("1L2R_TURN": L, R), as many as are taken.
        const std::string& code = t->totalTurns;
        // A side counts only straight after a digit and before the underscore, so the letters of
        // the "_TURN" ending are never read as sides. For "1L2R_TURN" with one turn taken the loop
        // stops after "L"; with two it gives "LR".
        for (size_t i = 1; i < code.size() && code[i - 1] != '_' &&
                           static_cast<int>(d.turnsTakenSides.size()) < d.turnsTaken;
             ++i)
            if ((code[i] == 'L' || code[i] == 'R') && code[i - 1] >= '0' && code[i - 1] <= '9')
                d.turnsTakenSides += code[i];
    }
}

// The button of the lever bound to one of its operations.
std::string leverButton(const GameObject& lever, const char* method) {
    // Walks the lever's object and everything below it with an explicit stack, until a button with
    // a click binding to the method turns up. The result is empty when there is none.
    std::string found;
    std::vector<const GameObject*> todo{&lever};
    while (!todo.empty() && found.empty()) {
        const GameObject* o = todo.back();
        todo.pop_back();
        if (const Button* b = o->getComponent<Button>())
            for (const Binding& k : b->onClick)
                if (k.method == method) found = o->name();
        for (const GameObject* c : o->transform().children())
            todo.push_back(c);
    }
    return found;
}

// The position comes from the saved preference, while the button names are looked up by what the
// buttons call, so renaming a button in the scene does not break the front ends.
void readTurnLever(DriveView& d) {
    const LeftRight_BTN* lever = LeftRight_BTN::instance;
    if (!lever || !lever->isActiveAndEnabled()) return;
    d.turnLever.present = true;
    d.turnLever.position = PlayerPrefs::GetInt(Keys::TURN_GEAR);
    d.turnLever.leftButton = leverButton(lever->gameObject(), "BT_Left_Turn");
    d.turnLever.rightButton = leverButton(lever->gameObject(), "BT_Right_Turn");
}

// Stopping zones go by the name the track zones answer to; the rain is the rain zones' effect
// (or an object named "Rain", as hand-made scenes have it).
// The tracks beside the line, laid off the line's waypoints; worked out once per scene.
void readSideTracks(SceneryView& s) {
    // Kept between calls because the view holds pointers into these lists. A rebuild replaces the
    // lists, so pointers from an earlier view must not be used after it.
    static struct {
        const RouteInfo* info = nullptr;
        size_t points = 0;
        Vec3 first{};
        std::vector<std::vector<Vec3>> tracks;
    } cache;
    const RouteInfo* info = RouteInfo::find();
    if (!info || info->sideTracks <= 0 || info->pathPoints.size() < 2) return;
    const auto& p = info->pathPoints;
    // The address alone does not identify a route, as a new scene's RouteInfo may be allocated
    // where the old one was. The point count, first point and track count are compared as well.
    if (cache.info != info || cache.points != p.size() || !(cache.first == p.front()) ||
        cache.tracks.size() != static_cast<size_t>(info->sideTracks)) {
        cache.info = info;
        cache.points = p.size();
        cache.first = p.front();
        cache.tracks.assign(static_cast<size_t>(info->sideTracks), {});
        for (size_t i = 0; i < p.size(); ++i) {
            // The direction at a waypoint runs from its previous to its next neighbour, which
            // smooths the offset in bends. At either end the missing neighbour is replaced by the
            // point itself.
            Vec3 d = p[std::min(i + 1, p.size() - 1)] - p[i > 0 ? i - 1 : 0];
            const float len = std::sqrt(d.x * d.x + d.z * d.z);
            // A quarter turn in the ground plane: heading (0, 0, 1) gives right (1, 0, 0), and
            // heading (1, 0, 0) gives (0, 0, -1). Points that coincide on the ground have no
            // heading, so a fixed direction avoids dividing by zero.
            const Vec3 right = len > 0 ? Vec3{d.z / len, 0, -d.x / len} : Vec3{1, 0, 0};
            for (int k = 0; k < info->sideTracks; ++k)
                cache.tracks[static_cast<size_t>(k)].push_back(p[i] + right * content::trackLateral(k + 1));
        }
    }
    for (const auto& t : cache.tracks)
        s.sideTracks.push_back(&t);
}

void readLook(LookView& l) {
    const RouteLook* look = RouteLook::find();
    if (!look) return;
    l.present = true;
    l.setting = look->setting;
    l.electrified = look->electrified;
    l.time = look->time;
    l.waypointSpacing = look->waypointSpacing;
    // Joins two parallel lists into stretches and drops entries without a partner: from {100, 500}
    // and to {200} give the single stretch 100 to 200.
    auto pairs = [](const std::vector<float>& a, const std::vector<float>& b, auto& out) {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            out.push_back({a[i], b[i]});
    };
    pairs(look->hillFrom, look->hillTo, l.hills);
    pairs(look->waterFrom, look->waterTo, l.water);
    if (const RouteInfo* info = RouteInfo::find()) {
        pairs(info->tunnelFrom, info->tunnelTo, l.tunnels);
        l.stations = info->stationDistance;
        l.crossings = info->crossing;
        l.forks = info->junctionFork;
        // Exactly one letter is added per entry, an empty one counting as 'R', so that
        // forkSides[i] stays in step with forks[i].
        for (const std::string& side : info->junctionSide)
            l.forkSides += side.empty() ? 'R' : side[0];
        l.sideTracks = info->sideTracks;
    }
}

// Collects stops, rain, figures and the sky's turn in one pass over the scene's objects, then adds
// what the route itself describes.
void readScenery(const Engine& e, SceneryView& s) {
    e.forEachObject([&](GameObject& o) {
        if (o.name() == "TrainEndPoint") {
            Transform* p = o.transform().parent();
            const GameObject* station = p ? &p->gameObject() : nullptr;
            s.stops.push_back({&o, station, station ? station->name() : std::string("Station")});
        }
        // Several zones can switch the same effect, so it is listed once only. The check on
        // objects named "Rain" further down does the same for an effect already found through a
        // zone.
        if (auto* r = o.getComponent<Rain_StartStop>();
            r && r->Rain_Particle_Obj &&
            std::find(s.rainEffects.begin(), s.rainEffects.end(), r->Rain_Particle_Obj) ==
                s.rainEffects.end())
            s.rainEffects.push_back(r->Rain_Particle_Obj);
        if (auto* f = o.getComponent<SceneryFigure>(); f && f->isActiveAndEnabled()) {
            std::string model = "person";
            // Only a vehicle's object name tells the models apart; a name other than these two is
            // drawn as a car.
            if (f->isVehicle())
                model = o.name() == "Bus" ? "bus" : o.name() == "Autorickshaw" ? "autorickshaw" : "car";
            s.figures.push_back({&o, model, f->pose(), f->walking()});
        }
        if (o.getComponent<Sky_Rotation>())
            if (auto* r = o.getComponent<Renderer>(); r && !r->materials.empty())
                s.skyTurn = r->materials[0].getFloat("_Rotation");
        if (o.name() == "Rain" &&
            std::find(s.rainEffects.begin(), s.rainEffects.end(), &o) == s.rainEffects.end())
            s.rainEffects.push_back(&o);
    });
    // Decided after the walk, when the list is complete: one active effect is enough for rain.
    for (const GameObject* r : s.rainEffects)
        s.raining = s.raining || r->activeInHierarchy();
    readSideTracks(s);
    readLook(s.look);
}

// A lever that is missing, hidden or disabled leaves the view untouched, with present false and an
// empty object name.
void readLever(const Slider* s, LeverView& l) {
    if (!s || !s->isActiveAndEnabled()) return;
    l.present = true;
    l.object = s->gameObject().name();
    l.value = s->value();
    l.min = s->minValue;
    l.max = s->maxValue;
    l.wholeNumbers = s->wholeNumbers;
    l.interactable = s->interactable;
}

void readHome(const Engine& e, HomeView& h) {
    h.present = true;
    h.loan = PlayerPrefs::GetInt(Keys::Total_Borrow_Money);
    h.unlockedLevel = PlayerPrefs::GetInt(Keys::UnlockedLevel);
    h.selectedLevel = GameManager::levelNo;
    h.selectedTrain = PlayerPrefs::GetInt(Keys::SELECTED_TRAIN);
    h.repaired = PlayerPrefs::GetInt(Keys::TRAIN_REPAIR) == 1;
    h.washed = PlayerPrefs::GetInt(Keys::TRAIN_WASH) == 1;
    h.firstRunDone = PlayerPrefs::GetInt(Keys::FIRST_TIME_INVENTORY) != 0;
    h.pendingDrive = PlayerPrefs::GetInt(Keys::ROUTE_COMP_OR_NOT_CHK) == 1;
    h.savedStop = PlayerPrefs::GetInt(Keys::SAVE_LAST_STOP);
    h.savedLevel = PlayerPrefs::GetInt(Keys::SAVE_LAST_LVL_EXIT);
    h.completedLevel = PlayerPrefs::GetInt(Keys::LVL_COMPLETE);
    h.wheel.spins = PlayerPrefs::GetInt(Keys::TOTAL_SPIN);
    // Train types count from 1 and the array from 0, so type 1 sits in slot 0. The second bound
    // keeps a larger kLastTrain from writing past the array.
    for (int n = Keys::kFirstTrain; n <= Keys::kLastTrain && n <= static_cast<int>(h.trains.size()); ++n) {
        TrainTypeView& t = h.trains[static_cast<size_t>(n - 1)];
        t.owned = PlayerPrefs::GetInt(Keys::trainBuy(n)) == 1;
        t.coaches = PlayerPrefs::GetInt(Keys::trainCoach(n));
        t.coachMax = PlayerPrefs::GetInt(Keys::trainCoachMax(n));
    }
    // Here the index is the level number itself, with no shift, unlike the train types above.
    for (size_t n = 0; n < h.entryPaid.size(); ++n)
        h.entryPaid[n] = PlayerPrefs::GetInt(Keys::levelFreeEntry(static_cast<int>(n))) != 0;
    h.daily.cycleDay = PlayerPrefs::GetInt(Keys::INC_VALUE);
    // A cycle day of 0 means there is nothing to claim yet, even though the accepted day differs
    // from today.
    h.daily.available =
        h.daily.cycleDay > 0 && Route_Select_Inventory::today() != PlayerPrefs::GetString(Keys::ACCEPT_DAY);
    h.daily.boardReward = Daily_Reward_FREE::rewardFor(h.daily.cycleDay);
    h.daily.popupReward = Daily_Reward::rewardFor(h.daily.cycleDay);
    h.daily.longWait = PlayerPrefs::GetFloat(Keys::FREECOIN_ENABLE_TIME);
    h.daily.shortWait = PlayerPrefs::GetFloat(Keys::FREECOIN_ENABLE_TIME_2);
    h.quests.claimable = PlayerPrefs::GetInt(Keys::REMAIN_QUEST_CLAIM);
    h.quests.rank = PlayerPrefs::GetInt(Keys::RANK_NUMBER);
    h.quests.rankClaims = PlayerPrefs::GetInt(Keys::RANK_TARGET);
    if (const Quest_Calculation* q = Quest_Calculation::instance) {
        // Rounded to the nearest whole number, since a plain cast would drop the fraction: 29.9
        // becomes 30, not 29.
        h.quests.rankTarget = static_cast<int>(std::lround(q->rankTarget()));
        h.quests.rankOffered = q->rankDialogOpen();
        h.quests.open = q->screenOpen();
        const std::vector<int> waiting = q->claimable();
        h.quests.firstClaimable = waiting.empty() ? -1 : waiting.front();
    }
    const Input* input = Input::current();
    e.forEachObject([&](GameObject& o) {
        if (const auto* w = o.getComponent<FortuneWheelManager>()) {
            h.wheel.spinning = w->spinning();
            h.wheel.angle = w->wheelAngle();
            h.wheel.lastPrize = w->CurrentCoinsAmount;
        }
        // A wash price still below 0 marks that no inventory has been read, so the first one in
        // the walk supplies the prices.
        if (const auto* inv = o.getComponent<Route_Select_Inventory>(); inv && h.washPrice < 0) {
            h.repairPrice = inv->Repair_Value;
            h.washPrice = inv->Wash_Value;
            h.coachPrice = inv->Couch_Buy_Value;
            h.fuelPrice = static_cast<int>(inv->Fuel_Value);
        }
        // The returns below leave only this object's visit. The wheel and the inventory are read
        // above them because their objects need not be buttons.
        const Button* b = o.getComponent<Button>();
        if (!b || !b->interactable || !b->isActiveAndEnabled()) return;
        const RectTransform* rt = o.getComponent<RectTransform>();
        if (!rt) return;
        // Being enabled is not enough: whatever takes a tap at the button's centre must be the
        // button itself, so one covered by a dialog is left out. Without an input object this test
        // is skipped.
        if (input && input->handlerAt(rt->canvasRect().center()) != &o) return;
        h.buttons.push_back(o.name());
    });
}

} // namespace

// Matches the whole name against the buttons found when the view was read; outside the home scene
// the list is empty and the answer is false.
bool HomeView::canPress(const std::string& name) const {
    return std::find(buttons.begin(), buttons.end(), name) != buttons.end();
}

// Goes from the general to the particular, returning early where a source is missing. Without an
// engine the view is all defaults.
View readView(ViewParts parts) {
    View v;
    Engine* e = Engine::current();
    if (!e) return v;
    v.scene = e->sceneName();
    v.frame = e->frameCount();
    v.coins = PlayerPrefs::GetInt(Keys::TOTAL_XP);

    if (v.scene == kHomeScene) readHome(*e, v.home);

    DriveView& d = v.drive;
    readTrack(*e, d);
    if (parts == ViewParts::DriveAndScenery) readScenery(*e, v.scenery);
    GamePlayManager* gpm = GamePlayManager::instance;
    // Track, home and scenery are already filled at this point. The remaining drive fields keep
    // their defaults, among them waitingToStart, which is true, so callers have to check present
    // first.
    if (!gpm) return v;
    d.present = true;
    d.level = GameManager::levelNo;
    d.from = GameManager::fromStationName;
    d.to = GameManager::toStationName;

    d.speed = GameManager::speed;
    d.topSpeed =
        SavedNumbers::trainRating(PlayerPrefs::GetInt(Keys::SELECTED_TRAIN), SavedNumbers::Rating::Speed);
    d.limitMax = GameManager::speedLimit;
    d.limitMin = GameManager::speedLimit_Min;
    d.nextLimitMax = GameManager::NXT_speedLimit;
    d.nextLimitMin = GameManager::NXT_speedLimit_Min;
    d.nextLimitAtKm = GameManager::NXT_speed_AT_KM;
    d.distanceKm = Station_Distance_Count::Current_Dist_KM;
    d.routeKm = Station_Distance_Count::TOTAL_Dist;
    // The counter's own stretches replace the static total: 3.5 and 2.0 km give 5.5. The sum
    // starts from 0.0f because an integer start would cut off the fractions at each step.
    if (const Station_Distance_Count* counter = Station_Distance_Count::instance) {
        d.kmPerUnit = counter->KM_Dist;
        // The sum of the stretches is the whole route from the moment the scene is there.
        d.routeKm = std::accumulate(counter->STATION_KM.begin(), counter->STATION_KM.end(), 0.0f);
    }
    d.driveSeconds = gpm->secTimer;
    d.accuracy = GameManager::accuracy;
    d.banner = GameManager::msgDisplay;
    d.bannerShown = up(gpm->messageDisplayObject);

    d.waitingToStart = gpm->Last_Camera_CHK && !GameManager::isGameOver;
    d.standingAtStation = GameManager::isTrainStop;
    d.ended = GameManager::isGameOver; // past the completion zone the train still runs in
    d.failReason = GameManager::failReason;
    d.continueOffered = up(gpm->continuePanel);
    if (const GeneralFunctions* g = GeneralFunctions::instance) {
        d.failurePanelUp = up(panel(*g, kFailurePanel));
        d.completionPanelUp = up(panel(*g, kCompletionPanel));
        const GameObject* pause = panel(*g, kPausePanel);
        // Either sign counts as paused, but pausePanel is set only while the panel is really up,
        // so it can be null during a pause.
        d.paused = g->drivePaused() || up(pause);
        d.settled = g->driveSettled();
        if (up(pause)) d.pausePanel = pause;
    }
    // The success banner counts as well as the panel, so a drive can be completed before the panel
    // appears.
    d.completed =
        d.completionPanelUp || GameManager::msgDisplay == GamePlayManager::kTrainReachedSuccessfully;
    // Has to follow completed: game over is also set for a drive that succeeded, and only the lack
    // of a success sign makes it a failure.
    d.failed = GameManager::isGameOver && !d.completed;

    d.accuracyEarn = GameManager::Lvl_Acc_Earn;
    d.hornEarn = GameManager::Lvl_Horn_Earn;
    d.wiperEarn = GameManager::Lvl_Wiper_Earn;
    d.totalEarn = GameManager::Lvl_Total_Earning;

    d.firstStepDelay = GamePlayManager::kFirstStepDelay;
    d.controlRating = GamePlayManager::controlRating();

    d.wiperOn = Wiper_On_Off::wiper_start != 0;
    d.openingPanel = gpm->StartTutorial_Obj;
    readTurnLever(d);

    readLever(gpm->speedUpSlider, d.lever);
    return v;
}

} // namespace lp::game
