// The window draws the people and road vehicles of the scenery by instancing: a whole crowd in
// a handful of draw calls, each figure standing where its object is, walkers facing the way
// they walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/window/CrowdRenderer.h"
#include "app/window/GameWindow.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Media.h"
#include "platform/Registry.h"
#include "presentation/Character_Animation.h"

namespace {

using lp::window::GameWindow;

// A person of the platform: its pose clip and the flag of the figure script that plays it.
lp::GameObject* person(lp::Engine& e, lp::Vec3 pos, const char* clip, bool walk) {
    lp::GameObject* o = e.createObject("Passenger");
    o->transform().setPosition(pos);
    auto* a = o->addComponent<lp::Animation>();
    a->clips.push_back(lp::AnimationClip{clip, 1, true, {}, {}});
    auto* c = o->addComponent<Character_Animation>();
    (walk ? c->Walk : c->Stand_Talk) = true;
    return o;
}

TEST(CrowdWindow, AWholeCrowdTakesAFewDrawCalls) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    lp::app::registerAllTypes();
    lp::Engine engine;
    lp::Input input(engine);
    GameWindow window;
    std::string error;
    lp::window::WindowConfig c;
    c.resizable = false;
    c.vsync = false;
    if (!window.open(c, error)) GTEST_SKIP() << "no OpenGL window here: " << error;
    window.attach(engine, &input);
    auto* cam = engine.createObject("Camera");
    cam->transform().setPosition({0, 1.6f, -8});
    cam->addComponent<lp::Camera>()->fieldOfView = 60;
    // 200 people in rows before the camera, every other one walking, and a bus.
    for (int i = 0; i < 200; ++i)
        person(engine, {-4.75f + 0.5f * static_cast<float>(i % 20), 0, 1.5f * static_cast<float>(i / 20)},
               i % 2 ? "walking" : "talk", i % 2 == 1);
    lp::GameObject* bus = engine.createObject("Bus");
    bus->transform().setPosition({0, 0, 40});
    bus->addComponent(lp::Registry::find("MoveCar")->create());
    person(engine, {0, 0, -20}, "talk", false);
    engine.step(1.0f / 60);
    window.render(0.25);
    window.present();

    const auto& stats = window.sceneStats();
    EXPECT_EQ(stats.figuresDrawn, 201);
    // All in view, and one draw call per pose shape in use (men and women apart), not one per
    // figure; one behind the camera is not drawn at all.
    EXPECT_LE(stats.drawCalls, 2 * static_cast<int>(lp::window::FigureShape::Count) + 10);
}

TEST(CrowdWindow, WalkersStepOnlyWhileWalking) {
    lp::game::FigureView walker{nullptr, "person", "walk", true};
    std::vector<lp::window::FigureShape> seen;
    for (double t = 0; t < 1; t += 0.05)
        seen.push_back(lp::window::figureShape(walker, t, 0.3f));
    EXPECT_NE(std::find(seen.begin(), seen.end(), lp::window::FigureShape::WalkA), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), lp::window::FigureShape::WalkB), seen.end());
    // A walker whose walk flag is off (or a walk clip on a figure that does not walk) stands.
    walker.moving = false;
    EXPECT_EQ(lp::window::figureShape(walker, 0.5, 0), lp::window::FigureShape::Stand);
}

} // namespace

// Further off a person takes fewer triangles, in the same place and size: the pose's envelope
// is kept from near to distant.
TEST(CrowdWindow, FarPeopleTakeFewerTrianglesInTheSameEnvelope) {
    using lp::window::FigureShape;
    for (int s = 0; s < static_cast<int>(FigureShape::Car); ++s)
        for (bool female : {false, true}) {
            SCOPED_TRACE(std::to_string(s) + (female ? " woman" : " man"));
            const auto& near = lp::window::figureMesh(static_cast<FigureShape>(s), female, 0);
            const auto& far = lp::window::figureMesh(static_cast<FigureShape>(s), female, 1);
            const auto& distant = lp::window::figureMesh(static_cast<FigureShape>(s), female, 2);
            EXPECT_LT(far.indices.size(), near.indices.size());
            EXPECT_LT(distant.indices.size() * 3, near.indices.size());
            EXPECT_LT(lp::distance(distant.center, near.center), 0.25f);
            EXPECT_NEAR(distant.radius, near.radius, 0.3f);
        }
}
