#include "game/GameView.h"

#include <algorithm>
#include <numeric>

#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "drive/Station_Distance_Count.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/PlayerPrefs.h"
#include "platform/Widgets.h"
#include "presentation/WalkingFigure.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "state/SavedNumbers.h"
#include "trackside/Rain_StartStop.h"
#include "trackside/Wiper_On_Off.h"
#include "train/BranchTable.h"
#include "train/TrainScript.h"

namespace lp::game {

namespace {

// Panels of the driving scene's command handler, by their place in its panel list.
constexpr size_t kFailurePanel = 2;
constexpr size_t kCompletionPanel = 3;
constexpr size_t kPausePanel = 4;

const GameObject* panel(const GeneralFunctions& g, size_t i) {
    return i < g.popupBG.size() ? g.popupBG[i] : nullptr;
}

bool up(const GameObject* o) {
    return o && o->activeInHierarchy();
}

void readTrack(const Engine& e, DriveView& d) {
    const TrainScript* t = nullptr;
    if (GameObject* o = e.findIncludingInactive("Train")) t = o->getComponent<TrainScript>();
    if (!t) t = e.findObjectOfType<TrainScript>(true);
    if (!t) return;
    d.train = &t->gameObject();
    d.track.owner = &t->gameObject();
    d.track.lists = {&t->path,           &t->firstRightPath, &t->firstLeftPath,  &t->secondRightPath,
                     &t->secondLeftPath, &t->thirdLeftPath,  &t->thirdRightPath, &t->fourthRightPath};
    d.turnCode = t->totalTurns;
    if (const TurnCodeRow* row = findTurnCode(t->totalTurns)) {
        d.turns = row->turns;
        const BranchFlags flags = BranchFlags::fromGameManager();
        while (d.turnsTaken < row->turns && flags.get(row->flags[static_cast<size_t>(d.turnsTaken)]))
            ++d.turnsTaken;
    }
}

// Stopping zones go by the name the track zones answer to; the rain is the rain zones' effect
// (or an object named "Rain", as hand-made scenes have it).
void readScenery(const Engine& e, SceneryView& s) {
    e.forEachObject([&](GameObject& o) {
        if (o.name() == "TrainEndPoint") {
            Transform* p = o.transform().parent();
            const GameObject* station = p ? &p->gameObject() : nullptr;
            s.stops.push_back({&o, station, station ? station->name() : std::string("Station")});
        }
        if (auto* r = o.getComponent<Rain_StartStop>();
            r && r->Rain_Particle_Obj &&
            std::find(s.rainEffects.begin(), s.rainEffects.end(), r->Rain_Particle_Obj) ==
                s.rainEffects.end())
            s.rainEffects.push_back(r->Rain_Particle_Obj);
        if (auto* f = o.getComponent<SceneryFigure>(); f && f->isActiveAndEnabled()) {
            std::string model = "person";
            if (f->isVehicle())
                model = o.name() == "Bus" ? "bus" : o.name() == "Autorickshaw" ? "autorickshaw" : "car";
            s.figures.push_back({&o, model, f->pose(), f->walking()});
        }
        if (o.name() == "Rain" &&
            std::find(s.rainEffects.begin(), s.rainEffects.end(), &o) == s.rainEffects.end())
            s.rainEffects.push_back(&o);
    });
    for (const GameObject* r : s.rainEffects)
        s.raining = s.raining || r->activeInHierarchy();
}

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

} // namespace

View readView(ViewParts parts) {
    View v;
    Engine* e = Engine::current();
    if (!e) return v;
    v.scene = e->sceneName();
    v.frame = e->frameCount();
    v.coins = PlayerPrefs::GetInt(Keys::TOTAL_XP);

    DriveView& d = v.drive;
    readTrack(*e, d);
    if (parts == ViewParts::DriveAndScenery) readScenery(*e, v.scenery);
    GamePlayManager* gpm = GamePlayManager::instance;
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
        d.paused = g->drivePaused() || up(pause);
        d.settled = g->driveSettled();
        if (up(pause)) d.pausePanel = pause;
    }
    d.completed =
        d.completionPanelUp || GameManager::msgDisplay == GamePlayManager::kTrainReachedSuccessfully;
    d.failed = GameManager::isGameOver && !d.completed;

    d.accuracyEarn = GameManager::Lvl_Acc_Earn;
    d.hornEarn = GameManager::Lvl_Horn_Earn;
    d.wiperEarn = GameManager::Lvl_Wiper_Earn;
    d.totalEarn = GameManager::Lvl_Total_Earning;

    d.firstStepDelay = GamePlayManager::kFirstStepDelay;
    d.controlRating = GamePlayManager::controlRating();

    d.wiperOn = Wiper_On_Off::wiper_start != 0;
    d.openingPanel = gpm->StartTutorial_Obj;

    readLever(gpm->speedUpSlider, d.lever);
    return v;
}

} // namespace lp::game
