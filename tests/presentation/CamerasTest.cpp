// The touch-driven cameras, driven as a player does: a finger on the scene's touch pad, through
// the input path, with the pad's events bound to the camera's operations.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Media.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "presentation/TouchScreen_Control.h"
#include "presentation/Vantor_CameraOrbit.h"

namespace {

constexpr float kStep = 1.0f / 60;

// A full-screen touch pad with its drag, finger-down and finger-up events bound to `target`.
lp::TouchPad* pad(lp::Engine& e, lp::GameObject* target, bool withFingerEvents) {
    lp::GameObject* o = e.createObject("LookPad");
    auto* rt = o->addComponent<lp::RectTransform>();
    rt->size = {lp::kReferenceWidth, lp::kReferenceHeight};
    auto* p = o->addComponent<lp::TouchPad>();
    p->sensitivity = 0.05f;
    p->onDrag.push_back(lp::Binding{target, "PlayerRotation", {}});
    if (withFingerEvents) {
        p->onFingerDown.push_back(lp::Binding{target, "Touch_Down", {}});
        p->onFingerUp.push_back(lp::Binding{target, "Touch_UP", {}});
    }
    return p;
}

struct OrbitScene {
    lp::Engine e;
    lp::Input input{e};
    lp::GameObject* train = nullptr;
    lp::GameObject* cam = nullptr;
    Vantor_CameraOrbit* orbit = nullptr;

    OrbitScene() {
        lp::registerEngineTypes();
        lp::registerGameTypes();
        train = e.createObject("Train");
        train->transform().setPosition({5, 0, 40});
        cam = e.createObject("OrbitCamera");
        cam->addComponent<lp::Camera>();
        orbit = cam->addComponent<Vantor_CameraOrbit>();
        orbit->target = train;
        orbit->distance = 12;
        pad(e, cam, true);
        e.step(kStep);
    }
    // One swipe of the finger across the pad in a single frame: down, move by (dx, dy), up.
    void swipe(float dx, float dy) {
        input.pointerDown({640, 360});
        input.pointerMove({640 + dx, 360 + dy});
        input.pointerUp({640 + dx, 360 + dy});
        e.step(kStep);
    }
};

TEST(OrbitCamera, StartsBehindAndAboveTheTargetAtItsFixedDistance) {
    OrbitScene s;
    EXPECT_FLOAT_EQ(s.orbit->yaw(), -25);
    EXPECT_FLOAT_EQ(s.orbit->pitch(), 0);
    lp::Vec3 rel = s.cam->transform().position() - s.train->transform().position();
    EXPECT_NEAR(std::sqrt(rel.x * rel.x + rel.z * rel.z), 12, 1e-3);
    EXPECT_NEAR(rel.y, 2, 1e-3);
    // The camera looks at the target's side of the circle: the target lies ahead of it.
    EXPECT_GT(lp::dot(s.cam->transform().forward(),
                      s.train->transform().position() - s.cam->transform().position()),
              0);
}

TEST(OrbitCamera, CoastsToAStopAfterTheFingerLifts) {
    OrbitScene s;
    // A swipe of 8 pixels right and 2 up: drag amounts 0.4 and 0.1, a yaw rate of 1.2 a frame.
    s.swipe(8, 2);
    float yawAfterSwipe = s.orbit->yaw();
    ASSERT_NEAR(s.orbit->yawRate(), 1.2f, 1e-4);
    std::vector<float> rates;
    std::vector<float> yaws{yawAfterSwipe};
    for (int i = 0; i < 30; ++i) {
        s.e.step(kStep);
        rates.push_back(s.orbit->yawRate());
        yaws.push_back(s.orbit->yaw());
    }
    // From the next frame on, the yaw rate shrinks by 0.1 a frame and is 0 once a step leaves it
    // at 0.1 or less; the pitch rate (0.1) was gone at the first step.
    const std::vector<float> expected{1.1f, 1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.0f};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(rates[i], expected[i], 1e-4) << "frame " << i;
    EXPECT_FLOAT_EQ(s.orbit->pitchRate(), 0);
    // Every late update turned the camera by the rate of its frame, then it stood still.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(yaws[i + 1] - yaws[i], expected[i], 1e-3) << "frame " << i;
    lp::Vec3 stopped = s.cam->transform().position();
    for (int i = 0; i < 5; ++i)
        s.e.step(kStep);
    EXPECT_TRUE(lp::approx(s.cam->transform().position(), stopped));
    // Still at its distance from the target, whatever the turn.
    lp::Vec3 rel = stopped - s.train->transform().position();
    EXPECT_NEAR(rel.x * rel.x + rel.y * rel.y + rel.z * rel.z, 12 * 12 + 2 * 2, 1e-2);
}

TEST(OrbitCamera, PitchStaysWithinItsLimitsAndYawIsNeverWrapped) {
    OrbitScene s;
    for (int i = 0; i < 40; ++i)
        s.swipe(200, 200); // up: pitch down
    EXPECT_FLOAT_EQ(s.orbit->pitch(), -20);
    EXPECT_GT(s.orbit->yaw(), 360); // turned round several times, not wrapped
    for (int i = 0; i < 40; ++i)
        s.swipe(0, -200);
    EXPECT_FLOAT_EQ(s.orbit->pitch(), 80);
}

TEST(OrbitCamera, WithoutATargetTheLateUpdateNeverMovesIt) {
    OrbitScene s;
    s.orbit->target = nullptr;
    s.cam->transform().setPosition({1, 2, 3});
    s.swipe(40, 0);
    for (int i = 0; i < 10; ++i)
        s.e.step(kStep);
    EXPECT_TRUE(lp::approx(s.cam->transform().position(), {1, 2, 3}));
}

TEST(LookAroundCamera, TiltStopsAtStraightUpAndStraightDown) {
    lp::registerEngineTypes();
    lp::registerGameTypes();
    lp::Engine e;
    lp::Input input(e);
    lp::GameObject* cab = e.createObject("CabCamera");
    auto* look = cab->addComponent<TouchScreen_Control>();
    pad(e, cab, false);
    e.step(kStep);
    // A sideways drag turns it about its vertical axis, with no roll.
    input.pointerDown({640, 100});
    input.pointerMove({840, 100});
    e.step(kStep);
    lp::Vec3 euler = cab->transform().localRotation().eulerAngles();
    EXPECT_NEAR(euler.y, 60, 1e-2); // 200 px: a drag amount of 10, 60 degrees
    EXPECT_NEAR(std::fmod(euler.z + 360, 360.0f), 0, 1e-2);
    // A long upward drag, one frame at a time: 20 px a frame is a drag amount of 1, 6 degrees of tilt.
    float y = 100;
    for (int i = 0; i < 5; ++i) {
        y += 20;
        input.pointerMove({840, y});
        e.step(kStep);
    }
    euler = cab->transform().localRotation().eulerAngles();
    EXPECT_NEAR(euler.x, 330, 1e-2); // tilted up by 30 (-30 as Euler angles report it)
    EXPECT_NEAR(euler.y, 60, 1e-2);
    EXPECT_NEAR(std::fmod(euler.z + 360, 360.0f), 0, 1e-2);
    for (int i = 0; i < 30; ++i) {
        y += 20;
        input.pointerMove({840, y});
        e.step(kStep);
    }
    EXPECT_FLOAT_EQ(look->tilt(), 90);
    EXPECT_NEAR(cab->transform().localRotation().eulerAngles().x, 270, 1e-2);
    // And all the way down.
    for (int i = 0; i < 60; ++i) {
        y -= 20;
        input.pointerMove({840, y});
        e.step(kStep);
    }
    input.pointerUp({840, y});
    e.step(kStep);
    EXPECT_FLOAT_EQ(look->tilt(), -90);
    EXPECT_NEAR(cab->transform().localRotation().eulerAngles().x, 90, 1e-2);
}

} // namespace
