// The HUD's distance to the stopping point on level 0's real route, driven by the built-in
// driver to its first stop and away from it.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "content/FirstRun.h"
#include "game/Autopilot.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/PlayerPrefs.h"
#include "platform/SceneFile.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "train/TrainScript.h"

namespace {

constexpr float kStep = 1.0f / 60;
constexpr float kScale = 60;    // level 0's scene units per km
constexpr float kTrainHalf = 3; // half the engine's trigger volume along the track
// The distance comes up 150 units before the zone (2.5 km at this scale: more than 600 m).
constexpr float kShownFrom = 150 / kScale * 1000;

struct Shown {
    bool up = false;
    std::string text;
    lp::Color color;
};

Shown stopLabel(lp::Engine& e) {
    Shown s;
    lp::GameObject* o = e.find("StopDistanceLbl");
    const lp::Label* l = o ? o->getComponent<lp::Label>() : nullptr;
    if (l && l->isActiveAndEnabled() && !l->text.empty()) {
        s.up = true;
        s.text = l->text;
        s.color = l->color;
    }
    return s;
}

int metresIn(const std::string& text) {
    int m = -1;
    if (std::sscanf(text.c_str(), "STOP IN %d m", &m) != 1) return -1;
    return m;
}

} // namespace

TEST(StopDistanceScenario, CountsDownToTheZoneTurnsGreenInsideAndGoesAfterDeparture) {
    lp::app::registerAllTypes();
    lp::PlayerPrefs::DeleteAll();
    GameManager::resetAll();
    TrainScript::SavePoint = 0;
    lp::app::SessionOptions o;
    o.contentRoot = LP_CONTENT_DIR;
    o.memoryProfile = true;
    std::string error;
    auto session = lp::app::makeSession(o, &error);
    ASSERT_TRUE(session) << error;
    lp::Engine& e = session->engine;
    lp::content::applyFirstRunValues();
    lp::PlayerPrefs::SetInt(Keys::First_Tutorial, 100);
    lp::PlayerPrefs::SetInt(Keys::First_Tutorial_START_TIME, 100);
    GameManager::levelNo = 0;
    ASSERT_TRUE(e.loadSceneNow("level0", &error)) << error;

    lp::game::Autopilot pilot(e, *session->input);
    bool sawFar = false, sawInside = false, sawGoneAfter = false;
    int countdowns = 0, lastMetres = 1 << 30;
    float worstError = 0;
    for (int frame = 0; frame < 60 * 900 && !sawGoneAfter; ++frame) {
        pilot.beforeFrame();
        e.step(kStep);
        ASSERT_FALSE(GameManager::isGameOver) << GameManager::failReason;
        const auto& stops = pilot.plan().stops;
        ASSERT_FALSE(stops.empty());
        const lp::game::TrackPlan::Stop& first = stops.front();
        const float at = pilot.status().distance;
        const float entry = first.centre - first.half;
        const float exit = first.centre + first.half;
        const float toEntry = (entry - (at + kTrainHalf)) / kScale * 1000; // real metres
        const Shown s = stopLabel(e);

        if (toEntry > kShownFrom + 100) {
            // Far off: nothing shown (the departure has no stopping point of its own).
            if (at > 20) {
                EXPECT_FALSE(s.up) << s.text << " at " << toEntry << " m";
                sawFar = true;
            }
        } else if (toEntry > 20 && toEntry < kShownFrom - 100) {
            ASSERT_TRUE(s.up) << "nothing shown " << toEntry << " m before the zone";
            const int m = metresIn(s.text);
            ASSERT_GE(m, 0) << s.text;
            EXPECT_EQ(m % 10, 0) << s.text;
            EXPECT_LE(m, lastMetres) << "the distance only counts down on the approach";
            lastMetres = m;
            worstError = std::max(worstError, std::abs(m - toEntry));
            ++countdowns;
            EXPECT_GT(s.color.r, s.color.g * 0.9f) << "amber on the approach";
        } else if (at - kTrainHalf > exit + 5) {
            // The whole train has left the zone behind: gone until the next stop comes near.
            EXPECT_FALSE(s.up) << s.text;
            sawGoneAfter = true;
        } else if (GameManager::isTrainStop) {
            EXPECT_EQ(s.text, "IN STOP ZONE");
            EXPECT_GT(s.color.g, s.color.r) << "green inside";
            sawInside = true;
        }
    }
    EXPECT_TRUE(sawFar);
    EXPECT_GT(countdowns, 30);
    EXPECT_LT(worstError, 25.0f) << "metres shown against the track distance to the zone";
    EXPECT_TRUE(sawInside);
    EXPECT_TRUE(sawGoneAfter);
    e.quit();
}
