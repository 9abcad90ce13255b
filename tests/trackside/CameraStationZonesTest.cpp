// Tunnel, extra-view and station zones: what each does when the train enters or stands in it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drive/GeneralFunctions.h"
#include "drive/Station_Distance_Count.h"
#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Triggers.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "trackside/ExtraCamera_View.h"
#include "trackside/Train_NextStation.h"
#include "trackside/Tunnel_Camera.h"

namespace {

constexpr float kStep = 1.0f / 60;

// Gives each test a new engine with a train and a second body parked away from the zones, and
// resets the values that outlive an engine. Tests place their zones, move a body in with enter(),
// which also runs the frame that notices it, and then check the result.
class TrackZones : public ::testing::Test {
  protected:
    lp::Engine e;
    lp::GameObject* train = nullptr;
    lp::GameObject* other = nullptr;

    void SetUp() override {
        lp::PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        lp::registerGameTypes();
        // The station index and count are static, so they would carry over from the test before.
        // Tests that need a later station set TotalStation themselves or let a distance counter
        // fill it in.
        Station_Distance_Count::NextStation = 0;
        Station_Distance_Count::TotalStation = 0;
        train = body("Train");
        other = body("AITrain");
    }
    // The callback is static too, and a test may set one that refers to its own local variables.
    // Left in place, it would point at a variable that no longer exists when the next test enters
    // a station.
    void TearDown() override { Train_NextStation::coachPositionReset = nullptr; }

    lp::GameObject* body(const std::string& name) {
        lp::GameObject* o = e.createObject(name);
        o->transform().setPosition({0, 0, -500});
        o->addComponent<lp::Rigidbody>();
        o->addComponent<lp::BoxCollider>();
        return o;
    }
    template <class T> T* zone(const std::string& name, lp::Vec3 at = {0, 0, 0}) {
        lp::GameObject* z = e.createObject(name);
        z->transform().setPosition(at);
        z->addComponent<lp::BoxCollider>()->size = {10, 10, 10};
        return z->addComponent<T>();
    }
    void enter(lp::GameObject* who, lp::Component* z) {
        who->transform().setPosition(z->transform().position());
        e.step(kStep);
    }
    void leave(lp::GameObject* who) {
        who->transform().setPosition({0, 0, -500});
        e.step(kStep);
    }
};

// Three driving cameras and the view button, on a command handler named "AllScripts".
struct Cameras {
    GeneralFunctions* gf;
    std::vector<lp::Camera*> cams;
    lp::Button* viewButton;

    explicit Cameras(lp::Engine& e) {
        lp::GameObject* all = e.createObject("AllScripts");
        gf = all->addComponent<GeneralFunctions>();
        for (int i = 0; i < 3; ++i)
            cams.push_back(e.createObject("Cam" + std::to_string(i))->addComponent<lp::Camera>());
        gf->variousTrainCamera = cams;
        viewButton = e.createObject("CameraBtn")->addComponent<lp::Button>();
        // The handler gets its first frame before the camera is chosen, so whatever it sets up as
        // it starts cannot overwrite the choice made below.
        e.step(kStep);
        // The middle camera is chosen because it is neither the first nor the last. The tunnel
        // view is the last one, so a return to the driver's choice cannot be mistaken for staying
        // in the tunnel view or for falling back to the first camera.
        gf->cameraCounter = 1; // the driver's choice
        for (int i = 0; i < 3; ++i)
            cams[i]->setEnabled(i == 1);
    }
    std::vector<bool> enabled() const {
        std::vector<bool> on;
        for (auto* c : cams)
            on.push_back(c->enabled());
        return on;
    }
};

TEST_F(TrackZones, TunnelZonesSwitchToTheTunnelViewAndBackToTheDriversChoice) {
    Cameras c(e);
    auto* in = zone<Tunnel_Camera>("TunnelIn");
    in->Tunnel_Enter = true;
    auto* out = zone<Tunnel_Camera>("TunnelOut", {0, 0, 40});
    out->Tunnel_Exit = true;
    auto* both = zone<Tunnel_Camera>("TunnelShort", {0, 0, 80});
    both->Tunnel_Enter = both->Tunnel_Exit = true;

    // The flags are checked as a whole list, so a second camera left on would fail as well as a
    // wrong one.
    enter(other, in);
    EXPECT_EQ(c.enabled(), (std::vector<bool>{false, true, false})) << "only the train switches views";

    enter(train, in);
    EXPECT_EQ(c.enabled(), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(c.viewButton->interactable);

    enter(train, out);
    EXPECT_EQ(c.enabled(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(c.viewButton->interactable);

    // Enter and exit on one zone: the driver's camera ends up shown, the button usable.
    enter(train, both);
    EXPECT_EQ(c.enabled(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(c.viewButton->interactable);
}

TEST_F(TrackZones, TunnelZoneWithoutTheCommandHandlerDoesNothing) {
    auto* in = zone<Tunnel_Camera>("TunnelIn");
    in->Tunnel_Enter = in->Tunnel_Exit = true;
    enter(train, in); // no "AllScripts": skipped
    // There is nothing to compare here; the test passes by getting this far without a crash.
    SUCCEED();
}

TEST_F(TrackZones, ExtraViewZonesSwitchTheirCameraObject) {
    lp::GameObject* cam = e.createObject("ScenicCam");
    cam->setActive(false);
    auto* start = zone<ExtraCamera_View>("ViewStart");
    start->START = true;
    start->Camera_Obj = cam;
    auto* stop = zone<ExtraCamera_View>("ViewStop", {0, 0, 40});
    stop->STOP = true;
    stop->Camera_Obj = cam;
    auto* both = zone<ExtraCamera_View>("ViewBoth", {0, 0, 80});
    both->START = both->STOP = true;
    both->Camera_Obj = cam;
    auto* unset = zone<ExtraCamera_View>("ViewUnset", {0, 0, 120});
    unset->START = true;

    enter(other, start);
    EXPECT_FALSE(cam->activeSelf());
    enter(train, start);
    EXPECT_TRUE(cam->activeSelf());
    enter(train, stop);
    EXPECT_FALSE(cam->activeSelf());
    // The view is switched on again first. Otherwise the camera would already be off and a zone
    // that did nothing would pass as well.
    enter(train, start);
    enter(train, both);
    EXPECT_FALSE(cam->activeSelf()) << "stop acts after start";
    enter(train, unset); // no camera object: nothing to switch
    EXPECT_FALSE(cam->activeSelf());
}

TEST_F(TrackZones, StationZoneMovesTheCounterOnUntilTheLastStationAndAlwaysResetsTheCoaches) {
    int resets = 0;
    Train_NextStation::coachPositionReset = [&] { ++resets; };
    // With three stations the last index is 2. The entries take it from 0 to 1 to 2, and the third
    // must leave it there, while the coaches are reset on each of the three.
    Station_Distance_Count::TotalStation = 3;
    auto* a = zone<Train_NextStation>("StationA");
    auto* b = zone<Train_NextStation>("StationB", {0, 0, 40});
    auto* c = zone<Train_NextStation>("StationC", {0, 0, 80});

    enter(other, a);
    EXPECT_EQ(Station_Distance_Count::NextStation, 0);
    EXPECT_EQ(resets, 0);
    enter(train, a);
    enter(train, b);
    EXPECT_EQ(Station_Distance_Count::NextStation, 2);
    enter(train, c); // the last station: the index stays
    EXPECT_EQ(Station_Distance_Count::NextStation, 2);
    EXPECT_EQ(resets, 3);

    // Without the coach checker the entry still moves the counter on.
    Train_NextStation::coachPositionReset = nullptr;
    Station_Distance_Count::NextStation = 0;
    leave(train);
    enter(train, a);
    EXPECT_EQ(Station_Distance_Count::NextStation, 1);
}

TEST_F(TrackZones, StationZoneMovesTheDistanceCounterToTheNextStretch) {
    lp::GameObject* counterObj = e.createObject("Counter");
    auto* counter = counterObj->addComponent<Station_Distance_Count>();
    // The step below takes the station count from this list. The entry needs that count, because a
    // zone moves the index on just while there is a station after the current one.
    counter->Station = {{0, 0, 100}, {0, 0, 300}};
    counter->STATION_KM = {10, 20};
    counter->Train = train;
    e.step(kStep);
    ASSERT_EQ(Station_Distance_Count::TotalStation, 2);
    float before = counter->ROUTE_KM_TOTAL;

    enter(train, zone<Train_NextStation>("StationA", {0, 0, 100}));
    EXPECT_EQ(Station_Distance_Count::NextStation, 1);
    // The amount taken off is the second entry of STATION_KM, 20, and not the 10 of the stretch
    // just finished.
    EXPECT_FLOAT_EQ(counter->ROUTE_KM_TOTAL, before - 20) << "the stretch to the second station began";
}

TEST_F(TrackZones, StandingStillAtTheStoppingPointSavesTheDriveEveryFrame) {
    lp::GameObject* marker = e.createObject("StopHere");
    auto* stop = zone<Train_NextStation>("TrainEndPoint");
    stop->StopHERE_OBJ = marker;
    Station_Distance_Count::TotalStation = 3;
    GameManager::accuracy = 87;
    GameManager::levelNo = 4;

    // The train has to be moving as it enters, so that the checks can tell being in the zone from
    // standing in it. Half a second of frames at speed 1 must save nothing and leave the marker
    // on.
    GameManager::speed = 1;
    enter(train, stop); // entering moves the counter on to station 1
    for (int i = 0; i < 30; ++i)
        e.step(kStep);
    EXPECT_TRUE(marker->activeSelf()) << "the train has not stood still";
    EXPECT_FALSE(lp::PlayerPrefs::HasKey(Keys::SAVE_LAST_STOP));

    GameManager::speed = 0;
    e.step(kStep);
    EXPECT_FALSE(marker->activeSelf());
    // The saved stop is the index after the entry moved it from 0 to 1, not the one the train
    // arrived with.
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::SAVE_LAST_STOP), 1);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::SAVE_LAST_Accuracy), 87);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::SAVE_LAST_LVL_EXIT), 4);

    // Written again in every frame of the stand, with the values of that frame.
    GameManager::accuracy = 86;
    e.step(kStep);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::SAVE_LAST_Accuracy), 86);
}

TEST_F(TrackZones, StandingAtTheStoppingPointOfACompletedRouteClearsTheSave) {
    // An older save is put in place first, so the 0 read at the end has to come from the clearing.
    // The accuracy key was not there before and must not be written either.
    lp::PlayerPrefs::SetInt(Keys::SAVE_LAST_STOP, 2);
    auto* stop = zone<Train_NextStation>("TrainEndPoint");
    stop->StopHERE_OBJ = e.createObject("StopHere");
    GameManager::isGameCompleted = true;
    GameManager::speed = 0;
    enter(train, stop);
    e.step(kStep);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::SAVE_LAST_STOP), 0);
    EXPECT_FALSE(lp::PlayerPrefs::HasKey(Keys::SAVE_LAST_Accuracy));
}

// Three near misses in turn: a marker on a zone with another name, the right name without a
// marker, and a complete stopping point entered by another body. The speed is 0 throughout, so
// standing still cannot be what is lacking.
TEST_F(TrackZones, OnlyTheStoppingPointWithAMarkerSaves) {
    GameManager::speed = 0;
    auto* station = zone<Train_NextStation>("StationA");
    station->StopHERE_OBJ = e.createObject("StopHere");
    auto* bare = zone<Train_NextStation>("TrainEndPoint", {0, 0, 40}); // no marker
    enter(train, station);
    e.step(kStep);
    enter(train, bare);
    e.step(kStep);
    auto* stop = zone<Train_NextStation>("TrainEndPoint", {0, 0, 80});
    stop->StopHERE_OBJ = e.createObject("StopHere2");
    enter(other, stop); // only the train counts
    e.step(kStep);
    EXPECT_FALSE(lp::PlayerPrefs::HasKey(Keys::SAVE_LAST_STOP));
    // Both markers must still be on, since hiding the marker goes together with saving.
    EXPECT_TRUE(station->StopHERE_OBJ->activeSelf());
    EXPECT_TRUE(stop->StopHERE_OBJ->activeSelf());
}

} // namespace
