#pragma once
// The world around the track, drawn from the route's look (game::LookView): overhead wires on
// masts and portals, the extra tracks of a suburban line, city blocks and boundary walls,
// station buildings and foot overbridges, the hills of a ghat with tunnel portals, steel truss
// bridges over rivers and creeks, wayside villages; and the sky and light of its time of day.
//
// Everything is merged into pieces of about `pieceLength` (as buildTrack's), each with a far
// form that drops what is smaller than a pixel out there (windows, balconies, wires).
#include <string>
#include <vector>

#include "app/window/Meshes.h"
#include "game/GameView.h"

namespace lp::window {

// The sky and light of a route's time of day, and the ground under its setting.
struct SkyLight {
    Color zenith, horizon, grass, sun, ambSky, ambGround;
    Vec3 sunDirection;
    float fogDistance = 650;
    bool fields = false; // farmland patterns on the ground
};
SkyLight skyFor(const game::LookView& look);

// Where the line stands at a track distance along its `path` list.
struct LineFrame {
    Vec3 pos;   // on the rails
    Vec3 dir;   // along the line, level
    Vec3 right; // level, to the right of the line
};
LineFrame frameAt(const std::vector<Vec3>& path, float spacing, float distance);

// Tracks drawn beside a suburban line for the eye only (no train runs on them), so that it runs
// four to six abreast: runs of points parallel to `path`, cut where the line crosses water,
// runs through hills or a tunnel, and where a junction's siding leaves on their side.
std::vector<std::vector<Vec3>> drawnTracks(const std::vector<Vec3>& path, const game::LookView& look);

struct LinesideWorld {
    std::vector<MeshData> near; // the pieces
    std::vector<MeshData> far;  // one for one: each piece as drawn far off
    // The city blocks' walls, the same in both forms (the sky is not drawn behind them).
    std::vector<Occluder> occluders;
};

LinesideWorld buildLookLineside(const std::vector<Vec3>& path, const game::LookView& look,
                                float pieceLength = 150);

} // namespace lp::window
