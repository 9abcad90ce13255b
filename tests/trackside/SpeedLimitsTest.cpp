// The speed band of a drive: the distance schedule of limits, the lower-limit zone, how they
// and the named limit zones overwrite each other, and the speed notice.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "drive/Station_Distance_Count.h"
#include "drive/TrainDetectingScript.h"
#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/SceneFile.h"
#include "platform/Triggers.h"
#include "state/GameManager.h"
#include "trackside/Min_SpeedLimit.h"
#include "trackside/STARTING_SpeedLimit_MIN_MAX.h"
#include "trackside/Speed_Notify.h"

namespace {

constexpr float kStep = 1.0f / 64;

// The band as the scripts leave it: current lower and upper limit, next lower and upper
// limit and the km where the next band begins.
struct Band {
    int min, max, nextMin, nextMax, nextKm;
    bool operator==(const Band&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Band& b) {
    return os << b.min << "-" << b.max << " next " << b.nextMin << "-" << b.nextMax << " at " << b.nextKm;
}
Band band() {
    return {GameManager::speedLimit_Min, GameManager::speedLimit, GameManager::NXT_speedLimit_Min,
            GameManager::NXT_speedLimit, GameManager::NXT_speed_AT_KM};
}

class SpeedBand : public ::testing::Test {
  protected:
    lp::Engine e;
    lp::log::Capture log;

    void SetUp() override {
        lp::PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        lp::registerEngineTypes();
        lp::registerGameTypes();
        Station_Distance_Count::Current_Dist_KM = 0;
    }
    void TearDown() override { Station_Distance_Count::Current_Dist_KM = 0; }

    STARTING_SpeedLimit_MIN_MAX* schedule(std::vector<int> km, std::vector<int> min, std::vector<int> max) {
        auto* s = e.createObject("SpeedSchedule")->addComponent<STARTING_SpeedLimit_MIN_MAX>();
        s->Speed_Change_Timing = std::move(km);
        s->Speed_MIN_VAL = std::move(min);
        s->Speed_MAX_VAL = std::move(max);
        return s;
    }
    // One frame at the given distance driven.
    void at(float km) {
        Station_Distance_Count::Current_Dist_KM = km;
        e.step(kStep);
    }
    lp::GameObject* body(const std::string& name) {
        lp::GameObject* o = e.createObject(name);
        o->transform().setPosition({0, 0, -500});
        o->addComponent<lp::Rigidbody>();
        o->addComponent<lp::BoxCollider>();
        return o;
    }
    template <class T> T* zone(const std::string& name, float z) {
        lp::GameObject* o = e.createObject(name);
        o->transform().setPosition({0, 0, z});
        o->addComponent<lp::BoxCollider>()->size = {10, 10, 10};
        return o->addComponent<T>();
    }
    void pass(lp::GameObject* who, lp::Component* z) {
        who->transform().setPosition(z->transform().position());
        e.step(kStep);
        who->transform().setPosition({0, 0, -500});
        e.step(kStep);
    }
};

} // namespace

// ---- Distance schedule --------------------------------------------------------------------------

TEST_F(SpeedBand, ScheduleSetsEachBandAtItsDistanceAndAnnouncesTheNext) {
    GameManager::speedLimit = 120; // left by the previous drive
    GameManager::speedLimit_Min = 5;
    auto* s = schedule({0, 10, 25}, {0, 30, 40}, {50, 100, 80});

    struct Frame {
        float km;
        Band expect;
        int index;
    };
    const std::vector<Frame> frames = {
        {0, {0, 50, 30, 100, 10}, 1},     // a first distance of 0 applies in the first frame
        {9.99f, {0, 50, 30, 100, 10}, 1}, // not yet
        {10, {30, 100, 40, 80, 25}, 2},   // at the distance itself
        {24.5f, {30, 100, 40, 80, 25}, 2},
        {25, {40, 80, 40, 80, 25}, 3},  // the last band: "next" already shows it
        {500, {40, 80, 40, 80, 25}, 3}, // finished
    };
    for (const Frame& f : frames) {
        at(f.km);
        EXPECT_EQ(band(), f.expect) << "at " << f.km << " km";
        EXPECT_EQ(s->indexNo(), f.index) << "at " << f.km << " km";
    }

    // Once finished the schedule writes nothing: a limit set by a zone stays.
    GameManager::speedLimit = 20;
    at(600);
    EXPECT_EQ(GameManager::speedLimit, 20);
}

TEST_F(SpeedBand, ScheduleCatchesUpOneEntryPerFrameAfterAJump) {
    // A resumed drive: the schedule is created with the distance already past every entry.
    Station_Distance_Count::Current_Dist_KM = 30;
    schedule({0, 10, 25}, {0, 30, 40}, {50, 100, 80});
    at(30);
    EXPECT_EQ(band(), (Band{0, 50, 30, 100, 10}));
    at(30);
    EXPECT_EQ(band(), (Band{30, 100, 40, 80, 25}));
    at(30);
    EXPECT_EQ(band(), (Band{40, 80, 40, 80, 25}));
}

TEST_F(SpeedBand, EmptyOrShortListsWriteOnlyCompleteBands) {
    GameManager::speedLimit = 77;
    GameManager::speedLimit_Min = 7;
    const Band before = band();
    schedule({}, {10}, {90});
    at(1000);
    at(1000);
    EXPECT_EQ(band(), before) << "an empty schedule never writes";
    EXPECT_TRUE(log.warnings().empty());

    // Limits missing for the second entry: the first band applies without announcing an
    // incomplete one, and the schedule ends there with a warning.
    lp::GameObject* first = lp::findObject("SpeedSchedule");
    ASSERT_NE(first, nullptr);
    first->setActive(false);
    schedule({0, 10}, {20}, {60, 90});
    at(0);
    EXPECT_EQ(band(), (Band{20, 60, before.nextMin, before.nextMax, before.nextKm}));
    at(50);
    at(50);
    EXPECT_EQ(band(), (Band{20, 60, before.nextMin, before.nextMax, before.nextKm}));
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("Speed_MIN_VAL has 1"), std::string::npos) << log.warnings()[0];
}

TEST_F(SpeedBand, ShortLimitListsInASceneAreReportedWhenItLoads) {
    const auto doc = nlohmann::json::parse(R"({"objects": [{"name": "AllScripts", "components": [
        {"type": "STARTING_SpeedLimit_MIN_MAX", "Speed_Change_Timing": [0, 12, 30],
         "Speed_MIN_VAL": [0, 30, 40], "Speed_MAX_VAL": [50, 100]}]}]})");
    std::string error;
    ASSERT_TRUE(lp::SceneFiles::loadJson(e, doc, ".", "scenes/level1.json", error)) << error;
    ASSERT_EQ(log.warnings().size(), 1u);
    const std::string w = log.warnings()[0];
    EXPECT_NE(w.find("'AllScripts'"), std::string::npos) << w;
    EXPECT_NE(w.find("Speed_MAX_VAL 2"), std::string::npos) << w;

    at(100);
    at(100);
    at(100);
    EXPECT_EQ(band(), (Band{30, 100, 30, 100, 12})) << "the entry without an upper limit is not applied";
    EXPECT_EQ(log.warnings().size(), 1u) << "reported once";
}

// ---- The three writers of the band --------------------------------------------------------------

TEST_F(SpeedBand, LastWriterWinsBetweenScheduleLimitZonesAndLowerLimitZones) {
    lp::GameObject* train = body("Train");
    lp::GameObject* aiTrain = body("AITrain");
    schedule({0, 5}, {10, 20}, {100, 90});
    auto* limit80 = zone<TrainDetectingScript>("80", 100);
    auto* lower = zone<Min_SpeedLimit>("MinLimit", 200);
    lower->Min_Speed_Limit = 35;

    at(0);
    EXPECT_EQ(band(), (Band{10, 100, 20, 90, 5}));

    pass(train, limit80); // a named limit zone sets the upper limit only
    EXPECT_EQ(band(), (Band{10, 80, 20, 90, 5}));

    pass(aiTrain, lower); // a computer train changes nothing
    EXPECT_EQ(band(), (Band{10, 80, 20, 90, 5}));

    pass(train, lower); // the lower-limit zone sets the lower limit only
    EXPECT_EQ(band(), (Band{35, 80, 20, 90, 5}));

    at(5); // the next schedule entry sets both
    EXPECT_EQ(band(), (Band{20, 90, 20, 90, 5}));
}

// ---- Speed notice -------------------------------------------------------------------------------

TEST_F(SpeedBand, SpeedNoticeRegistersItselfAndShowsOnlyThroughItsRoutine) {
    lp::GameObject* notice = e.createObject("SpeedNotice");
    notice->setActive(false);
    lp::GameObject* carrier = e.createObject("SpeedNotify");
    auto* n = carrier->addComponent<Speed_Notify>();
    n->Speed_Obj = notice;
    EXPECT_EQ(Speed_Notify::instance, n);

    ASSERT_TRUE(n->callMethod("Call_Notify"));
    e.step(kStep);
    EXPECT_FALSE(notice->activeSelf()) << "the notice call has no effect";

    ASSERT_TRUE(n->StartCoroutine("Delay_False"));
    EXPECT_TRUE(notice->activeSelf());
    const double shown = e.time();
    while (e.time() < shown + 2.9)
        e.step(kStep);
    EXPECT_TRUE(notice->activeSelf());
    while (e.time() < shown + 3.1)
        e.step(kStep);
    EXPECT_FALSE(notice->activeSelf());

    e.destroy(carrier);
    e.step(kStep);
    EXPECT_EQ(Speed_Notify::instance, nullptr);
}
