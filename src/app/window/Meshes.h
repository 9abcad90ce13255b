#pragma once
// Shapes drawn by the window, generated in code (no model files). A Renderer names its shape
// by `mesh`; the window knows these names (lower case, sizes in scene units at scale 1):
//
//   box        1 × 1 × 1 cube, centred             sphere     diameter 1, centred
//   cylinder   diameter 1, height 2, centred        plane      10 × 10 on the ground, facing up
//   quad       1 × 1 upright, facing −z             ground     4 km square of grass at y = 0
//   track      the waypoint lists of the object's TrainScript (or of the scene's), see buildTrack
//   platform   station platform 5 wide, 0.9 high, 40 long along z, with an awning
//   engine     locomotive 3 wide, 4.3 high, 16 long along z (front at +z); its body takes the
//              material's colour (the livery); also "locomotive", "train"
//   coach      passenger coach 3 wide, 4 high, 20 long along z, windows down both sides
//   NAME_far   (engine, coach, motorcar, trailercar, signal, lamp) the same shape in a few boxes,
//              drawn in its place far off
//   motorcar   suburban motor car 3 wide, 16 long along z (front at +z, the envelope of
//              "engine"): the driver's cab with a flat front, two windscreens and a head lamp
//              pair, doorways, a pantograph; its body takes the livery
//   trailercar suburban trailer car 3 wide, 20 long along z (the envelope of "coach"), three
//              doorways a side, gangways at both ends; its body takes the livery
//   bufferstop buffer stop at the end of a line, facing −z    signal  colour-light post 6.6 high, lenses at 6.1, 5.3, 4.55
//   lamp       small lamp head (lit in its Light's colour while the Light is on)
//   tree       trunk and crown, about 7 high                    building  8 × 7 × 8 house
//   nameboard  station name board on two posts, 4 wide, facing −z (the text is the object's
//              Label, or its parent's name)
//   tunnel     tunnel mouth and tube 10 long along z
//   stopboard_start, stopboard_end   boards at the two ends of a stopping zone, 3 high, facing
//              −z: a white face (for a Label) in a yellow (start) or red (end) rim
//   stopline   red and white blocks 0.3 wide on the ground along z, 1 long (scale z to a length)
//
// A vertex carries its own colour and a "paint" weight in the colour's fourth channel:
//   0..1 how much the renderer's material colour tints it (1: fully; the livery of a body),
//   2    self-lit (head lamps, windows at night),
//   3    lamp lens: dark, or the colour of the object's Light while it is on.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace lp::window {

struct Vertex {
    float px, py, pz;
    float nx, ny, nz;
    float r, g, b, paint;
};

// An opaque colour, for the shapes made in code.
inline Color rgb(float r, float g, float b) {
    return {r, g, b, 1};
}

inline constexpr float kPaintBody = 1.0f;
inline constexpr float kPaintFixed = 0.0f;
inline constexpr float kPaintSelfLit = 2.0f;
inline constexpr float kPaintLamp = 3.0f;

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    // Bounding sphere of the vertices.
    Vec3 center{};
    float radius = 0;

    bool empty() const { return indices.empty(); }
    void computeBounds();
    void append(const MeshData& other);

    // ---- builders; `outward` picks which side of a face is its front ----
    void triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward, Color col, float paint);
    // Quad with corners a, b, c, d in order around its edge, facing `outward`.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Color col, float paint);
    // Box with half extents `half`, axes x, y, z of the given frame (unit vectors). `faces`
    // picks the sides drawn: bits of kPosX, kNegX, kPosY, kNegY, kPosZ, kNegZ.
    static constexpr int kPosX = 1, kNegX = 2, kPosY = 4, kNegY = 8, kPosZ = 16, kNegZ = 32, kAll = 63;
    void box(Vec3 center, Vec3 half, Color col, float paint, Vec3 ax = Vec3::right(), Vec3 ay = Vec3::up(),
             Vec3 az = Vec3::forward(), int faces = kAll);
    // Only the outward face of a thin panel on a body (a window, a lamp, a band): seen from
    // inside the body (a cab camera) it is not drawn, so the view is not blocked.
    void panel(Vec3 center, Vec3 half, Vec3 outward, Color col, float paint);
    // Cylinder along `axis` (unit) from `base`, with caps.
    void cylinder(Vec3 base, Vec3 axis, float radius, float height, int segments, Color col, float paint);
    void cone(Vec3 base, float radius, float height, int segments, Color col, float paint);
    void sphere(Vec3 center, float radius, int rings, int segments, Color col, float paint);
};

// A face of the scene that is drawn opaque, one-sided (seen from the side `outward` points to)
// and whole: a planar rectangle by its corners in order round its edge. Whatever it stands in
// front of on the screen, seen from that side, need not be drawn (the sky behind a wall).
struct Occluder {
    Vec3 corner[4];
    Vec3 outward;
};
// The face of a box (as MeshData::box lays it) on the side of axis `axis` (0 x, 1 y, 2 z),
// `sign` +1 or -1.
Occluder boxFace(Vec3 center, Vec3 half, Vec3 ax, Vec3 ay, Vec3 az, int axis, float sign);

// The same shape seen from far off: only the triangles at least `minSize` across at their
// narrowest (their least height), so that wires, posts, window bands and ledges drop out.
MeshData withoutSmall(const MeshData& m, float minSize);

// The shape for a mesh name (see the table above), built on first use and kept. Unknown
// names give nullptr. "track" and "ground" are not here: the renderer makes those itself.
const MeshData* namedMesh(const std::string& name);
// The names namedMesh knows.
const std::vector<std::string>& meshNames();

// Track along waypoint lists: a ballast bed, two rails and sleepers. Stretches that more
// than one list shares (the lists of a route run parallel and overlap before a junction)
// are built once. The result is cut into pieces of about `pieceLength` so that what is far
// away can be skipped.
// With a ground height, the ballast bed widens down to it (an embankment where the line runs
// above the ground).
// With `distant`, it also gets the same pieces, one for one, as they are drawn far off: the
// sleepers of each stretch as one band. With `furthest`, as drawn further still: each
// stretch's bed one strip in the colours of ballast, sleepers and rails as they blend.
// With `sleeperPieces`, the sleepers come as pieces of their own, a third of a piece long (to
// be drawn only near the eye), and the pieces have the band of the far form under them.
std::vector<MeshData> buildTrack(const std::vector<const std::vector<Vec3>*>& lists, float pieceLength = 150,
                                 std::optional<float> groundY = std::nullopt,
                                 std::vector<MeshData>* distant = nullptr,
                                 std::vector<MeshData>* furthest = nullptr,
                                 std::vector<MeshData>* sleeperPieces = nullptr);

// Trees and houses beside the lists, kept clear of every track, placed the same way every
// time for the same lists. Pieces as buildTrack.
std::vector<MeshData> buildLineside(const std::vector<const std::vector<Vec3>*>& lists,
                                    float pieceLength = 150);

// A well-mixed 32-bit hash, and a hash as a number in [0, 1): scenery placed "at random" the
// same way every time.
inline uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
inline float unit(uint32_t h) {
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0x1000000);
}

// Rail head height above the waypoints is 0: a train standing on its waypoint stands on the rails.
inline constexpr float kGroundLevel = -0.45f;

} // namespace lp::window
