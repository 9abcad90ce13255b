#pragma once
// The driver's desk seen from the cab camera: the desk top across the bottom of the view, the
// speedometer whose needle follows the train's speed, the speed lever and the brake handle
// that follow the player's controls, the wipers at the foot of the windscreen (swung by the
// game's wiper arms, so they sweep when the wiper is on) and the window frame's pillars and
// roof edge. It is drawn over the scene, in the cab's frame (the camera's position in the
// train, not its look direction: looking round moves the view over the desk).
//
// Everything sits below the foot of the windscreen and at the very edges of the view, so the
// track ahead and the signals stay in sight; the HUD's own controls are drawn over it.
//
// Coordinates of the cab's frame: the eye at the origin, x right, y up, z ahead (scene units).
#include <array>
#include <string>
#include <vector>

#include "app/window/Mat4.h"
#include "app/window/Meshes.h"
#include "platform/Object.h"

namespace lp {
class Camera;
class Engine;
} // namespace lp
namespace lp::game {
struct View;
} // namespace lp::game

namespace lp::window {

class CabDesk {
  public:
    // What the desk shows, read from the drive each frame.
    struct Inputs {
        Mat4 frame;           // the cab's frame in the world
        int speed = 0;        // km/h
        float lever = 0;      // the speed lever, 0..1 of its travel
        bool braking = false; // the brake pad is held
        // The wiper arms' world poses (pivot and swing), when the train has them.
        std::array<bool, 2> wiperKnown{};
        std::array<Mat4, 2> wiper{};
    };
    // One shape to draw: a mesh name of namedMesh and its model matrix in the world.
    struct Part {
        std::string mesh;
        Mat4 model;
    };
    // A figure on the dial (drawn as world text).
    struct Figure {
        Mat4 model;
        std::string text;
        float height;
    };

    // Reads the frame: true when the main camera is the cab's (a camera of the player's engine
    // sitting in its cab), and the desk is then to be drawn.
    bool update(const Engine& engine, const game::View& view, const Camera& cam);
    bool shown() const { return shown_; }
    const Inputs& inputs() const { return in_; }
    // The game's own wiper blades, which the desk's wipers stand in for while it is shown.
    bool hides(const GameObject& o) const;

    // The shapes for these inputs, in the world.
    static std::vector<Part> parts(const Inputs& in);
    static std::vector<Figure> figures(const Inputs& in);

    // The needle's angle, degrees clockwise from straight up: −120 at 0 km/h to +120 at
    // kDialTop km/h, held there beyond.
    static float needleAngle(int speedKmh);
    static constexpr int kDialTop = 160;
    // The speed lever's tilt (degrees forward from upright) and the brake handle's swing
    // (degrees, about the vertical: 0 released).
    static float leverTilt(float lever01);
    static float brakeSwing(bool braking);

    // How far up the screen the desk top surely covers the whole width, as a height in the
    // view's clip space (−1 at the bottom, 1 at the top), seen through `viewProj`: nothing of the
    // world there can show over it. −1 when it covers no such band (the eye looking well
    // away from the desk).
    static float coveredBelow(const Inputs& in, const Mat4& viewProj);
    // The faces of the window frame (its pillars and roof edge) that face the eye, in the world.
    static std::vector<Occluder> occluders(const Inputs& in);

    // Where the dial sits in the cab's frame and how it faces the eye.
    static Vec3 dialCentre();
    static Quat dialFacing();

  private:
    bool shown_ = false;
    Inputs in_;
    const Engine* engine_ = nullptr;
    ObjectRef brakePad_;
    std::array<ObjectRef, 2> wipers_;
    std::array<const GameObject*, 2> wiperNow_{}; // this frame's arms (null: none)
    int64_t lookedFor_ = -1000;                   // frame of the last search for the brake pad and wipers
};

// The desk's shapes by name: "cab_body" (what does not move: "cab_desk", "cab_frame" and "cab_dial"
// in one), "cab_needle", "cab_lever", "cab_brake", "cab_wiper"; empty for any other name.
MeshData cabMesh(const std::string& name);

} // namespace lp::window
