// The cars' far forms stand in their place far off: the same envelope, in far fewer triangles.
#ifdef LP_HAVE_WINDOW
#include <string>

#include <gtest/gtest.h>

#include "app/window/Meshes.h"

namespace lp::window {
namespace {

TEST(RollingStock, FarFormsKeepTheEnvelopeInFewerTriangles) {
    for (const char* name : {"engine", "coach", "motorcar", "trailercar"}) {
        SCOPED_TRACE(name);
        const MeshData* near = namedMesh(name);
        const MeshData* far = namedMesh(std::string(name) + "_far");
        ASSERT_TRUE(near && far);
        EXPECT_LT(far->indices.size() * 5, near->indices.size());
        EXPECT_LT(distance(near->center, far->center), 1.0f);
        EXPECT_NEAR(near->radius, far->radius, 1.5f);
        // Sensible for a train of nine cars and a few computer trains on screen at once.
        EXPECT_LT(near->indices.size() / 3, 2000u);
    }
}

} // namespace
} // namespace lp::window
#endif
