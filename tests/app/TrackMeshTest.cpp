// The track's far form: the same pieces, one for one and in the same place, in far fewer
// triangles (far off the sleepers blend into one band).
#ifdef LP_HAVE_WINDOW
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/window/Meshes.h"

namespace lp::window {
namespace {

TEST(TrackMesh, FarFormMatchesTheNearPiecesInFewerTriangles) {
    // A main line 500 long with a curve, and a side track beside part of it.
    std::vector<Vec3> main, side;
    for (int i = 0; i <= 250; ++i) {
        float z = i * 2.0f;
        main.push_back({i > 150 ? (i - 150) * (i - 150) * 0.01f : 0.0f, 0, z});
    }
    for (int i = 20; i <= 120; ++i)
        side.push_back({4.5f, 0, i * 2.0f});
    std::vector<const std::vector<Vec3>*> lists{&main, &side};

    std::vector<MeshData> distant, furthest;
    std::vector<MeshData> near = buildTrack(lists, 150, std::nullopt, &distant, &furthest);
    ASSERT_GE(near.size(), 3u);
    ASSERT_EQ(near.size(), distant.size());
    ASSERT_EQ(near.size(), furthest.size());
    for (size_t i = 0; i < near.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(distance(near[i].center, distant[i].center), 1.0f);
        EXPECT_NEAR(near[i].radius, distant[i].radius, 1.0f);
        EXPECT_LT(distant[i].indices.size() * 2, near[i].indices.size());
        // The furthest form: the same stretch, one strip a segment.
        EXPECT_LT(distance(near[i].center, furthest[i].center), 1.0f);
        EXPECT_LE(furthest[i].indices.size() * 4, distant[i].indices.size());
    }
    // Without asking for the far form the near pieces are the same.
    std::vector<MeshData> alone = buildTrack(lists, 150);
    ASSERT_EQ(alone.size(), near.size());
    for (size_t i = 0; i < near.size(); ++i)
        EXPECT_EQ(alone[i].indices.size(), near[i].indices.size());
}

// Far off the points of a straight stretch are left out: a piece of straight track is one
// stretch in each far form however closely its points lie, while a curve keeps enough of them.
TEST(TrackMesh, FarFormsTakeStraightStretchesWhole) {
    std::vector<Vec3> straight, curve;
    for (int i = 0; i <= 300; ++i)
        straight.push_back({0, 0, i * 0.5f}); // two pieces of 75, three points a metre
    for (int i = 0; i <= 150; ++i) {
        const float a = i * 0.5f / 60.0f; // 75 of a curve of radius 60
        curve.push_back({1000 + 60 * (1 - std::cos(a)), 0, 60 * std::sin(a)});
    }
    std::vector<MeshData> distant, furthest;
    std::vector<const std::vector<Vec3>*> lists{&straight};
    std::vector<MeshData> near = buildTrack(lists, 75, std::nullopt, &distant, &furthest);
    ASSERT_EQ(distant.size(), 2u);
    for (size_t i = 0; i < distant.size(); ++i) {
        SCOPED_TRACE(i);
        // Ballast top and shoulders, the sleepers' band, both sides of both rails; one strip.
        EXPECT_EQ(distant[i].indices.size(), 8u * 6);
        EXPECT_EQ(furthest[i].indices.size(), 6u);
        EXPECT_NEAR(distant[i].radius, near[i].radius, 1.0f);
    }
    lists = {&curve};
    buildTrack(lists, 1000, std::nullopt, &distant, &furthest);
    ASSERT_EQ(distant.size(), 1u);
    const size_t stretches = distant[0].indices.size() / (8 * 6);
    EXPECT_GT(stretches, 10u); // a chord of 75 would stray 12 from the curve
    EXPECT_LT(stretches, 150u);
    EXPECT_LT(furthest[0].indices.size() / 6, stretches);
}

// Asked for apart, the sleepers come in pieces a third as long (drawn only near the eye), and
// the pieces have the sleepers' band under them instead: nothing else moves.
TEST(TrackMesh, SleepersApartInShorterPieces) {
    std::vector<Vec3> straight;
    for (int i = 0; i <= 300; ++i)
        straight.push_back({0, 0, i * 0.5f}); // 150 along z: two pieces of 75
    std::vector<const std::vector<Vec3>*> lists{&straight};
    std::vector<MeshData> distant, furthest, sleepers;
    const std::vector<MeshData> together = buildTrack(lists, 75);
    const std::vector<MeshData> apart = buildTrack(lists, 75, std::nullopt, &distant, &furthest, &sleepers);
    ASSERT_EQ(apart.size(), together.size());
    ASSERT_EQ(sleepers.size(), apart.size() * 3);
    size_t before = 0, after = 0;
    for (size_t i = 0; i < apart.size(); ++i) {
        before += together[i].indices.size();
        after += apart[i].indices.size();
    }
    for (const MeshData& s : sleepers) {
        after += s.indices.size();
        EXPECT_NEAR(s.radius, 12.5f, 1.5f); // half of 25 along the line
    }
    // The same sleepers, rails and ballast, and one band a piece (a straight piece is one stretch).
    EXPECT_EQ(after, before + apart.size() * 6);
}

// Further off still a piece keeps only what is big enough to see: a wall stays whole, a wire,
// a post and a window band go.
TEST(TrackMesh, DistantFormKeepsTheBigShapesAndDropsTheSmall) {
    MeshData m;
    m.box({0, 5, 0}, {10, 5, 6}, Color::white(), kPaintFixed);          // a block of flats
    m.box({0, 7, -6.01f}, {9, 0.5f, 0.01f}, Color::white(), kPaintFixed); // a window band
    m.box({20, 4, 0}, {0.15f, 4, 0.15f}, Color::white(), kPaintFixed);    // a mast
    m.box({0, 6, 30}, {0.03f, 0.03f, 40}, Color::white(), kPaintFixed);   // a wire
    m.computeBounds();
    MeshData d = withoutSmall(m, 1.3f);
    EXPECT_EQ(d.indices.size(), 36u); // the block's twelve triangles
    EXPECT_EQ(d.vertices.size(), 24u);
    for (uint32_t i : d.indices)
        EXPECT_LT(i, d.vertices.size());
    EXPECT_NEAR(d.center.y, 5, 0.1f);
    EXPECT_TRUE(withoutSmall(MeshData{}, 1.3f).empty());
}

} // namespace
} // namespace lp::window
#endif
