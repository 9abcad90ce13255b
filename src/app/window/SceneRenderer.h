#pragma once
// Draws the 3D scene the way the active camera sees it: sky, track and lineside, every
// Renderer of the scene, lamps, ground, rain and explosions. OpenGL 3.3 core; shaders within
// GLSL ES 3.00.
//
// What it draws besides the scene's Renderers (so that a scene laid out only with scripts and
// zones still looks like a railway):
// - the drive's track (the view's waypoint lists) as ballast, rails and sleepers;
// - a locomotive at the player's engine when it has no Renderer of its own or below it;
// - a platform and a name board beside every stopping zone of the view whose station has no
//   Renderer, named after the station;
// - trees and houses along the line when the scene has no "tree" or "building" Renderer;
// - grass ground when the scene has no "ground" Renderer;
// - a glowing lamp at every Light that is on and has no Renderer;
// - the people and road vehicles of the view's scenery (CrowdRenderer);
// - the driver's desk at the foot of the cab camera's view (CabDesk), standing in for the
//   train's own wiper blades there;
// - rain while the view says it rains; a fireball at playing particle systems other than the
//   view's rain effects (explosions).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/window/CabDesk.h"
#include "app/window/CrowdRenderer.h"
#include "app/window/Gl.h"
#include "app/window/Mat4.h"
#include "app/window/Meshes.h"
#include "game/GameView.h"
#include "platform/Engine.h"

namespace lp {
class Camera;
class Light;
class Renderer;
} // namespace lp

namespace lp::window {

// Text drawn in the world (station name boards, labels on scene objects).
struct WorldText {
    Mat4 model; // the text is centred on the origin, runs along +x and is read from the −z side
    std::string text;
    Color color;
    float height = 0.5f; // font size in scene units
    float maxWidth = 0;  // shrunk to fit this width (0: no limit)
};

struct SceneStats {
    int drawCalls = 0;
    int64_t triangles = 0;
    int objectsDrawn = 0;
    int objectsCulled = 0;
    int figuresDrawn = 0; // people and road vehicles of the scenery (CrowdRenderer)
    int skyCells = 0;     // cells of the sky's screen grid drawn
    bool hasCamera = false;
    bool raining = false;
};

class SceneRenderer {
  public:
    SceneRenderer();
    ~SceneRenderer();
    bool init(std::string& error);
    // Draws into the current framebuffer's viewport of width × height pixels. `realTime` drives
    // effects that move while the game is paused (rain keeps falling).
    void render(const Engine& engine, const game::View& view, int width, int height, double realTime);
    // The part of render that reads the scene and touches no pixel (the camera, the world's
    // pieces, what is to be drawn): it can run while the frame before is still being filled in.
    // render then draws what was prepared, when it was prepared for the same view size.
    void prepare(const Engine& engine, const game::View& view, int width, int height, double realTime);
    const SceneStats& stats() const { return stats_; }
    // The camera matrices of the last frame (for drawing world text).
    const Mat4& viewProjection() const { return viewProj_; }
    const std::vector<WorldText>& worldTexts() const { return texts_; }
    // Whether the depth buffer is kept from one frame of the scene to the next instead of
    // cleared (see beginOpaque): on by itself on a software renderer, where a clear is a pass
    // over every pixel; off on a GPU, where it costs next to nothing and tiled GPUs want it.
    bool keepsDepth() const { return keepDepth_; }
    void keepDepth(bool on) { keepDepth_ = on && gl::DepthRangef; }
    // Something else has drawn into or cleared the depth buffer: the next frame clears it.
    void forgetDepth() { depthHeld_ = false; }
    // Called after each pass of the frame with its name ("prepare", "crowd", "world", "ground",
    // "sky", "transparent"), for measuring where a frame's time goes; unset in the game.
    std::function<void(const char*)> onPass;

    // Sky and light settings.
    Color skyZenith{0.28f, 0.5f, 0.85f, 1};
    Color skyHorizon{0.72f, 0.82f, 0.92f, 1};
    Color grass{0.33f, 0.52f, 0.22f, 1};
    Vec3 sunDirection = Vec3{-0.45f, 0.75f, -0.5f}.normalized(); // towards the sun
    float fogDistance = 650;                                     // most of the colour gone by here
    Color sunColor{0.78f, 0.74f, 0.66f, 1};
    Color ambientSky{0.46f, 0.5f, 0.58f, 1}, ambientGround{0.3f, 0.28f, 0.24f, 1};
    bool fields = false; // farmland patterns on the ground
    // Leave out the sky's cells that the city's walls and the cab's window frame cover.
    bool skyOccluders = true;

  private:
    struct GpuMesh {
        gl::GLuint vao = 0, vbo = 0, ibo = 0;
        gl::GLsizei count = 0;
        Vec3 center{};
        float radius = 0;
    };
    struct Draw {
        const GpuMesh* mesh;
        Mat4 model;
        Color tint;
        Color lamp;     // lens colour (black: off)
        float glow;     // 1: the whole object lit in its own colour
        int pattern;    // 0 plain, 1 grass
        float distance; // from the eye, for ordering transparent ones
    };

    struct Eye {
        Vec3 pos{}, fwd{};
        float drawDistance = 0;
        float farZ = 0;
        float planes[4][4]{}; // the sides of what the camera sees
    };
    struct FrameDraws {
        std::vector<Draw> opaque, blended;
        std::vector<std::pair<Vec3, double>> blasts; // where, and seconds since it started
        bool raining = false, sceneGround = false;
        float groundY = kGroundLevel;
        Color groundTint;
    };
    struct Air {
        bool rain = false;
        float fogDensity = 0;
        Color zenith, horizon;
        float skyTurn = 0; // degrees about the vertical
    };
    // What prepare gathered for the next render.
    struct Prepared {
        bool ready = false;
        bool hasCamera = false;
        int width = 0, height = 0;
        Air air;
        FrameDraws draws;
    };
    Prepared prepared_;

    // The frame, in the order it is drawn (see render).
    void setupCamera(const Camera& cam, int width, int height);
    bool visible(Vec3 center, float radius) const;
    FrameDraws gatherObjects(const Engine& engine, const game::View& view, double realTime);
    void gatherShape(const GameObject& o, const Renderer& r, const Light* light, FrameDraws& f);
    Air airFor(bool raining) const;
    void beginOpaque(const Air& air, int width, int height);
    void drawTrackAndModels(std::vector<Draw>& opaque);
    void drawGround(const FrameDraws& f, const Air& air);
    void drawSky(const Air& air, float groundY);
    void markHiddenSkyCells();
    void alignSkyGrid();
    void addBoardTexts();
    void drawTransparent(FrameDraws& f);
    void drawRain(double realTime);
    void drawCabDesk(const Air& air);

    GpuMesh upload(const MeshData& m);
    // A piece's distant form: `ready` when it has one made for it, else `far` without its
    // small parts.
    void addDistantForm(const MeshData& far, const MeshData* ready = nullptr);
    void release(GpuMesh& g);
    const GpuMesh* meshFor(const std::string& name);
    void rebuildWorld(const Engine& engine, const game::View& view);
    void drawOne(const Draw& d);
    void setCommonUniforms(Vec3 eye, float fogDensity, Color fog);

    gl::GLuint worldProgram_ = 0, groundProgram_ = 0, skyProgram_ = 0;
    struct {
        gl::GLint model, viewProj, tint, lamp, glow, alpha, sunDir, sunColor, ambSky, ambGround, fogColor,
            fogDensity, eye;
    } u_{};
    struct {
        gl::GLint model, viewProj, eye, fogDensity, grass, fogColor, fields;
    } gu_{};
    struct {
        gl::GLint invViewProj, zenith, horizon, sunDir, rain, turn, farDepth;
    } su_{};
    GpuMesh groundGrid_, skyGrid_;
    std::vector<uint32_t> skyIndices_; // the sky's cells drawn this frame
    std::vector<uint8_t> skyHidden_;   // by cell: covered whole by an occluder
    std::vector<Occluder> occluders_;  // the lineside's walls
    int viewWidth_ = 0, viewHeight_ = 0;
    std::vector<float> skyX_, skyY_; // the sky grid's lines (alignSkyGrid)
    int skyGridWidth_ = -1, skyGridHeight_ = -1;
    gl::GLuint fxVao_ = 0, fxVbo_ = 0; // rain streaks
    gl::GLuint noise_ = 0;             // value-noise texture for grass and clouds
    std::map<std::string, GpuMesh> meshes_;
    std::vector<GpuMesh> world_;
    // The same pieces as drawn far off (vao 0 where a piece has no far form), one for one.
    std::vector<GpuMesh> worldFar_;
    // And as drawn further still: without what is under a pixel or two there (vao 0: the far
    // form serves), one for one.
    std::vector<GpuMesh> worldDistant_;
    std::vector<bool> distantEmpty_; // one for one: nothing of the piece shows that far
    size_t trackPieces_ = 0;         // the first pieces are the track's (the rest the lineside's)
    std::vector<GpuMesh> sleepers_;  // the track's sleepers, drawn near the eye only
    std::vector<Draw> worldDraws_;
    // A piece of the lineside whose nearest part is further than this is drawn in its far form.
    static constexpr float kDistantTrack = 100;
    // And a piece of track: from the cab, past here the sleepers are less than a pixel apart
    // and the band that stands for them shows the same.
    static constexpr float kDistantSleepers = 40;
    // The length of the track's and the lineside's pieces: short, so that the part of the
    // line drawn in full (sleepers, windows) ends not far past kDistantTrack.
    static constexpr float kPieceLength = 75;
    // One further than this is drawn in its distant form; and what is smaller than this
    // (scene units) is left out of that form.
    static constexpr float kDistantWorld = 250;
    static constexpr float kDistantDetail = 1.3f;
    // The drawing is handed over to the driver after about this many triangles.
    static constexpr int64_t kFlushTriangles = 3000;
    uint64_t worldSignature_ = 0;
    std::vector<std::vector<Vec3>> drawnTracks_; // tracks laid beside the line for the eye (Lineside)
    struct ImplicitBoard {
        Mat4 model;
        std::string text;
    };
    std::vector<ImplicitBoard> boards_;
    std::unordered_map<const void*, double> effectStart_;
    std::vector<std::string> warnedMeshes_;
    std::vector<WorldText> texts_;
    std::vector<Vertex> rainVertices_;
    Eye eye_;
    Mat4 cameraViewProj_; // the camera's own
    Mat4 viewProj_;       // what the frame is drawn with: the camera's, its depth turned round on
                          // the frames that draw into the upper half of the depth range
    // The depth kept between frames: the frames take turns with the halves of the depth range,
    // [0, 0.5] nearer smaller, then [0.5, 1] nearer larger, so that whatever the frame before
    // left is farther than anything of this one and none of it needs clearing.
    bool keepDepth_ = false;
    bool depthHeld_ = false; // the depth buffer holds the last frame's, at this size
    int depthWidth_ = 0, depthHeight_ = 0;
    bool upperHalf_ = false; // this frame draws into [0.5, 1]
    // The depth test that passes what is nearer than what is there, in this frame's half.
    gl::GLenum nearer() const { return upperHalf_ ? gl::GREATER : gl::LESS; }
    CrowdRenderer crowd_;
    CabDesk cabDesk_; // the driver's desk, over the cab camera's view
    SceneStats stats_;
};

} // namespace lp::window
