// The world the window builds round the line from the route's look: the wires and masts of an
// electrified line all along it (and none where it is not electrified), the extra tracks of a
// suburban line kept off the water, and pieces that stay within a triangle budget, each with a
// lighter far form.
#ifdef LP_HAVE_WINDOW
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app/window/Lineside.h"

namespace lp::window {
namespace {

// A straight line 3 km long along +z (waypoints every 4), a station halfway, a creek near the end.
struct Line {
    std::vector<Vec3> path;
    game::LookView look;
    Line() {
        for (int i = 0; i <= 750; ++i)
            path.push_back({0, 0, i * 4.0f});
        look.present = true;
        look.waypointSpacing = 4;
        look.sideTracks = 1;
        look.stations = {0, 1500};
        look.water = {{2200, 2400}};
    }
};

// Is there a vertex within `r` across and in the height band, for every `step` along the line
// (outside the skipped stretch)?
bool everyStretchHas(const std::vector<MeshData>& pieces, float x, float r, float y0, float y1, float step,
                     float length, std::pair<float, float> skip = {0, 0}) {
    std::set<int> bins;
    for (const MeshData& m : pieces)
        for (const Vertex& v : m.vertices)
            if (std::fabs(v.px - x) < r && v.py >= y0 && v.py <= y1)
                bins.insert(static_cast<int>(v.pz / step));
    for (int b = 0; b < static_cast<int>(length / step); ++b) {
        const float z0 = b * step, z1 = z0 + step;
        if (z1 > skip.first && z0 < skip.second) continue;
        if (!bins.count(b)) return false;
    }
    return true;
}

TEST(Lineside, ElectrifiedLineHasWiresAndMastsAllAlong) {
    Line l;
    LinesideWorld w = buildLookLineside(l.path, l.look);
    ASSERT_FALSE(w.near.empty());
    // The contact wire over the line, and mast tops beside it (portals over the four tracks
    // and more here), in every 50 m; over the creek the truss carries the wires.
    EXPECT_TRUE(everyStretchHas(w.near, 0, 0.5f, 5.4f, 5.8f, 50, 2950));
    EXPECT_TRUE(everyStretchHas(w.near, -19.5f, 0.5f, 7.5f, 8.5f, 50, 2950, {2150, 2450}));
    EXPECT_TRUE(everyStretchHas(w.far, 0, 0.5f, 5.4f, 5.8f, 50, 2950));

    l.look.electrified = false;
    LinesideWorld bare = buildLookLineside(l.path, l.look);
    for (const MeshData& m : bare.near)
        for (const Vertex& v : m.vertices)
            ASSERT_FALSE(std::fabs(v.px) < 0.5f && v.py > 5.4f && v.py < 5.8f && (v.pz < 1400 || v.pz > 1650))
                << "a wire at z " << v.pz;
}

TEST(Lineside, SuburbanLineRunsFourToSixAbreastButNotOverTheWater) {
    Line l;
    std::vector<std::vector<Vec3>> drawn = drawnTracks(l.path, l.look);
    std::set<int> across;
    for (const auto& t : drawn)
        for (Vec3 p : t) {
            ASSERT_FALSE(p.z > 2140 && p.z < 2460) << "a drawn track over the creek at z " << p.z;
            if (std::fabs(p.z - 1000) < 1) across.insert(static_cast<int>(std::lround(p.x)));
        }
    const size_t tracks = across.size() + 1 + static_cast<size_t>(l.look.sideTracks);
    EXPECT_GE(tracks, 4u);
    EXPECT_LE(tracks, 6u);
    // A trunk line has only its own tracks; behind the departure they are drawn on (the
    // computer trains' tracks begin at it).
    l.look.setting = "trunk";
    for (const auto& t : drawnTracks(l.path, l.look))
        for (Vec3 p : t)
            ASSERT_LE(p.z, 0.01f);
}

TEST(Lineside, PiecesStayWithinTheTriangleBudgetAndLightenFarOff) {
    Line l;
    // The city's windows and balconies go far off; the hills and villages are coarse already.
    const struct {
        const char* setting;
        float farShare;
    } cases[] = {{"suburban", 0.5f}, {"trunk", 0.7f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        l.look.setting = c.setting;
        l.look.hills = {{400, 900}};
        l.look.tunnels = {{600, 700}};
        LinesideWorld w = buildLookLineside(l.path, l.look);
        ASSERT_EQ(w.near.size(), w.far.size());
        size_t nearTris = 0, farTris = 0, biggest = 0;
        for (size_t i = 0; i < w.near.size(); ++i) {
            nearTris += w.near[i].indices.size() / 3;
            farTris += w.far[i].indices.size() / 3;
            biggest = std::max(biggest, w.near[i].indices.size() / 3);
            EXPECT_LE(w.far[i].indices.size(), w.near[i].indices.size());
        }
        // A piece is about 150 m square: a view holds a handful of near ones and far ones to the fog.
        EXPECT_LE(biggest, 30000u);
        EXPECT_LE(nearTris, 3u * 150000u); // 3 km of line
        EXPECT_LE(static_cast<float>(farTris), c.farShare * static_cast<float>(nearTris));
    }
}

} // namespace
} // namespace lp::window
#endif
