// The cars' far forms stand in their place far off: the same envelope, in far fewer triangles.
#ifdef LP_HAVE_WINDOW
#include <string>

#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "app/window/Meshes.h"
#include "content/RouteBuilder.h"
#include "platform/Engine.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/SceneFile.h"
#include "state/GameManager.h"
#include "state/Keys.h"

namespace lp::window {
namespace {

// And the lineside's signals and lamps, drawn far down the line in their far forms too.
TEST(RollingStock, FarFormsKeepTheEnvelopeInFewerTriangles) {
    struct Case {
        const char* name;
        size_t fewer; // at least this many times fewer triangles
    } cases[] = {{"engine", 5}, {"coach", 5}, {"motorcar", 5}, {"trailercar", 5}, {"signal", 3}, {"lamp", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshData* near = namedMesh(c.name);
        const MeshData* far = namedMesh(std::string(c.name) + "_far");
        ASSERT_TRUE(near && far);
        EXPECT_LT(far->indices.size() * c.fewer, near->indices.size());
        EXPECT_LT(distance(near->center, far->center), 1.0f);
        EXPECT_NEAR(near->radius, far->radius, 1.5f);
        // Sensible for a train of nine cars and a few computer trains on screen at once.
        EXPECT_LT(near->indices.size() / 3, 2000u);
    }
}

// The player's train on a suburban line: a motor car and trailer cars, in the livery of the
// train type in use (type 1 the route's own colours); a computer train is a local too.
TEST(RollingStock, ThePlayersTrainWearsTheLiveryOfItsType) {
    struct Case {
        int type;
        Color livery;
    } cases[] = {{1, {0x9b / 255.0f, 0x23 / 255.0f, 0x35 / 255.0f, 1}},
                 {3, {0x2e / 255.0f, 0x7d / 255.0f, 0x32 / 255.0f, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        app::registerAllTypes();
        PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, c.type);
        Engine engine;
        std::string error;
        content::addRouteSource(engine, LP_CONTENT_DIR);
        ASSERT_TRUE(engine.loadSceneNow("level0", &error)) << error;
        engine.step(1.0f / 60);
        const Scene& scene = *engine.currentScene();
        GameObject* coach = SceneFiles::findPath(scene, "Coaches/Coach1");
        ASSERT_NE(coach, nullptr);
        coach->setActive(true);
        engine.step(1.0f / 60);
        for (const char* path : {"Train/EngineBody", "Coaches/Coach1"}) {
            SCOPED_TRACE(path);
            const Renderer* r = SceneFiles::findPath(scene, path)->getComponent<Renderer>();
            ASSERT_NE(r, nullptr);
            ASSERT_FALSE(r->materials.empty());
            const Color got = r->materials[0].color;
            EXPECT_NEAR(got.r, c.livery.r, 0.01f);
            EXPECT_NEAR(got.g, c.livery.g, 0.01f);
            EXPECT_NEAR(got.b, c.livery.b, 0.01f);
        }
        EXPECT_EQ(SceneFiles::findPath(scene, "Train/EngineBody")->getComponent<Renderer>()->mesh,
                  "motorcar");
        EXPECT_EQ(coach->getComponent<Renderer>()->mesh, "trailercar");
        const GameObject* other = SceneFiles::findPath(scene, "ComputerTrain1/AITrain/Body");
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->getComponent<Renderer>()->mesh, "motorcar");
        engine.quit();
    }
}

} // namespace
} // namespace lp::window
#endif
