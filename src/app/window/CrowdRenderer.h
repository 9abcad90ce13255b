#pragma once
// Draws the people and road vehicles of the scenery (the view's figures): low-polygon shapes
// made in code, one shape per pose, drawn by instancing — one draw call per shape in use, however
// many stand on the platforms — with the clothes, skin and paint of each figure varied by its
// object. Walkers swing their legs, talkers gesture, dancers dance, all from the clock.
#include <string>
#include <vector>

#include "app/window/Gl.h"
#include "app/window/Mat4.h"
#include "app/window/Meshes.h"
#include "game/GameView.h"

namespace lp::window {

// The shapes of the figures, by what the figure is doing.
enum class FigureShape {
    Stand,
    WalkA,
    WalkB,
    Talk,
    Phone,
    Akimbo,
    Sit,
    SitTalk,
    Floor,
    LieGround,
    LieBench,
    DanceA,
    DanceB,
    Car,
    Autorickshaw,
    Bus,
    Count
};

// The shape a figure has now: its model and pose clip, at `time` seconds (the clock that swings
// the legs), with `phase` (0..1) setting it apart from its neighbours; `female` picks the sari.
FigureShape figureShape(const game::FigureView& f, double time, float phase);

// The mesh of a shape (for a woman in a sari when `female`; in fewer triangles for people far
// off: `detail` 1 past kNearDistance, 2 past kDistantFigure). Built on first use and kept.
const MeshData& figureMesh(FigureShape s, bool female, int detail = 0);

// People nearer than this are drawn in full detail, farther ones simpler, past kDistantFigure
// as three blocks, and none beyond kPersonDistance (scene units).
inline constexpr float kNearDistance = 25;
inline constexpr float kDistantFigure = 60;
inline constexpr float kPersonDistance = 260;

struct CrowdLight {
    Vec3 sunDirection;
    Vec3 eye, forward;
    float drawDistance = 600;
    float fogDensity = 0;
    Color fog;
};

class CrowdRenderer {
  public:
    CrowdRenderer() = default;
    ~CrowdRenderer();
    CrowdRenderer(const CrowdRenderer&) = delete;
    CrowdRenderer& operator=(const CrowdRenderer&) = delete;
    bool init(std::string& error);
    // Draws the figures into the current framebuffer with the depth test on. `time` animates them.
    void draw(const std::vector<game::FigureView>& figures, const Mat4& viewProj, const CrowdLight& light,
              double time);

    int drawn() const { return drawn_; }         // figures drawn in the last frame
    int drawCalls() const { return drawCalls_; } // of the last frame
    int64_t triangles() const { return triangles_; }

  private:
    // A shape's mesh and the buffer of its instances. Each shape keeps its own instance buffer,
    // bound to its attributes once, so a frame changes the buffers' contents and never the
    // layout of the attributes (drivers that build their vertex fetch per layout keep theirs).
    struct Shape {
        gl::GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
        gl::GLsizei count = 0;
    };
    struct Instance {
        float model[16];
        float shirt[4], legs[4], skin[4];
    };
    Shape upload(const MeshData& m);
    gl::GLuint program_ = 0;
    struct {
        gl::GLint viewProj, sunDir, eye, fogDensity, fogColor;
    } u_{};
    // By variant (a woman or a man, plus 2 × detail) and shape.
    static constexpr int kVariants = 6;
    Shape shapes_[kVariants][static_cast<int>(FigureShape::Count)];
    std::vector<Instance> batch_[kVariants][static_cast<int>(FigureShape::Count)];
    int drawn_ = 0, drawCalls_ = 0;
    int64_t triangles_ = 0;
};

} // namespace lp::window
