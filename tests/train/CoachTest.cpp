// The coaches: their reach distance, the same list as the engine at every stage of a turn code,
// the save point they take from the engine, the coach checker switching on the selected
// train's coaches and setting them on their markers (from the station zones too), and whole
// drives of the built routes with eight coaches: spacing through the junctions, no coach left on
// a siding, every coach on its marker at each stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "content/Route.h"
#include "content/RouteBuilder.h"
#include "content/RouteInfo.h"
#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "game/Autopilot.h"
#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/SceneFile.h"
#include "platform/Triggers.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "trackside/Train_NextStation.h"
#include "train/TrainCoach1.h"
#include "train/TrainCoach2.h"
#include "train/TrainCoach3.h"
#include "train/TrainScript.h"
#include "train/Train_Coach_CHECK.h"

using lp::Vec3;

namespace {

void cleanState() {
    lp::PlayerPrefs::DeleteAll();
    GameManager::resetAll();
    TrainScript::SavePoint = 0;
    lp::registerEngineTypes();
    lp::registerGameTypes();
}

// The eight lists, each pointing off in a direction of its own from the origin, so that the
// list a vehicle follows shows in the way it moves.
void fanOutLists(PathFollower& f, Vec3 origin) {
    for (int k = 0; k < kPathCount; ++k) {
        const float a = 0.7f * static_cast<float>(k);
        const Vec3 dir{std::sin(a), 0, std::cos(a)};
        auto& l = const_cast<std::vector<Vec3>&>(f.list(static_cast<PathId>(k)));
        l = {origin + dir * 500, origin + dir * 1000};
    }
}

// The list whose target waypoint a vehicle moved straight towards from `from`.
int listOfMove(const PathFollower& f, int point, Vec3 from) {
    const Vec3 d = (f.gameObject().transform().position() - from).normalized();
    for (int k = 0; k < kPathCount; ++k) {
        const auto& l = f.list(static_cast<PathId>(k));
        if (lp::distance(d, (l[static_cast<size_t>(point)] - from).normalized()) < 1e-3f) return k;
    }
    return -1;
}

} // namespace

TEST(CoachFollowerTables, CoachesReachFartherThanTheEngine) {
    struct Case {
        int speed;
        float engine, coach;
    };
    const Case cases[] = {{0, 2, 3},   {49, 2, 3},  {50, 3, 4},  {99, 3, 4},  {100, 4, 6},
                          {139, 4, 6}, {140, 5, 7}, {159, 5, 7}, {160, 5, 8}, {200, 5, 8}};
    cleanState();
    lp::Engine e;
    auto* c1 = e.createObject("C1")->addComponent<TrainCoach1>();
    auto* c2 = e.createObject("C2")->addComponent<TrainCoach2>();
    auto* c3 = e.createObject("C3")->addComponent<TrainCoach3>();
    auto* ts = e.createObject("Engine")->addComponent<TrainScript>();
    for (PathFollower* f : std::initializer_list<PathFollower*>{c1, c2, c3, ts}) {
        f->totalTurns = "100";
        f->path = {{0, 0, 1000}};
    }
    e.step(1.0f / 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        GameManager::speed = c.speed;
        e.step(1.0f / 1000);
        EXPECT_FLOAT_EQ(ts->reachDistance, c.engine);
        for (PathFollower* f : std::initializer_list<PathFollower*>{c1, c2, c3})
            EXPECT_FLOAT_EQ(f->reachDistance, c.coach);
    }
}

// Every coach class picks the engine's list at every stage of a code, and switches in the same
// frame as the engine, at the same index.
TEST(CoachFollowerBranches, SameListAsTheEngineAtEveryStage) {
    struct Code {
        const char* code;
        std::vector<bool*> flags; // the code's turns in order
    };
    const Code codes[] = {
        {"1R2R3R",
         {&GameManager::isFirstRightTurn, &GameManager::isSecondRightTurn, &GameManager::isThridRightTurn}},
        {"1R2R3L4R",
         {&GameManager::isFirstRightTurn, &GameManager::isSecondRightTurn, &GameManager::isFirstLeftTurn,
          &GameManager::isThridRightTurn}},
        {"1L2R", {&GameManager::isFirstLeftTurn, &GameManager::isFirstRightTurn}},
    };
    for (const Code& code : codes) {
        SCOPED_TRACE(code.code);
        cleanState();
        lp::Engine e;
        std::vector<PathFollower*> train = {
            e.createObject("Engine")->addComponent<TrainScript>(),
            e.createObject("Coach1")->addComponent<TrainCoach1>(),
            e.createObject("Coach2")->addComponent<TrainCoach2>(),
            e.createObject("Coach3")->addComponent<TrainCoach3>(),
        };
        for (size_t v = 0; v < train.size(); ++v) {
            train[v]->totalTurns = code.code;
            const Vec3 origin{static_cast<float>(v) * 5000, 0,
                              0}; // far apart: no vehicle near another's list
            train[v]->gameObject().transform().setPosition(origin);
            fanOutLists(*train[v], origin);
        }
        GameManager::speed = 100;
        e.step(0.02f);
        for (size_t stage = 0; stage <= code.flags.size(); ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage));
            if (stage > 0) *code.flags[stage - 1] = true;
            std::vector<Vec3> before;
            for (PathFollower* f : train)
                before.push_back(f->gameObject().transform().position());
            const int point = train[0]->currentPoint;
            e.step(0.02f);
            const int engineList = listOfMove(*train[0], point, before[0]);
            EXPECT_GE(engineList, 0);
            for (size_t v = 1; v < train.size(); ++v) {
                EXPECT_EQ(listOfMove(*train[v], point, before[v]), engineList)
                    << train[v]->gameObject().name();
                EXPECT_EQ(train[v]->currentPoint, train[0]->currentPoint);
            }
        }
    }
}

TEST(CoachFollowerSavePoint, CoachesContinueFromTheEnginesSavePoint) {
    cleanState();
    lp::Engine e;
    auto* coach = e.createObject("Coach")->addComponent<TrainCoach2>();
    coach->totalTurns = "100";
    coach->path = std::vector<Vec3>(20, Vec3{0, 0, 500});
    TrainScript::SavePoint = 7;
    TrainCoach2::SavePoint = 3; // a coach class's own save point is not the one that counts
    e.step(0.02f);
    for (int i = 0; i < 45; ++i)
        e.step(0.02f); // 0.92 s
    EXPECT_EQ(coach->currentPoint, 0);
    for (int i = 0; i < 10; ++i)
        e.step(0.02f);
    EXPECT_EQ(coach->currentPoint, 7);
}

namespace {

// A coach checker with eight coach objects (switched off) and eight markers.
struct CoachScene {
    lp::Engine engine;
    Train_Coach_CHECK* check = nullptr;
    std::vector<lp::GameObject*> coaches, marks;

    explicit CoachScene(int selectedTrain, int coachCount, bool withChecker = true) {
        cleanState();
        lp::PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, selectedTrain);
        lp::PlayerPrefs::SetInt(Keys::trainCoach(selectedTrain), coachCount);
        for (int i = 0; i < 8; ++i) {
            lp::GameObject* c = engine.createObject("Coach" + std::to_string(i + 1));
            c->transform().setPosition({0, 0, -30.0f * static_cast<float>(i)});
            c->transform().setRotation(lp::Quat::euler(0, 10, 0));
            c->setActive(false);
            coaches.push_back(c);
            lp::GameObject* m = engine.createObject("Mark" + std::to_string(i + 1));
            m->transform().setPosition({100, 1, -21.0f * static_cast<float>(i)});
            marks.push_back(m);
        }
        if (withChecker) addChecker();
    }
    void addChecker() {
        // Fields are set before the checker wakes, as a scene file sets them.
        auto comp = std::make_unique<Train_Coach_CHECK>();
        comp->Coach_Obj = coaches;
        comp->Coach_POS_Obj = marks;
        lp::GameObject* o = engine.createObject("Coaches");
        check = static_cast<Train_Coach_CHECK*>(o->addComponent(std::move(comp)));
    }
    int activeCount() const {
        return static_cast<int>(
            std::count_if(coaches.begin(), coaches.end(), [](auto* c) { return c->activeSelf(); }));
    }
};

} // namespace

TEST(CoachCheck, SwitchesOnTheSelectedTrainsCoaches) {
    struct Case {
        int train, count, on;
    } cases[] = {{2, 4, 4}, {1, 8, 8}, {3, 0, 0}, {4, 12, 8}, {2, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("TRAIN_" + std::to_string(c.train) + "_COACH " + std::to_string(c.count));
        lp::log::Capture log;
        CoachScene s(c.train, c.count);
        EXPECT_EQ(Train_Coach_CHECK::instance, s.check);
        EXPECT_EQ(s.activeCount(), c.on);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(s.coaches[static_cast<size_t>(i)]->activeSelf(), i < c.on) << i;
        // More coaches than the scene has are reported, not made up.
        EXPECT_EQ(log.warnings().empty(), c.count <= 8);
    }
    // The coach count of another train type does not count.
    CoachScene s(2, 0, false);
    lp::PlayerPrefs::SetInt(Keys::trainCoach(1), 6);
    s.addChecker();
    EXPECT_EQ(s.activeCount(), 0);
}

TEST(CoachCheck, SnapsEveryCoachToItsMarkerPositionOnly) {
    CoachScene s(2, 4);
    auto* f = s.coaches[0]->addComponent<TrainCoach1>();
    f->currentPoint = 17;
    s.check->Coach_POS_Reset();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.coaches[static_cast<size_t>(i)]->transform().position(),
                  s.marks[static_cast<size_t>(i)]->transform().position()); // switched off or not
        EXPECT_NEAR(
            lp::angle(s.coaches[static_cast<size_t>(i)]->transform().rotation(), lp::Quat::euler(0, 10, 0)),
            0, 1e-3f);
    }
    EXPECT_EQ(f->currentPoint, 17);

    // Without an eighth marker nothing moves.
    CoachScene t(2, 4, false);
    t.marks.pop_back();
    t.addChecker();
    t.check->Coach_POS_Reset();
    EXPECT_EQ(t.coaches[0]->transform().position(), (Vec3{0, 0, 0}));
    t.check->Coach_POS_Obj.push_back(nullptr);
    t.check->Coach_POS_Reset();
    EXPECT_EQ(t.coaches[1]->transform().position(), (Vec3{0, 0, -30}));
}

TEST(CoachCheck, StationZoneAndStationStopSetTheCoachesBack) {
    CoachScene s(1, 8);
    // A station zone the train drives into.
    lp::GameObject* zone = s.engine.createObject("CHARNI ROAD");
    zone->addComponent<lp::BoxCollider>()->size = {10, 10, 10};
    zone->transform().setPosition({0, 0, 50});
    zone->addComponent<Train_NextStation>();
    lp::GameObject* train = s.engine.createObject("Train");
    train->addComponent<lp::BoxCollider>()->size = {2, 2, 2};
    train->addComponent<lp::Rigidbody>();
    s.engine.step(1.0f / 60);
    EXPECT_NE(s.coaches[3]->transform().position(), s.marks[3]->transform().position());
    train->transform().setPosition({0, 0, 50});
    s.engine.step(1.0f / 60);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(s.coaches[static_cast<size_t>(i)]->transform().position(),
                  s.marks[static_cast<size_t>(i)]->transform().position())
            << i;

    // The checker gone, the zone has nothing to call.
    s.engine.destroy(&s.check->gameObject());
    s.engine.step(1.0f / 60);
    EXPECT_EQ(Train_Coach_CHECK::instance, nullptr);
    EXPECT_FALSE(Train_NextStation::coachPositionReset);
}

// ---- whole drives of the built routes with eight coaches ----

namespace {

const std::filesystem::path kContent = LP_CONTENT_DIR;

struct RouteDrive {
    std::unique_ptr<lp::app::GameSession> session;
    lp::Engine* e = nullptr;
    lp::GameObject* train = nullptr;
    Train_Coach_CHECK* check = nullptr;

    explicit RouteDrive(int level, int coaches) {
        lp::app::registerAllTypes();
        lp::PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        TrainScript::SavePoint = 0;
        lp::app::SessionOptions o;
        o.contentRoot = kContent;
        o.memoryProfile = true;
        std::string error;
        session = lp::app::makeSession(o, &error);
        if (!session) ADD_FAILURE() << error;
        e = &session->engine;
        lp::PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 1);
        lp::PlayerPrefs::SetInt(Keys::trainSpeed(1), 200);
        lp::PlayerPrefs::SetInt(Keys::trainControl(1), 30);
        lp::PlayerPrefs::SetInt(Keys::trainBrake(1), 15);
        lp::PlayerPrefs::SetInt(Keys::trainCoach(1), coaches);
        lp::PlayerPrefs::SetInt(Keys::First_Tutorial, 100);
        lp::PlayerPrefs::SetInt(Keys::First_Tutorial_START_TIME, 100);
        GameManager::levelNo = level;
        if (!e->loadSceneNow("level" + std::to_string(level), &error)) ADD_FAILURE() << error;
        train = lp::SceneFiles::findPath(*e->currentScene(), "Train");
        check = Train_Coach_CHECK::instance;
    }
    ~RouteDrive() {
        if (session) session->engine.quit();
    }
    Vec3 coach(int i) const { return check->Coach_Obj[static_cast<size_t>(i)]->transform().position(); }
    Vec3 mark(int i) const { return check->Coach_POS_Obj[static_cast<size_t>(i)]->transform().position(); }
    Vec3 ahead(int i) const { return i == 0 ? train->transform().position() : coach(i - 1); }
    float expectedGap(int i) const {
        return i == 0 ? lp::content::kFirstCoachBack : lp::content::kCoachPitch;
    }
};

// Distance from a point to the line `path` (its nearest waypoint segment).
float offLine(const std::vector<Vec3>& line, Vec3 p) {
    float best = 1e9f;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const Vec3 a = line[i], ab = line[i + 1] - a;
        const float t = std::clamp(lp::dot(p - a, ab) / lp::dot(ab, ab), 0.0f, 1.0f);
        best = std::min(best, lp::distance(p, a + ab * t));
    }
    return best;
}

} // namespace

class CoachRouteDrive : public ::testing::TestWithParam<int> {};

TEST_P(CoachRouteDrive, EightCoachesKeepTheirPlaceBehindTheEngineThroughTheRoute) {
    const int level = GetParam();
    RouteDrive d(level, 8);
    ASSERT_NE(d.check, nullptr);
    ASSERT_NE(d.train, nullptr);
    const RouteInfo* info = RouteInfo::find();
    ASSERT_NE(info, nullptr);
    lp::game::Autopilot pilot(*d.e, *d.session->input);

    // At the start the coaches stand on their markers behind the engine.
    d.e->step(1.0f / 60);
    for (int i = 0; i < 8; ++i)
        ASSERT_LT(lp::distance(d.coach(i), d.mark(i)), 0.01f) << i;

    float worstGap = 0;
    bool wasStopped = false;
    int stops = 0, stopsOnMarks = 0;
    std::vector<bool> checkedJunction(info->junctionFork.size(), false);
    bool settled = false;
    for (int frame = 0; frame < 60 * 900 && !settled; ++frame) {
        pilot.beforeFrame();
        d.e->step(1.0f / 60);
        settled = GeneralFunctions::instance && GeneralFunctions::instance->driveSettled();
        if (GameManager::isGameOver) break;
        for (int i = 0; i < 8; ++i)
            worstGap = std::max(worstGap, std::fabs(lp::distance(d.coach(i), d.ahead(i)) - d.expectedGap(i)));
        // At every station stop that does not end the drive the coaches are set back on their
        // markers.
        if (GameManager::isTrainStop && !wasStopped && !GameManager::isGameCompleted) {
            ++stops;
            bool all = true;
            for (int i = 0; i < 8; ++i)
                all = all && lp::distance(d.coach(i), d.mark(i)) < 1e-3f;
            stopsOnMarks += all;
        }
        wasStopped = GameManager::isTrainStop;
        // Once the last coach is past a junction's siding, no coach took it.
        const float s = info->distanceOf(d.train->transform().position());
        for (size_t j = 0; j < info->junctionFork.size(); ++j)
            if (!checkedJunction[j] &&
                s > info->junctionFork[j] + lp::content::kSidingLength + lp::content::coachBack(7) + 10) {
                checkedJunction[j] = true;
                for (int i = 0; i < 8; ++i)
                    EXPECT_LT(offLine(info->pathPoints, d.coach(i)), 1.0f)
                        << "junction " << j << ", coach " << i;
            }
    }
    ASSERT_TRUE(settled) << GameManager::failReason;
    EXPECT_EQ(GameManager::msgDisplay, GamePlayManager::kTrainReachedSuccessfully);
    EXPECT_EQ(std::count(checkedJunction.begin(), checkedJunction.end(), true),
              static_cast<long>(checkedJunction.size()));
    EXPECT_EQ(stops, static_cast<int>(info->stationNames.size()) - 2);
    EXPECT_EQ(stopsOnMarks, stops);
    EXPECT_LT(worstGap, 0.5f) << "the coaches' spacing held to " << worstGap << " units";
}

INSTANTIATE_TEST_SUITE_P(Levels, CoachRouteDrive, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

TEST(CoachRouteDrive, OnlyTheSelectedTrainsCoachesRun) {
    RouteDrive d(1, 2);
    ASSERT_NE(d.check, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(d.check->Coach_Obj[static_cast<size_t>(i)]->activeSelf(), i < 2) << i;
    const Vec3 parked = d.coach(5);
    GameManager::speed = 40;
    for (int i = 0; i < 60 * 8; ++i)
        d.e->step(1.0f / 60);
    EXPECT_GT(lp::distance(d.coach(1), parked), 50.0f) << "a coach of the train runs";
    EXPECT_EQ(d.coach(5), parked) << "a coach the train does not have stays where it was";
}
