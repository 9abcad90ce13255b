/*
 * Builds the scenery beside a line from its sampled path and a LookView: wires and masts, city
 * blocks, stations, hills with tunnel portals, truss bridges and villages. buildLookLineside runs
 * a Builder through these steps, which place shapes in frames taken from frameAt and append them
 * to a shared Grid in a near and a far form; take then hands the meshes and occluders over, so it
 * comes last. Variation comes from hashes of counters, not from a random generator with state.
 * drawnTracks uses the same Builder for its track layout, so rails and masts agree on where a
 * track lies. skyFor stands apart and picks light and colours.
 */
#include "app/window/Lineside.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace lp::window {

namespace {

// Track k on the left lies at lateral -5.5 * k, so the second is at -11. The own track is at 0 and
// right is positive.
constexpr float kTrackGap = 5.5f;    // between two tracks side by side
constexpr float kRightTrack = 11.5f; // a suburban line's extra track behind its platforms
constexpr float kMastSpacing = 45;   // between two masts along the line
// Measured from the path's height, as is the catenary. Code that works in a frame standing on the
// ground has to subtract kGroundLevel from both.
constexpr float kContactY = 5.6f;    // the contact wire above the rails
constexpr float kCatenaryY = 6.8f;   // the catenary at the masts
// How far past a fork the extra tracks stay away on the siding's side, 240 in all. sidingNear adds
// a margin of its own to it.
constexpr float kSidingReach = 160 + 80;
constexpr float kBehind = 180; // the world goes on this far behind the departure (its coaches stand there)

// An S-shaped step from 0 at a to 1 at b, flat at both ends and clamped outside. For a = 0, b =
// 100, x = 25: t = 0.25 and the result is 0.0625 * 2.5 = 0.156. a and b must differ, since their
// distance is the divisor.
float smooth(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

using Stretches = std::vector<std::pair<float, float>>;
// True inside any of the stretches, each widened by margin at both ends, with the ends themselves
// left out. For a stretch from 100 to 200 and margin 60, d = 45 counts and d = 40 does not. An
// empty list gives false.
bool within(const Stretches& v, float d, float margin) {
    for (const auto& [a, b] : v)
        if (d > a - margin && d < b + margin) return true;
    return false;
}
bool nearAny(const std::vector<float>& v, float d, float margin) {
    for (float x : v)
        if (std::fabs(d - x) < margin) return true;
    return false;
}

// Paint of the city: pastel and weathered walls, as the blocks along the line have them.
const Color kWalls[] = {rgb(0.93f, 0.86f, 0.7f),  rgb(0.86f, 0.62f, 0.55f), rgb(0.68f, 0.8f, 0.82f),
                        rgb(0.95f, 0.93f, 0.88f), rgb(0.78f, 0.84f, 0.66f), rgb(0.92f, 0.76f, 0.45f),
                        rgb(0.72f, 0.7f, 0.74f),  rgb(0.84f, 0.72f, 0.82f), rgb(0.62f, 0.6f, 0.55f)};
const Color kGlass = rgb(0.16f, 0.2f, 0.26f);
// Used with kPaintSelfLit for lit windows, shop fronts and lamps, so they keep their glow at dusk.
const Color kLit = rgb(1.0f, 0.82f, 0.45f);
const Color kSteel = rgb(0.5f, 0.53f, 0.56f);
const Color kWire = rgb(0.16f, 0.15f, 0.14f);
const Color kConcrete = rgb(0.7f, 0.68f, 0.63f);

// A local frame on the ground: x along `ax`, y up, z along `az`.
struct Frame {
    // ax and az are meant to be level unit vectors at right angles. Height goes along the world's
    // up, so things placed in a frame stand upright even where the line climbs.
    Vec3 o, ax, az;
    Vec3 at(float x, float y, float z) const { return o + ax * x + Vec3::up() * y + az * z; }
};

// A box in a frame, centred at (x, y, z) with half extents h.
void boxIn(MeshData& m, const Frame& f, Vec3 c, Vec3 h, Color col, int faces = MeshData::kAll) {
    // The centre is given in the frame and turned into world space by at, while h stays as lengths
    // along ax, up and az. Callers mask out faces that will not be seen, to save triangles.
    m.box(f.at(c.x, c.y, c.z), h, col, kPaintFixed, f.ax, Vec3::up(), f.az, faces);
}
// As boxIn, but the caller chooses the paint value, which is how a part is made self-lit.
void boxLit(MeshData& m, const Frame& f, Vec3 c, Vec3 h, Color col, float paint, int faces) {
    m.box(f.at(c.x, c.y, c.z), h, col, paint, f.ax, Vec3::up(), f.az, faces);
}

// A thin bar from a to b (chords, braces): its four long sides; a wire (`thin`): the two that
// face down and to the right, all a thread of a few pixels shows.
void rod(MeshData& m, Vec3 a, Vec3 b, float r, Color col, bool thin = false) {
    Vec3 d = b - a;
    float len = d.length();
    // Ends that nearly coincide give no direction: without this the division below would be by
    // zero.
    if (len < 1e-4f) return;
    Vec3 az = d / len;
    Vec3 ax = cross(Vec3::up(), az);
    // A vertical bar is parallel to up, so the cross product vanishes; any level axis will do, and
    // right is taken.
    if (ax.sqrLength() < 1e-6f) ax = Vec3::right();
    ax = ax.normalized();
    Vec3 ay = cross(az, ax);
    // The bar's length runs along the local z, hence len / 2 as the third half extent. The two end
    // caps are left out in either form.
    m.box((a + b) * 0.5f, {r, r, len * 0.5f}, col, kPaintFixed, ax, ay, az,
          thin ? MeshData::kPosX | MeshData::kNegY
               : MeshData::kPosX | MeshData::kNegX | MeshData::kPosY | MeshData::kNegY);
}

// A tree as seen from afar: its crown as an eight-sided blob.
void farTree(MeshData& m, Vec3 c, float r, Color col) {
    // The crown reaches r above its centre but only 0.6 r below, so it looks flatter underneath.
    const Vec3 top = c + Vec3{0, r, 0}, bottom = c - Vec3{0, r * 0.6f, 0};
    const Vec3 ring[4] = {c + Vec3{r, 0, 0}, c + Vec3{0, 0, r}, c + Vec3{-r, 0, 0}, c + Vec3{0, 0, -r}};
    for (int i = 0; i < 4; ++i) {
        Vec3 a = ring[i], b = ring[(i + 1) % 4];
        // The fourth argument points outwards: from the centre to the middle of the ring's edge,
        // tilted up by r / 2 here and down for the lower half.
        m.triangle(a, b, top, (a + b) * 0.5f - c + Vec3{0, r * 0.5f, 0}, col, kPaintFixed);
        m.triangle(a, b, bottom, (a + b) * 0.5f - c - Vec3{0, r * 0.5f, 0}, col, kPaintFixed);
    }
}

// Pieces by where they stand, a near and a far form each.
struct Grid {
    // Edge of a square cell on the ground plane. It is a divisor, so it must be greater than zero.
    float size;
    std::map<std::pair<int, int>, std::pair<MeshData, MeshData>> cells;
    // Looking up a cell creates it with two empty meshes when it is new, which is why take has to
    // skip empty ones. The references stay good while other cells are added, because std::map does
    // not move its elements.
    std::pair<MeshData, MeshData>& at(Vec3 p) {
        // floor, not a plain cast: with size 150, x = -10 belongs to cell -1. A cast would round
        // towards zero and put it in cell 0 together with x = 10.
        return cells[{static_cast<int>(std::floor(p.x / size)), static_cast<int>(std::floor(p.z / size))}];
    }
    MeshData& near(Vec3 p) { return at(p).first; }
    MeshData& far(Vec3 p) { return at(p).second; }
    void both(Vec3 p, const MeshData& m) {
        auto& c = at(p);
        c.first.append(m);
        c.second.append(m);
    }
};

struct Builder {
    // References to the caller's data, not copies, so a Builder must not outlive the path and the
    // look it was made from.
    const std::vector<Vec3>& path;
    const game::LookView& look;
    Grid grid;
    std::vector<Occluder> occluders;
    // spacing is declared before length because members are initialised in this order and length
    // is computed from spacing.
    float spacing, length;
    bool suburban;
    std::vector<float> leftDrawn; // laterals of the drawn tracks on the left (negative)
    float minLateral = 0;         // the leftmost track there can be

    // The path must not be empty, since size() - 1 would wrap round; both functions that make a
    // Builder turn away paths of fewer than two points. 101 points at a spacing of 10 give a
    // length of 1000.
    Builder(const std::vector<Vec3>& p, const game::LookView& l, float piece)
        : path(p), look(l), grid{piece, {}}, spacing(std::max(0.01f, l.waypointSpacing)),
          length(static_cast<float>(p.size() - 1) * spacing), suburban(l.setting == "suburban") {
        const int side = std::max(0, l.sideTracks);
        if (suburban) {
            // Fills the left side up to three tracks, with at least one extra. No side tracks:
            // three extras at -5.5, -11 and -16.5. One side track: two, at -11 and -16.5. Three
            // side tracks: still one, at -22.
            const int extra = std::max(1, 3 - side);
            for (int k = 1; k <= extra; ++k)
                leftDrawn.push_back(-kTrackGap * static_cast<float>(side + k));
        }
        // Counts side tracks and extras together, so it is the outer edge even at distances where
        // the extras are not laid. city keeps its left wall clear of it.
        minLateral = -kTrackGap * static_cast<float>(side + static_cast<int>(leftDrawn.size()));
    }

    LineFrame at(float d) const { return frameAt(path, spacing, d); }
    // lateral is positive to the right of travel. y is counted from the path's height: the default
    // puts the origin on the ground, and passing 0 puts it at path height, where the wire heights
    // are measured from.
    Frame frame(float d, float lateral, float y = kGroundLevel) const {
        LineFrame f = at(d);
        return {f.pos + f.right * lateral + Vec3{0, y, 0}, f.right, f.dir}; // x across, z along
    }

    // Is a drawn track at `lateral` laid at distance d?
    bool drawnAt(float lateral, float d) const {
        if (!suburban || d < -kBehind || d > length) return false;
        // The extra tracks stop well before a hill, water or a tunnel, so cuttings, trusses and
        // portals need no room for them.
        if (within(look.hills, d, 300) || within(look.water, d, 60) || within(look.tunnels, d, 120))
            return false;
        for (size_t i = 0; i < look.forks.size(); ++i) {
            // A fork without a side letter counts as 'R'.
            const char side = i < look.forkSides.size() ? look.forkSides[i] : 'R';
            const bool sidingRight = side == 'L'; // the siding runs on straight, away from the turn
            // Just the extras on the siding's side give way. With a fork at 1000 marked 'L' the
            // siding is on the right, so the track at 11.5 is missing between 920 and 1240 while
            // those on the left stay.
            if ((lateral > 0) == sidingRight && d > look.forks[i] - 80 && d < look.forks[i] + kSidingReach)
                return false;
        }
        return true;
    }
    // The laterals of the tracks at d, left to right.
    std::vector<float> tracksAt(float d) const {
        // The own track and the side tracks are put in without a test, so the list is never empty;
        // mast and bridge rely on that when they take its front and back.
        std::vector<float> t;
        for (float l : leftDrawn)
            if (drawnAt(l, d)) t.push_back(l);
        for (int k = std::max(0, look.sideTracks); k >= 1; --k)
            t.push_back(-kTrackGap * static_cast<float>(k));
        t.push_back(0);
        if (drawnAt(kRightTrack, d)) t.push_back(kRightTrack);
        // The extras were added nearest first, so the list is out of order until now. After
        // sorting, the front is the leftmost track and the back the rightmost.
        std::sort(t.begin(), t.end());
        return t;
    }
    // City reaches past both ends of the path, from 220 behind the departure to 150 beyond the
    // end, so the view does not run out of houses there. It opens up near hills, tunnels, water
    // and crossings.
    bool cityAt(float d) const {
        return suburban && d > -kBehind - 40 && d < length + 150 && !within(look.hills, d, 500) &&
               !within(look.tunnels, d, 250) && !within(look.water, d, 90) && !nearAny(look.crossings, d, 35);
    }
    // The same test as in drawnAt, for a whole side (-1 or 1) and 120 wider at both ends. For a
    // fork at 1000 it holds between 880 and 1360, leaving walls and houses clear of the siding.
    bool sidingNear(float d, int side) const {
        for (size_t i = 0; i < look.forks.size(); ++i) {
            const char s = i < look.forkSides.size() ? look.forkSides[i] : 'R';
            if ((side > 0) == (s == 'L') && d > look.forks[i] - 120 && d < look.forks[i] + kSidingReach + 120)
                return true;
        }
        return false;
    }

    // ---- overhead wires ----
    void wires() {
        if (!look.electrified) return;
        const float wireR = 0.028f;
        std::vector<float> masts;
        // Starts at 8 - 180 = -172 and steps by 45, so the masts behind the departure fall into
        // the same rhythm as those ahead and one stands at 8.
        for (float d = 8 - 4 * kMastSpacing; d < length; d += kMastSpacing)
            masts.push_back(d);
        for (size_t i = 0; i < masts.size(); ++i) {
            const float d = masts[i];
            const std::vector<float> lats = tracksAt(d);
            // In a tunnel or over water the mast is left out, but the wires below are still strung
            // through.
            const bool hidden = within(look.tunnels, d, 3) || within(look.water, d, 12);
            if (!hidden) mast(d, lats);
            // A span needs a mast position at its far end, so the last one gets no wires onwards.
            if (i + 1 >= masts.size()) continue;
            const float e = masts[i + 1];
            for (float l : lats) {
                // Tells the extra tracks, which can end, from the own and side tracks, which do
                // not. With one side track the limit is -5.6: -5.5 is a side track, -11 an extra.
                // The 0.1 absorbs rounding.
                const bool drawn = l > 0.1f || l < -kTrackGap * static_cast<float>(look.sideTracks) - 0.1f;
                // lats was taken at d, so the track is known to lie there; testing the far end and
                // the middle as well keeps a wire from running on over bare ground.
                if (drawn && (!drawnAt(l, e) || !drawnAt(l, (d + e) / 2))) continue;
                const float mid = (d + e) / 2;
                Vec3 a = frame(d, l, 0).o, b = frame(e, l, 0).o, c = frame(mid, l, 0).o;
                MeshData& m = grid.near(c);
                // Stagger the contact wire a little from side to side, as it is pulled.
                const float z0 = (i % 2 ? 0.2f : -0.2f), z1 = -z0;
                // Even spans go from -0.2 to 0.2 and odd ones back, so each span begins at the
                // offset where the one before it ended.
                Vec3 ra = at(d).right, rb = at(e).right;
                Vec3 ca = a + ra * z0 + Vec3{0, kContactY, 0}, cb = b + rb * z1 + Vec3{0, kContactY, 0};
                rod(m, ca, cb, wireR, kWire, true);
                // The sag is drawn as two straight pieces, from 6.8 at the masts down to 6.3 in
                // the middle.
                Vec3 ta = a + Vec3{0, kCatenaryY, 0}, tb = b + Vec3{0, kCatenaryY, 0},
                     tm = c + Vec3{0, kCatenaryY - 0.5f, 0};
                rod(m, ta, tm, wireR, kWire, true);
                rod(m, tm, tb, wireR, kWire, true);
                for (float k : {0.3f, 0.7f}) {
                    // Finds the catenary's point above the dropper on the right half of the sag.
                    // At k = 0.3 it lies 0.6 of the way to the middle, at height 6.8 - 0.3 = 6.5;
                    // k = 0.7 gives the same height on the other half.
                    Vec3 top = k < 0.5f ? lerp(ta, tm, k * 2) : lerp(tm, tb, (k - 0.5f) * 2);
                    rod(m, lerp(ca, cb, k), top, 0.012f, kWire, true);
                }
                // Far off the wires are less than a pixel thick: one thin line each.
                MeshData& f = grid.far(c);
                rod(f, ca, cb, wireR * 2.2f, kWire, true);
            }
        }
    }

    // lats must be sorted and not empty, as tracksAt returns it. The outer two tracks decide where
    // the supports stand.
    void mast(float d, const std::vector<float>& lats) {
        const float left = lats.front(), right = lats.back();
        // One support standing on the ground at the given lateral: a concrete foot, a post and a
        // narrower, deeper web through it, so its outline is not a plain box.
        auto pole = [&](MeshData& m, float lateral, float height) {
            Frame f = frame(d, lateral);
            boxIn(m, f, {0, 0.35f, 0}, {0.45f, 0.35f, 0.45f}, kConcrete);
            boxIn(m, f, {0, height / 2, 0}, {0.16f, height / 2, 0.12f}, kSteel,
                  MeshData::kAll & ~MeshData::kNegY);
            boxIn(m, f, {0, height / 2, 0}, {0.05f, height / 2, 0.2f}, kSteel,
                  MeshData::kPosZ | MeshData::kNegZ | MeshData::kPosX | MeshData::kNegX);
        };
        // The own track's point picks the cell for the whole structure, so a portal that crosses a
        // cell border still ends up in one piece.
        Vec3 here = frame(d, 0).o;
        MeshData near, far;
        if (lats.size() >= 3) {
            // A portal across every track: two masts and a lattice beam.
            const float l0 = left - 3.0f, r0 = right + 3.0f, h = 8.4f;
            for (MeshData* m : {&near, &far}) {
                pole(*m, l0, h);
                pole(*m, r0, h);
            }
            Frame f = frame(d, 0);
            const float mid = (l0 + r0) / 2, half = (r0 - l0) / 2;
            for (float y : {7.35f, 8.15f})
                for (MeshData* m : {&near, &far})
                    boxIn(*m, f, {mid, y, 0}, {half, 0.1f, 0.12f}, kSteel);
            // Each turn draws one diagonal up and one down over 2.4, between the two chords at
            // 7.35 and 8.15. Only the near form has this lattice.
            for (float x = l0 + 1.2f; x < r0 - 0.6f; x += 2.4f) {
                Vec3 a = f.at(x, 7.35f, 0), b = f.at(x + 1.2f, 8.15f, 0);
                rod(near, a, b, 0.04f, kSteel, true);
                rod(near, b, f.at(x + 2.4f, 7.35f, 0), 0.04f, kSteel, true);
            }
            for (float l : lats) {
                Frame t = frame(d, l);
                // The hanger starts at the underside of the lower chord, 7.35 - 0.1, and ends at
                // the catenary. The wire heights are counted from the path, the frame from the
                // ground, hence the subtraction.
                rod(near, t.at(0, 7.25f, 0), t.at(0, kCatenaryY - kGroundLevel, 0), 0.035f, kSteel);
                rod(near, t.at(-0.6f, 6.3f - kGroundLevel, 0), t.at(0.6f, 6.3f - kGroundLevel, 0), 0.04f,
                    kSteel);
                rod(near, t.at(0, 6.3f - kGroundLevel, 0), t.at(0, kContactY - kGroundLevel, 0), 0.025f,
                    kSteel);
            }
        } else {
            // A mast beside each outer track with a cantilever reaching over it.
            for (float l : {right, left}) {
                // With a single track left and right are the same value; stopping here keeps a
                // second mast from being built on the same spot.
                if (l == left && lats.size() == 1) break;
                // The right track's mast stands to its right, the left one's to its left, 3 away.
                // For tracks at -5.5 and 0 the masts are at -8.5 and 3. Multiplying by s mirrors
                // the arms.
                const float s = l == right ? 1.0f : -1.0f; // the mast's side
                const float x = l + 3.0f * s, h = 7.8f;
                for (MeshData* m : {&near, &far})
                    pole(*m, x, h);
                Frame f = frame(d, 0);
                // Turns a height above the path into one above the ground, which is where this
                // frame stands.
                auto y = [](float above) { return above - kGroundLevel; };
                // Stay (top tube), register arm (under it) and the diagonal brace.
                rod(near, f.at(x, y(kCatenaryY + 0.15f), 0), f.at(l - 0.6f * s, y(kCatenaryY + 0.15f), 0),
                    0.05f, kSteel);
                rod(near, f.at(x, y(kContactY + 0.4f), 0), f.at(l, y(kContactY + 0.05f), 0), 0.045f, kSteel);
                rod(near, f.at(x, y(7.6f), 0), f.at(l, y(kCatenaryY + 0.15f), 0), 0.04f, kSteel);
                rod(near, f.at(l, y(kCatenaryY + 0.15f), 0), f.at(l, y(kContactY + 0.05f), 0), 0.03f, kSteel);
                // Insulators near the mast.
                for (float yy : {kCatenaryY + 0.15f, kContactY + 0.38f})
                    boxIn(near, f, {x - 0.45f * s, y(yy), 0}, {0.18f, 0.09f, 0.09f}, rgb(0.55f, 0.3f, 0.2f));
                // From afar the whole cantilever is one bar between mast and track, 3 long.
                boxIn(far, f, {(x + l) / 2, y(kCatenaryY + 0.15f), 0}, {std::fabs(x - l) / 2, 0.06f, 0.06f},
                      kSteel);
            }
        }
        grid.near(here).append(near);
        grid.far(here).append(far);
    }

    // ---- city blocks and walls ----
    void building(float d, float lateral, int side, float width, float depth, int floors, uint32_t h,
                  bool detailed) {
        // The origin is the middle of the front wall at ground level, so z = 0 is the front,
        // negative z comes towards the line and the block extends to z = depth.
        Frame f = frame(d, lateral);
        f.az = f.ax * static_cast<float>(side); // away from the line
        // Has to follow the line above, which still needs the old ax. Up to here ax pointed across
        // the line.
        f.ax = cross(Vec3::up(), f.az);         // along it
        // Four floors give 4 * 3 + 0.6 = 12.6.
        const float storey = 3.0f, height = floors * storey + 0.6f;
        // The 9 is the number of colours in kWalls and must follow it when that list changes.
        const Color wall = kWalls[h % 9];
        const Color trim = rgb(wall.r * 0.8f, wall.g * 0.8f, wall.b * 0.8f);
        MeshData& near = grid.near(f.o);
        MeshData& far = grid.far(f.o);
        for (MeshData* m : {&near, &far})
            boxIn(*m, f, {0, height / 2, depth / 2}, {width / 2, height / 2, depth / 2}, wall,
                  MeshData::kAll & ~MeshData::kNegY & ~MeshData::kPosZ);
        // Its front and its ends hide the sky behind the block.
        for (auto [axis, sign] : {std::pair{2, -1.0f}, {0, -1.0f}, {0, 1.0f}})
            occluders.push_back(boxFace(f.at(0, height / 2, depth / 2), {width / 2, height / 2, depth / 2},
                                        f.ax, Vec3::up(), f.az, axis, sign));
        // The parapet round the roof (near only: far off it is part of the roof line).
        boxIn(near, f, {0, height + 0.25f, depth / 2}, {width / 2 - 0.2f, 0.25f, depth / 2 - 0.2f}, trim,
              MeshData::kPosY | MeshData::kNegZ | MeshData::kPosX | MeshData::kNegX);
        const bool dusk = look.time == "dusk";
        // One window column for about 3.2 of width, at least two. A front 14 wide gives 4 columns
        // and a step of 3.5, with their middles at -5.25, -1.75, 1.75 and 5.25.
        const int across = std::max(2, static_cast<int>(width / 3.2f));
        const float step = width / static_cast<float>(across);
        const bool balconies = unit(hash32(h + 11)) < 0.6f;
        // Ground floor: shop shutters in bright paint.
        for (int i = 0; i < across; ++i) {
            const float x = -width / 2 + step * (i + 0.5f);
            // Each shop gets its own hash, and the shifts below take other bits of it, so that
            // colour and light do not simply follow the first choice.
            uint32_t k = hash32(h + 101 + static_cast<uint32_t>(i));
            Color shutter = unit(k) < 0.5f ? rgb(0.3f, 0.32f, 0.35f) : kWalls[(k >> 8) % 9];
            if (dusk && unit(k >> 3) < 0.5f)
                boxLit(near, f, {x, 1.2f, -0.01f}, {step * 0.4f, 1.0f, 0.01f}, kLit, kPaintSelfLit,
                       MeshData::kNegZ);
            else
                boxIn(near, f, {x, 1.2f, -0.01f}, {step * 0.4f, 1.0f, 0.01f}, shutter, MeshData::kNegZ);
        }
        // A canopy over the shops, reaching 0.7 out from the wall towards the line.
        boxIn(near, f, {0, 2.55f, -0.35f}, {width / 2, 0.08f, 0.35f}, trim,
              MeshData::kPosY | MeshData::kNegY | MeshData::kNegZ);
        // Starts at 1 because the ground floor already has its shutters. y is the middle of the
        // storey: 4.5 on the first floor.
        for (int fl = 1; fl < floors; ++fl) {
            const float y = fl * storey + 1.5f;
            // Far off: a band of windows a floor, standing out from the wall by more than the
            // depth buffer tells apart a few hundred metres away (unseen from there).
            boxIn(far, f, {0, y, -0.08f}, {width / 2 - 0.6f, 0.6f, 0.04f}, kGlass, MeshData::kNegZ);
            if (!detailed) { // seen from afar only: the same bands near
                boxIn(near, f, {0, y, -0.01f}, {width / 2 - 0.6f, 0.6f, 0.01f}, kGlass, MeshData::kNegZ);
                continue;
            }
            for (int i = 0; i < across; ++i) {
                const float x = -width / 2 + step * (i + 0.5f);
                // fl * 17 + i differs for every window of the block as long as there are no more
                // than 17 columns; a front 23 wide has 7.
                uint32_t k = hash32(h * 31 + static_cast<uint32_t>(fl * 17 + i));
                const bool lit = dusk ? unit(k) < 0.55f : unit(k) < 0.06f;
                Color glass = lit ? kLit : (unit(k >> 4) < 0.2f ? rgb(0.45f, 0.3f, 0.25f) : kGlass);
                boxLit(near, f, {x, y, -0.01f}, {step * 0.3f, 0.7f, 0.01f}, glass,
                       lit ? kPaintSelfLit : kPaintFixed, MeshData::kNegZ);
                // Far off the lit ones still show on the band.
                if (lit)
                    boxLit(far, f, {x, y, -0.18f}, {step * 0.3f, 0.6f, 0.04f}, glass, kPaintSelfLit,
                           MeshData::kNegZ);
                // Balconies join windows in pairs, 0 with 1 and 2 with 3. With an odd number of
                // columns the last window has no partner and stays without.
                if (balconies && i % 2 == 0 && i + 1 < across) {
                    // A balcony over two windows: its floor slab and its railing wall.
                    const float bx = x + step / 2;
                    boxIn(near, f, {bx, y - 0.95f, -0.5f}, {step * 0.95f, 0.5f, 0.5f}, trim,
                          MeshData::kPosY | MeshData::kNegZ);
                }
            }
            // Side windows: one band a floor.
            for (float sx : {-1.0f, 1.0f}) {
                // The bands stand 0.01 outside the end walls so the two surfaces do not coincide,
                // and stop 1.2 short of the corners.
                boxIn(near, f, {sx * (width / 2 + 0.01f), y, depth / 2}, {0.01f, 0.6f, depth / 2 - 1.2f},
                      kGlass, sx > 0 ? MeshData::kPosX : MeshData::kNegX);
            }
        }
        if (unit(hash32(h + 23)) < 0.55f) // a water tank on the roof
            for (MeshData* m : {&near, &far})
                boxIn(*m, f, {width * 0.25f, height + 1.3f, depth * 0.6f}, {1.0f, 0.8f, 1.0f},
                      rgb(0.12f, 0.13f, 0.16f), MeshData::kAll & ~MeshData::kNegY);
    }

    void city() {
        if (!suburban) return;
        // The right wall is at 17.5. The left one is 6 beyond the outermost track, at -22.5 when
        // there are no side tracks.
        const float wallRight = kRightTrack + 6.0f, wallLeft = minLateral - 6.0f;
        for (int side : {-1, 1}) {
            const float wallAt = side > 0 ? wallRight : wallLeft;
            // The boundary wall, with gaps at stations' foot of the overbridge and at crossings.
            for (float d = -kBehind - 30; d < length + 100; d += 8) {
                // Both ends of an 8 long panel must lie in the city, so no panel sticks out into a
                // gap.
                if (!cityAt(d) || !cityAt(d + 8) || sidingNear(d, side)) continue;
                // On the right the station building covers laterals 12.5 to 27.5, across the
                // wall's line at 17.5, so the wall stops 95 either side of a station.
                if (side > 0 && nearAny(look.stations, d, 95)) continue;
                // The end of one panel is computed just like the start of the next, so neighbours
                // meet without a gap in a curve.
                Frame a = frame(d, wallAt), b = frame(d + 8, wallAt);
                Vec3 up{0, 2.2f, 0};
                const Vec3 toLine = a.ax * static_cast<float>(-side);
                MeshData& m = grid.near(a.o);
                m.quad(a.o, b.o, b.o + up, a.o + up, toLine, rgb(0.82f, 0.8f, 0.74f), kPaintFixed);
                // The dark strip at the wall's foot is moved 0.01 towards the line; in the same
                // plane the two would flicker.
                m.quad(a.o + toLine * 0.01f, b.o + toLine * 0.01f, b.o + Vec3{0, 0.5f, 0} + toLine * 0.01f,
                       a.o + Vec3{0, 0.5f, 0} + toLine * 0.01f, toLine, rgb(0.4f, 0.38f, 0.35f), kPaintFixed);
                Vec3 back = a.ax * (0.25f * static_cast<float>(side));
                m.quad(a.o + up, b.o + up, b.o + up + back, a.o + up + back, Vec3::up(),
                       rgb(0.7f, 0.68f, 0.62f), kPaintFixed);
                grid.far(a.o).quad(a.o, b.o, b.o + up, a.o + up, toLine, rgb(0.8f, 0.78f, 0.72f),
                                   kPaintFixed);
            }
            // Rows of mid-rise blocks behind it, and towers further back.
            const float rows[][2] = {{std::fabs(wallAt) + 4, 0}, {std::fabs(wallAt) + 24, 1}};
            // The first number is the distance from the line, without a sign, and the second tells
            // the front row (0) from the row behind it (1), which also changes the hash and the
            // number of floors.
            for (const auto& row : rows) {
                uint32_t n = 0;
                for (float d = -kBehind - 20; d < length + 120;) {
                    // n counts skipped blocks too, so leaving one out at a station or crossing
                    // does not alter the looks of those after it.
                    uint32_t h = hash32(static_cast<uint32_t>(side * 7919) ^
                                        (static_cast<uint32_t>(row[1]) << 20) ^ n++);
                    const float width = 9 + unit(h) * 14, gap = 1 + unit(hash32(h + 1)) * 4;
                    const float mid = d + width / 2;
                    // Moves on before the tests below; the loop has no step of its own, so a
                    // continue ahead of this line would never end it.
                    d += width + gap;
                    if (!cityAt(mid) || sidingNear(mid, side)) continue;
                    // Half the width is added so that the block's end, not its middle, keeps 40
                    // away from the station: a block 20 wide needs 50.
                    if (side > 0 && nearAny(look.stations, mid, 40 + width / 2))
                        continue; // the station building
                    const int floors = row[1] == 0 ? 3 + static_cast<int>(unit(hash32(h + 2)) * 4)
                                                   : 5 + static_cast<int>(unit(hash32(h + 2)) * 6);
                    const float depth = 10 + unit(hash32(h + 3)) * 6;
                    const float lateral = (row[0] + unit(hash32(h + 4)) * 3) * static_cast<float>(side);
                    building(mid, lateral, side, width, depth, floors, h, true);
                }
            }
            uint32_t n = 0;
            for (float d = -kBehind; d < length + 200;) {
                // Other constants than for the rows, so the towers do not repeat the sequence of
                // the blocks in front. n starts again from 0 for each side.
                uint32_t h = hash32(static_cast<uint32_t>(side * 104729) ^ 0x5bd1e995u ^ n++);
                const float width = 16 + unit(h) * 12;
                const float mid = d + width / 2;
                // Towers stand at least 20 apart, with up to 60 more. As with the rows, the step
                // has to come before the continue.
                d += width + 20 + unit(hash32(h + 1)) * 60;
                if (!cityAt(mid)) continue;
                const int floors = 10 + static_cast<int>(unit(hash32(h + 2)) * 12);
                const float lateral =
                    (std::fabs(wallAt) + 70 + unit(hash32(h + 4)) * 60) * static_cast<float>(side);
                // Passing false leaves out single windows and balconies. At this distance bands of
                // glass will do.
                building(mid, lateral, side, width, 16, floors, h, false);
            }
        }
    }

    // ---- stations: a building and a foot overbridge ----
    void stations() {
        for (size_t i = 0; i < look.stations.size(); ++i) {
            const float d = look.stations[i];
            // The middle of the station building across the line. bridge uses the same two sums
            // less 7.5, half the building's width, so that its deck ends at the building's front;
            // change them together.
            const float right = suburban ? kRightTrack + 8.5f : 13.0f;
            // The station building behind the platforms.
            {
                Frame f = frame(d - 10, right);
                MeshData m;
                const Color wall = suburban ? rgb(0.86f, 0.8f, 0.66f) : rgb(0.9f, 0.78f, 0.55f);
                const Color roof = rgb(0.55f, 0.22f, 0.16f);
                boxIn(m, f, {0, 3.2f, 0}, {7.5f, 3.2f, 14.0f}, wall, MeshData::kAll & ~MeshData::kNegY);
                boxIn(m, f, {0, 6.7f, 0}, {8.1f, 0.3f, 14.6f}, roof, MeshData::kAll & ~MeshData::kNegY);
                boxIn(m, f, {0, 7.6f, 0}, {2.4f, 0.9f, 3.0f}, wall, MeshData::kAll & ~MeshData::kNegY);
                boxIn(m, f, {0, 8.6f, 0}, {2.7f, 0.15f, 3.3f}, roof, MeshData::kAll & ~MeshData::kNegY);
                for (int k = 0; k < 8; ++k) {
                    // Eight bays from -12.25 to 12.25, on the side facing the line. The doors and
                    // windows stand 0.01 proud of the wall at -7.5.
                    const float z = -12.25f + k * 3.5f;
                    boxIn(m, f, {-7.51f, 2.0f, z}, {0.01f, 1.3f, 0.7f}, rgb(0.3f, 0.22f, 0.15f),
                          MeshData::kNegX);
                    boxIn(m, f, {-7.51f, 4.9f, z}, {0.01f, 0.7f, 0.6f}, kGlass, MeshData::kNegX);
                }
                grid.both(f.o, m);
            }
            // Lamp posts along the platform (lit at dusk).
            const bool dusk = look.time == "dusk";
            // Eight lamps from 70 before the station's distance to 35 after it. Their frame is
            // lifted 0.9 above the ground, and the arm points to the left, over the track side.
            for (float z = -70; z <= 35; z += 15) {
                Frame f = frame(d + z, 6.6f, kGroundLevel + 0.9f);
                MeshData m;
                boxIn(m, f, {0, 2.0f, 0}, {0.06f, 2.0f, 0.06f}, kSteel, MeshData::kAll & ~MeshData::kNegY);
                boxIn(m, f, {-0.35f, 4.0f, 0}, {0.4f, 0.04f, 0.05f}, kSteel);
                boxLit(m, f, {-0.6f, 3.93f, 0}, {0.22f, 0.05f, 0.1f}, dusk ? kLit : rgb(0.9f, 0.9f, 0.85f),
                       dusk ? kPaintSelfLit : kPaintFixed, MeshData::kAll);
                grid.both(f.o, m);
            }
            // On a line that is not suburban the first station gets no footbridge.
            if (i == 0 && !suburban) continue;
            bridge(d + 26);
        }
    }

    void bridge(float d) {
        std::vector<float> lats = tracksAt(d);
        const float l0 = lats.front() - 4.0f;
        const float r0 = suburban ? kRightTrack + 8.5f - 7.5f : 13.0f - 7.5f;
        Frame f = frame(d, 0);
        MeshData m;
        // The deck lies 8 above the path, turned into a height above the ground, where this frame
        // stands.
        const float deck = 8.0f - kGroundLevel;
        const Color c = rgb(0.74f, 0.72f, 0.68f), roofC = rgb(0.3f, 0.42f, 0.48f);
        const float mid = (l0 + r0) / 2, half = (r0 - l0) / 2;
        boxIn(m, f, {mid, deck, 0}, {half, 0.25f, 1.6f}, c);
        for (float s : {-1.0f, 1.0f}) // parapets
            boxIn(m, f, {mid, deck + 0.75f, s * 1.55f}, {half, 0.5f, 0.06f}, c);
        for (float s : {-1.0f, 1.0f}) // roof posts along both sides
            for (float x = l0 + 0.3f; x <= r0; x += 3.0f)
                boxIn(m, f, {x, deck + 1.9f, s * 1.5f}, {0.06f, 0.7f, 0.06f}, kSteel);
        boxIn(m, f, {mid, deck + 2.7f, 0}, {half + 0.3f, 0.08f, 1.95f}, roofC);
        // Columns between the tracks.
        std::vector<float> cols = {l0 + 0.6f, r0 - 0.6f};
        // A column goes midway between neighbouring tracks more than 4 apart: for tracks at -5.5
        // and 0 it stands at -2.75.
        for (size_t k = 0; k + 1 < lats.size(); ++k)
            if (lats[k + 1] - lats[k] > 4) cols.push_back((lats[k] + lats[k + 1]) / 2);
        // This column carries the deck where the stairs begin; x = 4.6 is also the middle of the
        // stairs below.
        cols.push_back(4.6f);
        for (float x : cols)
            boxIn(m, f, {x, deck / 2, 0}, {0.3f, deck / 2, 0.3f}, c, MeshData::kAll & ~MeshData::kNegY);
        // Stairs down onto the platform, along the line.
        {
            // top is the deck's upper surface. foot is 0.02 above the 0.9 at which the lamp posts
            // stand, so the lower end does not share a plane with the platform.
            const float x = 4.6f, top = deck + 0.25f, foot = 0.9f + 0.02f;
            Vec3 a0 = f.at(x - 1.1f, top, -1.6f), a1 = f.at(x + 1.1f, top, -1.6f);
            Vec3 b0 = f.at(x - 1.1f, foot, -15.0f), b1 = f.at(x + 1.1f, foot, -15.0f);
            m.quad(a0, a1, b1, b0, Vec3::up(), c, kPaintFixed);
            // The same four corners facing down. A quad shows on one side, so the flight, and each
            // side wall below, is drawn twice.
            m.quad(a0, a1, b1, b0, -Vec3::up(), rgb(0.5f, 0.48f, 0.45f), kPaintFixed);
            for (float s : {-1.15f, 1.15f}) {
                Vec3 p0 = f.at(x + s, top, -1.6f), p1 = f.at(x + s, foot, -15.0f);
                // s serves twice: as the offset from the middle of the stairs and, by its sign, as
                // the direction outwards.
                Vec3 out = f.ax * s;
                m.quad(p0, p1, p1 + Vec3{0, 1.0f, 0}, p0 + Vec3{0, 1.0f, 0}, out, c, kPaintFixed);
                m.quad(p0, p1, p1 + Vec3{0, 1.0f, 0}, p0 + Vec3{0, 1.0f, 0}, -out, c, kPaintFixed);
            }
        }
        grid.both(f.o, m);
    }

    // ---- hills and tunnel portals ----
    void hills() {
        // The cutting's foot on each side: clear of the masts and of the computer trains' tracks.
        const float cutLeft = kTrackGap * static_cast<float>(std::max(0, look.sideTracks)) + 6.0f,
                    cutRight = 8.5f;
        // The hillside's cross-section: offs is the distance from the cutting's foot and tall the
        // height at the same index. Both need kPoints entries. The profile rises to 78 at 110 out
        // and falls off behind.
        static const float offs[] = {0, 3.5f, 22, 55, 110, 190, 320};
        static const float tall[] = {0, 8, 24, 48, 78, 70, 40};
        constexpr int kPoints = 7;
        const Color rock = rgb(0.44f, 0.39f, 0.32f), green = rgb(0.22f, 0.4f, 0.17f);
        for (const auto& hill : look.hills) {
            const float a = hill.first, b = hill.second;
            // The slopes begin 250 before the hill and end 250 after it, but are cut off at the
            // ends of the path.
            const float s0 = std::max(0.0f, a - 250), s1 = std::min(length, b + 250);
            std::vector<float> samples;
            for (float d = s0; d < s1; d += 24)
                samples.push_back(d);
            samples.push_back(s1);
            for (const auto& [ta, tb] : look.tunnels)
                if (ta >= s0 && tb <= s1) {
                    // Adds the tunnel mouths as samples so a strip of hillside can break there,
                    // where the profile jumps from open cutting to covered line. Tunnels outside
                    // this hill's range are left to another hill.
                    samples.push_back(ta);
                    samples.push_back(tb);
                }
            std::sort(samples.begin(), samples.end());
            // Needs the sorted order, as std::unique compares neighbours. Samples less than 2
            // apart are merged, which avoids sliver strips.
            samples.erase(std::unique(samples.begin(), samples.end(),
                                      [](float x, float y) { return std::fabs(x - y) < 2; }),
                          samples.end());
            auto env = [&](float d) {
                // The height factor along the line: 0 at a - 250, 1 from a + 120 to b - 120, and 0
                // again at b + 250. At a itself t is 250 / 370 = 0.68, so a long hill already has
                // about 0.75 of its height there.
                return smooth(a - 250, a + 120, d) * (1 - smooth(b - 120, b + 250, d));
            };
            // A point of the hillside; over a tunnel the slopes start high, the line under them.
            auto point = [&](float d, int side, int k, bool under) {
                const float e = env(d);
                // Two slow waves vary the height between 0.43 and 1.17 of the profile. side enters
                // the first one, so the two slopes are not mirror images.
                float hgt = tall[k] * e *
                            (0.8f + 0.25f * std::sin(d * 0.011f + k * 1.7f + side) +
                             0.12f * std::sin(d * 0.037f + k * 0.6f));
                // Keeps the first step of the cutting a steep bank of at least 6.5 even where the
                // waves are low; e still lets it fade out at the hill's ends.
                if (k == 1) hgt = std::max(hgt, 6.5f * e);
                // Lifts the four points nearest the line to at least 24, 31, 38 and 45, so the
                // foot of the slope passes over the tunnel instead of beside the track.
                if (under && k <= 3) hgt = std::max(hgt, 24.0f + k * 7.0f);
                const float lat = ((side > 0 ? cutRight : cutLeft) + offs[k]) * static_cast<float>(side);
                return frame(d, lat, kGroundLevel + hgt).o;
            };
            auto colourOf = [&](Vec3 p00, Vec3 p11, int k, uint32_t hh) {
                // Height above the ground at the start of the path, not at this spot, so the dry
                // colour above 55 keeps to one level across the whole hill.
                const float hy = (p00.y + p11.y) / 2 - kGroundLevel - path[0].y;
                return k == 0             ? rock
                       : hy > 55          ? rgb(0.38f, 0.42f, 0.24f)
                       : unit(hh) < 0.25f ? rgb(0.36f, 0.46f, 0.22f)
                                          : green;
            };
            auto put = [&](Vec3 p00, Vec3 p10, Vec3 p11, Vec3 p01, Vec3 facing, Color col) {
                // The middle of the quad picks the cell, and both forms get the same surface.
                Vec3 cen = (p00 + p11) * 0.5f;
                grid.near(cen).quad(p00, p10, p11, p01, facing, col, kPaintFixed);
                grid.far(cen).quad(p00, p10, p11, p01, facing, col, kPaintFixed);
            };
            for (int side : {-1, 1}) {
                for (size_t i = 0; i + 1 < samples.size(); ++i) {
                    const float d0 = samples[i], d1 = samples[i + 1];
                    // Tested in the middle of the strip, since its ends may lie exactly on a
                    // tunnel mouth.
                    const bool under = within(look.tunnels, (d0 + d1) / 2, 0);
                    for (int k = 0; k + 1 < kPoints; ++k) {
                        Vec3 p00 = point(d0, side, k, under), p01 = point(d0, side, k + 1, under);
                        Vec3 p10 = point(d1, side, k, under), p11 = point(d1, side, k + 1, under);
                        Vec3 n = cross(p10 - p00, p01 - p00);
                        // The corner order is mirrored between the two sides, so the cross product
                        // points down on one of them. Turning it up makes both slopes face the
                        // sky.
                        if (n.y < 0) n = -n;
                        uint32_t hh = hash32(static_cast<uint32_t>(i * 13 + k * 7 + (side > 0 ? 1 : 0)));
                        put(p00, p10, p11, p01, n, colourOf(p00, p11, k, hh));
                    }
                    // The cover needs the foot points of both sides, so it is built once, in the
                    // pass for the right side. The ridge lies 6 above their middle.
                    if (under && side > 0) {
                        // The hillside over the tunnel, joining both sides in a ridge.
                        Vec3 r0 = point(d0, 1, 0, true), r1 = point(d1, 1, 0, true);
                        Vec3 l0 = point(d0, -1, 0, true), l1 = point(d1, -1, 0, true);
                        Vec3 m0 = (r0 + l0) * 0.5f + Vec3{0, 6, 0}, m1 = (r1 + l1) * 0.5f + Vec3{0, 6, 0};
                        put(l0, l1, m1, m0, Vec3::up(), green);
                        put(m0, m1, r1, r0, Vec3::up(), green);
                    }
                }
                // Trees over the hillside, on its surface between two of its points.
                if (const MeshData* tree = namedMesh("tree")) {
                    uint32_t n = side > 0 ? 1 : 2;
                    // n goes up in the loop header, so skipped places use up a number too and the
                    // trees after them stay as they are.
                    for (float d = s0 + 5; d < s1; d += 7, ++n) {
                        const uint32_t h = hash32(n * 2654435761u + 77);
                        // No trees on the low ends of the hill or within 25 of a tunnel, where the
                        // surface is not the open profile used below.
                        if (env(d) < 0.3f || within(look.tunnels, d, 25) || unit(h) < 0.35f) continue;
                        const int k = 1 + static_cast<int>(unit(hash32(h + 1)) * 3.99f); // points 1 to 4
                        const float t = unit(hash32(h + 2));
                        const Vec3 at = lerp(point(d, side, k, false), point(d, side, k + 1, false), t);
                        // Sunk by 0.3 so that the trunk does not hang free on the downhill side.
                        // The axes are the world's, so the normals can be copied without turning
                        // them.
                        Frame f{at - Vec3{0, 0.3f, 0}, Vec3::right(), Vec3::forward()};
                        const float sc = 1.0f + unit(hash32(h + 3)) * 0.9f;
                        MeshData tm;
                        for (const Vertex& v : tree->vertices) {
                            Vertex o = v;
                            Vec3 p = f.at(v.px * sc, v.py * sc, v.pz * sc);
                            o.px = p.x, o.py = p.y, o.pz = p.z;
                            if (v.paint > 0.5f && v.paint < 1.5f) o.r *= 0.8f, o.g *= 0.95f, o.b *= 0.75f;
                            o.paint = kPaintFixed;
                            tm.vertices.push_back(o);
                        }
                        // The vertices were copied one for one in the same order, so the tree's
                        // indices fit unchanged.
                        tm.indices = tree->indices;
                        grid.near(f.o).append(tm);
                        // Stands in for the crown: for sc = 1.5 the blob is 6.3 above the tree's
                        // foot with a radius of 3.3.
                        farTree(grid.far(f.o), f.at(0, 4.2f * sc, 0), 2.2f * sc, rgb(0.2f, 0.42f, 0.16f));
                    }
                }
                // Where the line goes under: the hill's face above and beside the portal.
                for (const auto& [ta, tb] : look.tunnels) {
                    if (ta < s0 || tb > s1) continue;
                    for (int end = 0; end < 2; ++end) {
                        const float d = end == 0 ? ta : tb;
                        // Away from the tunnel: backwards along the line at its start, forwards at
                        // its end.
                        const Vec3 out = at(d).dir * (end == 0 ? -1.0f : 1.0f);
                        for (int k = 0; k + 1 < kPoints; ++k) {
                            // The o points follow the open hillside and the i points the lifted
                            // one at the same distance. The quads between them close the step
                            // where the profile changes.
                            Vec3 o0 = point(d, side, k, false), o1 = point(d, side, k + 1, false);
                            Vec3 i0 = point(d, side, k, true), i1 = point(d, side, k + 1, true);
                            // Further out the two profiles meet, and a quad there would have no
                            // height.
                            if (i0.y - o0.y < 0.05f && i1.y - o1.y < 0.05f) continue;
                            put(o0, o1, i1, i0, out, k == 0 ? rock : green);
                        }
                        if (side > 0) {
                            Vec3 r = point(d, 1, 0, true), l = point(d, -1, 0, true);
                            Vec3 m = (r + l) * 0.5f + Vec3{0, 6, 0};
                            // From the portal's top up to the ridge.
                            Vec3 rl = frame(d, cutRight, kGroundLevel + 14.0f).o,
                                 ll = frame(d, -cutLeft, kGroundLevel + 14.0f).o;
                            // Rock from height 14, where the portal's stonework ends, up to the
                            // lifted foot points at 24. The triangle after it closes the gable
                            // under the ridge.
                            put(ll, rl, r, l, out, rock);
                            Vec3 cen = m;
                            grid.near(cen).triangle(l, r, m, out, green, kPaintFixed);
                            grid.far(cen).triangle(l, r, m, out, green, kPaintFixed);
                        }
                    }
                }
            }
        }
        // Portals: a stone face round each tunnel mouth, wide enough for every track under it.
        for (const auto& [ta, tb] : look.tunnels)
            for (int end = 0; end < 2; ++end) {
                const float d = end == 0 ? ta : tb;
                Frame f = frame(d, 0);
                // Leaves 3.8 beyond the outermost side track on the left and beyond the own track
                // on the right. With one side track the opening goes from -9.3 to 3.8.
                const float lo = -(cutLeft - 6.0f) - 3.8f, hi = 3.8f; // the opening, across
                const float wl = -cutLeft - 1.0f, wr = cutRight + 1.0f;
                // Both axes are reversed together, a half turn that does not mirror the frame. At
                // either end positive z now leads into the tunnel and negative z out in front of
                // it.
                if (end == 1) f.az = -f.az, f.ax = -f.ax; // facing out of the tunnel
                // After the half turn the frame's x runs the other way. Negating the lateral lets
                // the slabs below be given in the line's own left and right for both ends.
                auto x = [&](float lateral) { return end == 1 ? -lateral : lateral; };
                MeshData m;
                const Color stone = rgb(0.55f, 0.5f, 0.43f), dark = rgb(0.05f, 0.05f, 0.05f);
                auto slab = [&](float a0, float a1, float y0, float y1, float z, float dz, Color c) {
                    const float xa = x(a0), xb = x(a1);
                    // At the far end xa and xb come out in reverse order, so the half width needs
                    // fabs.
                    boxIn(m, f, {(xa + xb) / 2, (y0 + y1) / 2, z},
                          {std::fabs(xb - xa) / 2, (y1 - y0) / 2, dz}, c);
                };
                slab(wl, lo, 0, 14, -0.6f, 0.6f, stone);
                slab(hi, wr, 0, 14, -0.6f, 0.6f, stone);
                slab(lo, hi, 8, 14, -0.6f, 0.6f, stone);
                slab(wl - 0.3f, wr + 0.3f, 14, 14.6f, -0.8f, 0.8f, rgb(0.46f, 0.41f, 0.35f));
                // The dark mouth a little inside, so the tube reads as deep.
                slab(lo, hi, 0, 8, 2.0f, 0.05f, dark);
                grid.both(f.o, m);
            }
    }

    // ---- steel truss bridges over water ----
    void trusses() {
        // Heights are above the path, as the frames here are made with y = 0. half is the distance
        // of each girder from its track, panel the length aimed at.
        const float top = 7.6f, bot = 0.25f, half = 2.7f, panel = 6.0f;
        // Number 0 is the own track and the rest are the side tracks, each with its own pair of
        // girders.
        for (int track = 0; track <= std::max(0, look.sideTracks); ++track)
            for (const auto& [a, b] : look.water) {
                const float lat = -kTrackGap * static_cast<float>(track);
                const float s0 = a - 14, s1 = b + 14;
                // Rounds to whole panels and then stretches them to fit. Water 40 long makes a
                // bridge of 68: 11 panels of 6.18. At least two are needed, one for each sloping
                // end.
                const int n = std::max(2, static_cast<int>(std::round((s1 - s0) / panel)));
                const float step = (s1 - s0) / static_cast<float>(n);
                for (int i = 0; i < n; ++i) {
                    const float d0 = s0 + step * i, d1 = d0 + step;
                    Frame f0 = frame(d0, lat, 0), f1 = frame(d1, lat, 0);
                    MeshData m;
                    for (float s : {-half, half}) {
                        Vec3 b0 = f0.at(s, bot, 0), b1 = f1.at(s, bot, 0);
                        Vec3 t0 = f0.at(s, top, 0), t1 = f1.at(s, top, 0);
                        rod(m, b0, b1, 0.22f, kSteel);
                        const bool endPanel = i == 0 || i == n - 1;
                        if (endPanel) {
                            // Inclined end posts.
                            rod(m, i == 0 ? b0 : t0, i == 0 ? t1 : b1, 0.2f, kSteel);
                            if (i == 0) rod(m, t1, b1, 0.12f, kSteel);
                            // The end panels have no top chord or bracing, so the rest is left out
                            // for them.
                            continue;
                        }
                        rod(m, t0, t1, 0.22f, kSteel);
                        rod(m, b0, t0, 0.1f, kSteel);
                        // Diagonals rise in odd panels and fall in even ones, which gives the
                        // zigzag of the truss.
                        rod(m, i % 2 ? b0 : t0, i % 2 ? t1 : b1, 0.09f, kSteel);
                    }
                    // Cross bracing joins the tops of the two girders, so it is limited to panels
                    // that have a top chord.
                    if (i > 0 && i < n - 1) {
                        rod(m, f0.at(-half, top, 0), f0.at(half, top, 0), 0.08f, kSteel);
                        rod(m, f0.at(-half, top, 0), f1.at(half, top, 0), 0.05f, kSteel);
                        // The wires hang from the bracing.
                        if (look.electrified && i % 4 == 0)
                            rod(m, f0.at(0, top, 0), f0.at(0, kCatenaryY, 0), 0.03f, kSteel);
                    }
                    grid.both(f0.o, m);
                }
            }
    }

    // ---- wayside villages of a trunk line ----
    void villages() {
        if (suburban) return;
        const MeshData* tree = namedMesh("tree");
        uint32_t n = 0;
        // The step is worked out with the old n before n goes up, and it runs after a continue as
        // well, so a village that is left out does not shift the numbering of the others.
        for (float d = 300; d < length; d += 900 + unit(hash32(n * 7 + 3)) * 900, ++n) {
            if (within(look.hills, d, 400) || within(look.water, d, 200) || nearAny(look.stations, d, 150) ||
                within(look.tunnels, d, 300))
                continue;
            const int side = hash32(n) & 1 ? 1 : -1;
            // 45 to 105 from the line. Houses scatter by up to 20 across, so their middles stay at
            // least 25 away.
            const float centre = (45 + unit(hash32(n + 1)) * 60) * static_cast<float>(side);
            const int houses = 6 + static_cast<int>(unit(hash32(n + 2)) * 8);
            for (int k = 0; k < houses; ++k) {
                uint32_t h = hash32(n * 131 + static_cast<uint32_t>(k));
                const float along = (unit(h) - 0.5f) * 70, across = (unit(hash32(h + 1)) - 0.5f) * 40;
                Frame f = frame(d + along, centre + across);
                const float ang = unit(hash32(h + 2)) * 1.2f;
                Vec3 ax = f.ax * std::cos(ang) + f.az * std::sin(ang);
                // az is rebuilt from the turned ax to keep the two at right angles. The old az
                // went into the line above, so it cannot be replaced any earlier.
                f.az = cross(ax, Vec3::up()) * -1.0f;
                f.ax = ax;
                MeshData m;
                const float w = 3 + unit(hash32(h + 3)) * 3, dep = 3 + unit(hash32(h + 4)) * 2.5f;
                // One storey of 2.8, or 5.8 with a second one.
                const float ht = 2.8f + (unit(hash32(h + 5)) < 0.3f ? 3.0f : 0.0f);
                const Color wall = kWalls[hash32(h + 6) % 9];
                boxIn(m, f, {0, ht / 2, 0}, {w, ht / 2, dep}, wall, MeshData::kAll & ~MeshData::kNegY);
                if (unit(hash32(h + 7)) < 0.5f) { // a tiled roof
                    Color tile = rgb(0.62f, 0.3f, 0.2f);
                    // The roof has two slopes that meet in a ridge 1.6 above the walls, running
                    // along the local x. The eaves hang over by 0.3 at the ends and 0.4 at the
                    // front and back.
                    Vec3 r0 = f.at(-w - 0.3f, ht, -dep - 0.4f), r1 = f.at(w + 0.3f, ht, -dep - 0.4f);
                    Vec3 r2 = f.at(w + 0.3f, ht + 1.6f, 0), r3 = f.at(-w - 0.3f, ht + 1.6f, 0);
                    Vec3 r4 = f.at(w + 0.3f, ht, dep + 0.4f), r5 = f.at(-w - 0.3f, ht, dep + 0.4f);
                    m.quad(r0, r1, r2, r3, Vec3::up() - f.az, tile, kPaintFixed);
                    m.quad(r3, r2, r4, r5, Vec3::up() + f.az, tile, kPaintFixed);
                }
                boxIn(m, f, {0, 1.0f, -dep - 0.01f}, {0.5f, 1.0f, 0.01f}, rgb(0.3f, 0.2f, 0.12f),
                      MeshData::kNegZ);
                grid.both(f.o, m);
            }
            // Without a tree mesh the condition fails at once and the village has houses only.
            for (int k = 0; k < 8 && tree; ++k) {
                uint32_t h = hash32(n * 977 + static_cast<uint32_t>(k));
                Frame f = frame(d + (unit(h) - 0.5f) * 110, centre + (unit(hash32(h + 1)) - 0.5f) * 70);
                MeshData t;
                const float sc = 0.9f + unit(hash32(h + 2)) * 0.8f;
                for (const Vertex& v : tree->vertices) {
                    Vertex o = v;
                    Vec3 p = f.at(v.px * sc, v.py * sc, v.pz * sc);
                    o.px = p.x, o.py = p.y, o.pz = p.z;
                    // This frame follows the line's direction, so the normals are turned with it;
                    // the hillside trees keep the world's axes and skip this.
                    Vec3 nn = f.ax * v.nx + Vec3::up() * v.ny + f.az * v.nz;
                    o.nx = nn.x, o.ny = nn.y, o.nz = nn.z;
                    o.paint = kPaintFixed;
                    t.vertices.push_back(o);
                }
                t.indices = tree->indices;
                grid.near(f.o).append(t);
                farTree(grid.far(f.o), f.at(0, 4.2f * sc, 0), 2.2f * sc, rgb(0.22f, 0.48f, 0.18f));
            }
        }
    }

    LinesideWorld take() {
        LinesideWorld w;
        // Moves the results out, so the Builder has nothing left to give after this call.
        w.occluders = std::move(occluders);
        for (auto& [k, c] : grid.cells) {
            // A cell is dropped only when both forms are empty. Otherwise both are added, even if
            // one has nothing in it, so near[i] and far[i] belong to the same cell.
            if (c.first.empty() && c.second.empty()) continue;
            // The bounds are computed here, once nothing more is appended, as they depend on all
            // vertices of the piece.
            c.first.computeBounds();
            c.second.computeBounds();
            w.near.push_back(std::move(c.first));
            w.far.push_back(std::move(c.second));
        }
        return w;
    }
};

} // namespace

// Position and level axes at a distance along the path, by straight interpolation between its
// points. An empty path gives the origin looking forward, a single point that point with the same
// axes.
LineFrame frameAt(const std::vector<Vec3>& path, float spacing, float distance) {
    LineFrame f{{}, Vec3::forward(), Vec3::right()};
    if (path.empty()) return f;
    if (path.size() == 1) {
        f.pos = path[0];
        return f;
    }
    // The same lower limit as in Builder, so both turn a distance into the same index.
    const float x = distance / std::max(0.01f, spacing);
    const size_t n = path.size();
    // i stays within 0 to n - 2 so that i + 1 exists, while t may leave 0 to 1. With 5 points at
    // spacing 10: 25 gives i = 2, t = 0.5; -20 gives i = 0, t = -2; 60 gives i = 3, t = 3.
    size_t i = x <= 0 ? 0 : std::min(static_cast<size_t>(x), n - 2);
    const float t = x - static_cast<float>(i); // beyond the ends: carried on straight
    Vec3 a = path[i], b = path[i + 1];
    f.pos = a + (b - a) * t;
    // The height is dropped, so dir and right stay level on a gradient. If two points lie straight
    // above each other, the default axes are kept.
    Vec3 d{b.x - a.x, 0, b.z - a.z};
    if (d.sqrLength() > 1e-8f) {
        f.dir = d.normalized();
        f.right = cross(Vec3::up(), f.dir).normalized();
    }
    return f;
}

// Returns each unbroken piece of an extra track as its own list of points. An extra track that
// stops for a hill or a siding and starts again gives two lists, so no rail is drawn across the
// gap.
std::vector<std::vector<Vec3>> drawnTracks(const std::vector<Vec3>& path, const game::LookView& look) {
    std::vector<std::vector<Vec3>> out;
    if (path.size() < 2) return out;
    // Only the layout of the Builder is used here; nothing goes into its grid, so the piece size
    // of 150 has no effect.
    Builder b(path, look, 150);
    std::vector<float> lats = b.leftDrawn;
    if (b.suburban) lats.push_back(kRightTrack);
    for (float l : lats) {
        std::vector<Vec3> run;
        // Behind the departure the line runs on straight.
        for (float d = -kBehind; d < 0; d += b.spacing) {
            // The loop stops short of 0, because the point at the departure comes from the path
            // itself in the next loop.
            LineFrame f = b.at(d);
            run.push_back(f.pos + f.right * l);
        }
        for (size_t i = 0; i < path.size(); ++i) {
            const float d = static_cast<float>(i) * b.spacing;
            if (b.drawnAt(l, d)) {
                LineFrame f = b.at(i + 1 < path.size() ? d : d - b.spacing * 0.5f);
                // The direction runs from the point before to the point after, so in a bend the
                // offset is square to the average of both segments. At the ends of the path the
                // one segment there is used.
                Vec3 prev = path[i > 0 ? i - 1 : 0], next = path[std::min(i + 1, path.size() - 1)];
                Vec3 dir{next.x - prev.x, 0, next.z - prev.z};
                Vec3 right = dir.sqrLength() > 0 ? cross(Vec3::up(), dir.normalized()).normalized() : f.right;
                run.push_back(path[i] + right * l);
            } else if (!run.empty()) {
                if (run.size() >= 2) out.push_back(std::move(run));
                // A moved-from vector is in no particular state; clearing it gives an empty run to
                // start the next piece. Single points are dropped, as they make no track.
                run.clear();
            }
        }
        if (run.size() >= 2) out.push_back(std::move(run));
    }
    // The computer trains' tracks begin at the departure: behind it they are drawn on.
    for (int k = 1; k <= look.sideTracks; ++k) {
        std::vector<Vec3> run;
        // The 0.01 lets the point at 0 in despite rounding in the repeated addition, so the piece
        // behind reaches the start of the side track.
        for (float d = -kBehind; d <= 0.01f; d += b.spacing) {
            LineFrame f = b.at(d);
            run.push_back(f.pos + f.right * (-kTrackGap * static_cast<float>(k)));
        }
        if (run.size() >= 2) out.push_back(std::move(run));
    }
    return out;
}

LinesideWorld buildLookLineside(const std::vector<Vec3>& path, const game::LookView& look,
                                float pieceLength) {
    // Fewer than two points have no direction to build along, and a look that is not present asks
    // for no scenery; both give an empty world.
    if (path.size() < 2 || !look.present) return {};
    Builder b(path, look, pieceLength);
    b.wires();
    b.city();
    b.stations();
    b.hills();
    b.trusses();
    b.villages();
    // Must come after the six steps above, since it empties the grid and the list of occluders.
    return b.take();
}

SkyLight skyFor(const game::LookView& look) {
    // The daytime values are set first and the branches below replace some of them. A look that is
    // not present, or a time other than morning or dusk, keeps this light.
    SkyLight s;
    s.zenith = rgb(0.28f, 0.5f, 0.85f);
    s.horizon = rgb(0.72f, 0.82f, 0.92f);
    s.grass = rgb(0.33f, 0.52f, 0.22f);
    s.sun = rgb(0.78f, 0.74f, 0.66f);
    s.ambSky = rgb(0.46f, 0.5f, 0.58f);
    s.ambGround = rgb(0.3f, 0.28f, 0.24f);
    // Normalised from a rough direction; the larger y is against the other two, the higher the
    // sun. Midday uses 0.75, morning 0.42 and dusk 0.16.
    s.sunDirection = Vec3{-0.45f, 0.75f, -0.5f}.normalized();
    s.fogDistance = 650;
    if (!look.present) return s;
    const bool suburban = look.setting == "suburban";
    // Fields belong to the open country of a trunk line, so a suburban setting turns them off.
    s.fields = !suburban;
    if (suburban) s.grass = rgb(0.42f, 0.46f, 0.3f); // worn, dusty verges between the blocks
    if (look.time == "morning") {
        s.zenith = rgb(0.38f, 0.55f, 0.8f);
        s.horizon = rgb(0.93f, 0.82f, 0.68f);
        s.sun = rgb(0.95f, 0.72f, 0.48f);
        s.ambSky = rgb(0.52f, 0.52f, 0.56f);
        s.ambGround = rgb(0.36f, 0.31f, 0.26f);
        s.sunDirection = Vec3{0.55f, 0.42f, -0.6f}.normalized();
        s.fogDistance = 650; // the haze is in the colours: signals still read at a kilometre
    } else if (look.time == "dusk") {
        // Grass and fog distance are left alone here, so dusk keeps those chosen above for the
        // setting.
        s.zenith = rgb(0.2f, 0.26f, 0.48f);
        s.horizon = rgb(0.98f, 0.56f, 0.3f);
        s.sun = rgb(0.9f, 0.5f, 0.28f);
        s.ambSky = rgb(0.32f, 0.3f, 0.4f);
        s.ambGround = rgb(0.25f, 0.18f, 0.16f);
        s.sunDirection = Vec3{-0.75f, 0.16f, 0.4f}.normalized();
    }
    return s;
}

} // namespace lp::window
