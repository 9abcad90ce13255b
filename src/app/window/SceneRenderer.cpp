#include "app/window/SceneRenderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "app/window/Lineside.h"
#include "app/window/TextCase.h"
#include "platform/Log.h"
#include "platform/Media.h"
#include "platform/Widgets.h"

namespace lp::window {

using namespace gl;

namespace {

// Lighting and fog are worked out per vertex: the software renderers this runs on spend
// their time per pixel, so the pixel shaders only pass the colour on (one colour to
// interpolate, fog already in it).
const char* kWorldVs = R"(
in vec3 aPos;
in vec3 aNormal;
in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec4 uTint;
uniform vec3 uLamp;
uniform float uGlow;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uEye;
uniform float uFogDensity;
uniform vec3 uFogColor;
out vec3 vColor;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(uModel) * aNormal);
    vec3 base = aColor.rgb;
    float paint = aColor.a;
    vec3 emit = vec3(0.0);
    float lit = 1.0;
    if (paint > 2.5) {
        base = base * 0.35 * uTint.rgb;
        emit = uLamp;
        if (dot(uLamp, uLamp) > 0.0) lit = 0.0;
    } else if (paint > 1.5) {
        emit = base * 0.7;
    } else {
        base *= mix(vec3(1.0), uTint.rgb, paint);
    }
    float diff = max(dot(n, uSunDir), 0.0);
    vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
    vec3 col = base * (amb + uSunColor * diff) * lit + emit;
    float d = length(w.xyz - uEye) * uFogDensity;
    float fog = 1.0 - exp(-d * d);
    if (uGlow > 0.0 || lit == 0.0) fog *= 0.5;
    vColor = mix(mix(col, uTint.rgb, uGlow), uFogColor, clamp(fog, 0.0, 1.0));
    gl_Position = uViewProj * w;
}
)";

const char* kWorldFs = R"(
in vec3 vColor;
uniform float uAlpha;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, uAlpha);
}
)";

// Grass: a grid around the eye, its pattern fixed to the world.
const char* kGroundVs = R"(
in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform float uFogDensity;
out vec2 vUv;
out float vFog;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vUv = w.xz;
    float d = length(w.xyz - uEye) * uFogDensity;
    vFog = clamp(1.0 - exp(-d * d), 0.0, 1.0);
    gl_Position = uViewProj * w;
}
)";

const char* kGroundFs = R"(
in vec2 vUv;
in float vFog;
uniform vec3 uGrass;
uniform vec3 uFogColor;
uniform sampler2D uNoise;
uniform float uFields;
out vec4 fragColor;
void main() {
    float n = texture(uNoise, vUv * 0.03).r;
    vec3 g = uGrass * mix(0.7, 1.25, n);
    if (uFields > 0.5) {
        // Farmland: fields of different crops with earth bunds between them.
        vec2 q = vUv / vec2(64.0, 42.0);
        vec2 cell = floor(q), f = fract(q);
        float h = fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
        vec3 crop = h < 0.3 ? vec3(0.5, 0.62, 0.24) : (h < 0.55 ? vec3(0.32, 0.5, 0.18)
                  : (h < 0.78 ? vec3(0.6, 0.48, 0.3) : vec3(0.74, 0.66, 0.34)));
        float bund = step(0.965, max(f.x, f.y));
        g = mix(crop * mix(0.82, 1.12, n), vec3(0.46, 0.39, 0.28), bund);
    }
    fragColor = vec4(mix(g, uFogColor, vFog), 1.0);
}
)";

// The sky: a grid over the screen at the far plane, drawn last where nothing else was. Its
// colour, the sun's glow and the clouds are worked out at the grid's corners (fine enough for
// soft clouds): the pixels only pass the colour on.
const char* kSkyVs = R"(
in vec3 aPos;
uniform mat4 uInvViewProj;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
uniform float uRain;
uniform vec2 uTurn;
uniform sampler2D uNoise;
uniform float uFarDepth;
out vec3 vSky;
void main() {
    vec4 a = uInvViewProj * vec4(aPos.xy, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(aPos.xy, 1.0, 1.0);
    vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
    float h = clamp(d.y, 0.0, 1.0);
    vec3 col = mix(uHorizon, uZenith, sqrt(h));
    float s = max(dot(d, uSunDir), 0.0);
    float s4 = s * s * s * s;
    col += vec3(1.0, 0.92, 0.75) * (s4 * s4 * 0.25 + pow(s, 64.0) * 0.5) * (1.0 - uRain);
    // The clouds turn with the sky (uTurn: cosine and sine of its turn); the sun stays.
    vec2 c = vec2(d.x * uTurn.x - d.z * uTurn.y, d.x * uTurn.y + d.z * uTurn.x);
    float n = textureLod(uNoise, c / max(d.y, 0.03) * 0.35, 0.0).r;
    float cover = smoothstep(0.5 - uRain * 0.35, 0.8, n) * smoothstep(0.0, 0.25, d.y);
    vSky = mix(col, mix(vec3(1.0), vec3(0.55, 0.57, 0.6), uRain), cover * 0.8);
    gl_Position = vec4(aPos.xy, uFarDepth, 1.0);
}
)";

const char* kSkyFs = R"(
in vec3 vSky;
out vec4 fragColor;
void main() {
    fragColor = vec4(vSky, 1.0);
}
)";

bool lightOn(const Light* l) {
    return l && l->isActiveAndEnabled() && l->on && l->intensity > 0;
}

Color lightColor(const Light* l) {
    float k = std::min(1.5f, l->intensity);
    return {l->color.r * k, l->color.g * k, l->color.b * k, 1};
}

bool subtreeHasRenderer(const GameObject& o) {
    if (o.getComponent<Renderer>()) return true;
    for (GameObject* c : o.transform().children())
        if (subtreeHasRenderer(*c)) return true;
    return false;
}

Vec3 maxAbs(Vec3 s) {
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Inverse of a perspective × view matrix, by cofactors.
Mat4 inverse(const Mat4& a) {
    const float* m = a.m;
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    Mat4 r;
    if (std::fabs(det) < 1e-20f) return r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = inv[i] / det;
    return r;
}

uint64_t mix64(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}
uint64_t bitsOf(float f) {
    uint32_t u;
    static_assert(sizeof u == sizeof f);
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Tileable value noise, four octaves, for grass and clouds (made here: there are no picture files).
std::vector<uint8_t> noiseTexture(int size) {
    std::vector<float> acc(static_cast<size_t>(size) * size, 0.0f);
    float amp = 1, total = 0;
    for (int cells = 8; cells <= 64; cells *= 2) {
        std::vector<float> lattice(static_cast<size_t>(cells) * cells);
        uint32_t h = 0x9e3779b9u * static_cast<uint32_t>(cells);
        for (float& v : lattice) {
            h ^= h << 13, h ^= h >> 17, h ^= h << 5;
            v = static_cast<float>(h & 0xffff) / 65535.0f;
        }
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float fx = static_cast<float>(x) * cells / size, fy = static_cast<float>(y) * cells / size;
                int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
                float tx = fx - x0, ty = fy - y0;
                tx = tx * tx * (3 - 2 * tx), ty = ty * ty * (3 - 2 * ty);
                auto L = [&](int i, int j) {
                    return lattice[static_cast<size_t>((j % cells) * cells + (i % cells))];
                };
                float v =
                    lerp(lerp(L(x0, y0), L(x0 + 1, y0), tx), lerp(L(x0, y0 + 1), L(x0 + 1, y0 + 1), tx), ty);
                acc[static_cast<size_t>(y) * size + x] += v * amp;
            }
        total += amp;
        amp *= 0.5f;
    }
    std::vector<uint8_t> out(acc.size());
    for (size_t i = 0; i < acc.size(); ++i)
        out[i] = static_cast<uint8_t>(std::clamp(acc[i] / total, 0.0f, 1.0f) * 255.0f);
    return out;
}

// A square grid over [-1, 1]² in x and y (screen) or x and z (ground).
// The sky's grid over the screen: kSkyCells × kSkyCells cells (cells of about 40 × 22 pixels at
// 1280 × 720: the clouds worked out at their corners stay soft but keep their shapes).
constexpr int kSkyCells = 32;

MeshData grid(int cells, bool ground) {
    MeshData m;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            float u = -1 + 2.0f * i / cells, v = -1 + 2.0f * j / cells;
            Vertex x{};
            if (ground)
                x.px = u, x.pz = v, x.ny = 1;
            else
                x.px = u, x.py = v, x.nz = -1;
            m.vertices.push_back(x);
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            uint32_t a = static_cast<uint32_t>(j * (cells + 1) + i), b = a + 1,
                     c = a + static_cast<uint32_t>(cells) + 2, d = a + static_cast<uint32_t>(cells) + 1;
            if (ground) // facing up
                m.indices.insert(m.indices.end(), {a, d, c, a, c, b});
            else
                m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
        }
    m.computeBounds();
    return m;
}

} // namespace

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer() {
    if (!worldProgram_) return;
    for (auto& [n, g] : meshes_)
        release(g);
    for (auto& g : world_)
        release(g);
    for (auto& g : worldFar_)
        release(g);
    for (auto& g : worldDistant_)
        release(g);
    for (auto& g : sleepers_)
        release(g);
    release(groundGrid_);
    release(skyGrid_);
    DeleteProgram(worldProgram_);
    DeleteProgram(groundProgram_);
    DeleteProgram(skyProgram_);
    DeleteVertexArrays(1, &fxVao_);
    DeleteBuffers(1, &fxVbo_);
    DeleteTextures(1, &noise_);
}

bool SceneRenderer::init(std::string& error) {
    const char* attrs[] = {"aPos", "aNormal", "aColor"};
    worldProgram_ = buildProgram(kWorldVs, kWorldFs, attrs, 3, error);
    if (!worldProgram_) return false;
    groundProgram_ = buildProgram(kGroundVs, kGroundFs, attrs, 1, error);
    if (!groundProgram_) return false;
    skyProgram_ = buildProgram(kSkyVs, kSkyFs, attrs, 1, error);
    if (!skyProgram_) return false;
    if (!crowd_.init(error)) return false;
    const GLubyte* renderer = GetString(RENDERER);
    const std::string name = renderer ? reinterpret_cast<const char*>(renderer) : "";
    keepDepth(name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos);
    auto U = [&](const char* n) { return GetUniformLocation(worldProgram_, n); };
    u_ = {U("uModel"),    U("uViewProj"),   U("uTint"),     U("uLamp"),   U("uGlow"),
          U("uAlpha"),    U("uSunDir"),     U("uSunColor"), U("uAmbSky"), U("uAmbGround"),
          U("uFogColor"), U("uFogDensity"), U("uEye")};
    auto G = [&](const char* n) { return GetUniformLocation(groundProgram_, n); };
    gu_ = {G("uModel"), G("uViewProj"), G("uEye"),   G("uFogDensity"),
           G("uGrass"), G("uFogColor"), G("uFields")};
    auto S = [&](const char* n) { return GetUniformLocation(skyProgram_, n); };
    su_ = {S("uInvViewProj"), S("uZenith"), S("uHorizon"), S("uSunDir"),
           S("uRain"),        S("uTurn"),   S("uFarDepth")};
    UseProgram(groundProgram_);
    Uniform1i(G("uNoise"), 0);
    UseProgram(skyProgram_);
    Uniform1i(S("uNoise"), 0);
    UseProgram(0);

    const int n = 256;
    std::vector<uint8_t> tex = noiseTexture(n);
    GenTextures(1, &noise_);
    BindTexture(TEXTURE_2D, noise_);
    PixelStorei(UNPACK_ALIGNMENT, 1);
    TexImage2D(TEXTURE_2D, 0, static_cast<GLint>(R8), n, n, 0, RED, UNSIGNED_BYTE, tex.data());
    TexParameteri(TEXTURE_2D, TEXTURE_MIN_FILTER, static_cast<GLint>(LINEAR));
    TexParameteri(TEXTURE_2D, TEXTURE_MAG_FILTER, static_cast<GLint>(LINEAR));
    TexParameteri(TEXTURE_2D, TEXTURE_WRAP_S, static_cast<GLint>(REPEAT));
    TexParameteri(TEXTURE_2D, TEXTURE_WRAP_T, static_cast<GLint>(REPEAT));

    groundGrid_ = upload(grid(24, true));

    GenVertexArrays(1, &fxVao_);
    GenBuffers(1, &fxVbo_);
    BindVertexArray(fxVao_);
    BindBuffer(ARRAY_BUFFER, fxVbo_);
    for (GLuint i = 0; i < 3; ++i)
        EnableVertexAttribArray(i);
    VertexAttribPointer(0, 3, FLOAT, 0, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, px)));
    VertexAttribPointer(1, 3, FLOAT, 0, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nx)));
    VertexAttribPointer(2, 4, FLOAT, 0, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    BindVertexArray(0);
    return true;
}

SceneRenderer::GpuMesh SceneRenderer::upload(const MeshData& m) {
    GpuMesh g;
    GenVertexArrays(1, &g.vao);
    GenBuffers(1, &g.vbo);
    GenBuffers(1, &g.ibo);
    BindVertexArray(g.vao);
    BindBuffer(ARRAY_BUFFER, g.vbo);
    BufferData(ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vertex)), m.vertices.data(),
               STATIC_DRAW);
    BindBuffer(ELEMENT_ARRAY_BUFFER, g.ibo);
    BufferData(ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)),
               m.indices.data(), STATIC_DRAW);
    for (GLuint i = 0; i < 3; ++i)
        EnableVertexAttribArray(i);
    VertexAttribPointer(0, 3, FLOAT, 0, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, px)));
    VertexAttribPointer(1, 3, FLOAT, 0, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nx)));
    VertexAttribPointer(2, 4, FLOAT, 0, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    BindVertexArray(0);
    g.count = static_cast<GLsizei>(m.indices.size());
    g.center = m.center;
    g.radius = m.radius;
    return g;
}

void SceneRenderer::release(GpuMesh& g) {
    if (g.vao) DeleteVertexArrays(1, &g.vao);
    if (g.vbo) DeleteBuffers(1, &g.vbo);
    if (g.ibo) DeleteBuffers(1, &g.ibo);
    g = {};
}

const SceneRenderer::GpuMesh* SceneRenderer::meshFor(const std::string& name) {
    auto it = meshes_.find(name);
    if (it != meshes_.end()) return &it->second;
    std::string key = lowerCase(name);
    const MeshData* m = namedMesh(key);
    if (!m) {
        if (std::find(warnedMeshes_.begin(), warnedMeshes_.end(), name) == warnedMeshes_.end()) {
            warnedMeshes_.push_back(name);
            log::warn("WINDOW: no shape named \"" + name + "\"; drawing a box");
        }
        m = namedMesh("box");
    }
    return &(meshes_[name] = upload(*m));
}

namespace {

// A station made up beside its stopping zone at `pos`, on the right of the line: a platform and
// a name board facing the line. `boardModel` is where the board's text goes.
MeshData stationBeside(const std::vector<const std::vector<Vec3>*>& lists, Vec3 pos, Mat4& boardModel) {
    Vec3 dir = Vec3::forward();
    float best = 1e30f;
    for (const auto* l : lists)
        for (size_t i = 0; i + 1 < l->size(); ++i) {
            Vec3 a = (*l)[i], b = (*l)[i + 1];
            float d = distance((a + b) * 0.5f, pos);
            if (d < best && distance(a, b) > 1e-3f) best = d, dir = (b - a).normalized();
        }
    dir = Vec3{dir.x, 0, dir.z}.normalized();
    if (dir.sqrLength() == 0) dir = Vec3::forward();
    Vec3 right = cross(Vec3::up(), dir);
    // A shape placed with its x, y and z along the given axes; fixed paint stays fixed.
    auto placed = [](const MeshData& shape, Vec3 at, Vec3 ax, Vec3 ay, Vec3 az) {
        MeshData m;
        for (const Vertex& v : shape.vertices) {
            Vertex o = v;
            Vec3 p = at + ax * v.px + ay * v.py + az * v.pz;
            Vec3 n = ax * v.nx + ay * v.ny + az * v.nz;
            o.px = p.x, o.py = p.y, o.pz = p.z, o.nx = n.x, o.ny = n.y, o.nz = n.z;
            if (o.paint > 0.5f && o.paint < 1.5f) o.paint = kPaintFixed;
            m.vertices.push_back(o);
        }
        m.indices = shape.indices;
        return m;
    };
    Vec3 at = pos + right * 4.3f + Vec3{0, kGroundLevel, 0};
    MeshData m = placed(*namedMesh("platform"), at, right, Vec3::up(), dir);
    Vec3 bAt = at + Vec3{0, 0.9f, 0} + right * 1.2f + dir * 4.0f;
    Vec3 bz = right, bx = cross(Vec3::up(), bz);
    m.append(placed(*namedMesh("nameboard"), bAt, bx, Vec3::up(), bz));
    m.computeBounds();
    boardModel = Mat4::trs(bAt, Quat::lookRotation(bz), Vec3::one());
    return m;
}

} // namespace

// The track, the lineside and the stations made up for zones: built when the waypoint lists change.
void SceneRenderer::rebuildWorld(const Engine& engine, const game::View& view) {
    std::vector<const std::vector<Vec3>*> lists;
    for (const std::vector<Vec3>* l : view.drive.track.lists)
        if (l) lists.push_back(l);
    const size_t lineLists = lists.size();
    for (const std::vector<Vec3>* l : view.scenery.sideTracks)
        if (l) lists.push_back(l);
    const game::LookView& look = view.scenery.look;
    const std::vector<Vec3>* linePath = lineLists > 0 ? lists[0] : nullptr;
    bool sceneTrees = false;
    std::optional<float> groundY;
    engine.forEachObject([&](GameObject& o) {
        if (auto* r = o.getComponent<Renderer>()) {
            std::string m = lowerCase(r->mesh);
            if (m == "tree" || m == "building" || m == "house") sceneTrees = true;
            if (m == "ground" && o.activeInHierarchy()) groundY = o.transform().position().y;
        }
    });
    std::vector<const game::StopView*> stops;
    for (const game::StopView& s : view.scenery.stops)
        if (!subtreeHasRenderer(s.station ? *s.station : *s.zone)) stops.push_back(&s);

    uint64_t sig = 1469598103934665603ULL;
    for (const auto* l : lists) {
        sig = mix64(sig, l->size());
        for (size_t i = 0; i < l->size(); i += 7)
            sig = mix64(mix64(mix64(sig, bitsOf((*l)[i].x)), bitsOf((*l)[i].y)), bitsOf((*l)[i].z));
    }
    for (const game::StopView* s : stops) {
        Vec3 p = s->zone->transform().position();
        sig = mix64(mix64(sig, bitsOf(p.x)), bitsOf(p.z));
    }
    sig = mix64(mix64(sig, sceneTrees), groundY ? bitsOf(*groundY) : 1);
    sig = mix64(mix64(mix64(sig, look.present), std::hash<std::string>{}(look.setting + "/" + look.time)),
                look.electrified + 2 * look.hills.size() + 16 * look.water.size());
    if (sig == worldSignature_) return;
    worldSignature_ = sig;
    for (auto& g : world_)
        release(g);
    for (auto& g : worldFar_)
        release(g);
    for (auto& g : worldDistant_)
        release(g);
    for (auto& g : sleepers_)
        release(g);
    sleepers_.clear();
    world_.clear();
    occluders_.clear();
    worldFar_.clear();
    worldDistant_.clear();
    distantEmpty_.clear();
    trackPieces_ = 0;
    boards_.clear();

    // The route's look: the light of its time of day, and the world it draws round the line.
    const SkyLight sky = skyFor(look);
    skyZenith = sky.zenith, skyHorizon = sky.horizon, grass = sky.grass, sunColor = sky.sun;
    ambientSky = sky.ambSky, ambientGround = sky.ambGround, sunDirection = sky.sunDirection;
    fogDistance = sky.fogDistance, fields = sky.fields;
    drawnTracks_.clear();
    if (look.present && linePath) drawnTracks_ = drawnTracks(*linePath, look);
    for (const auto& t : drawnTracks_)
        lists.push_back(&t);

    std::vector<MeshData> distant, strips, sleepers;
    std::vector<MeshData> pieces = buildTrack(lists, kPieceLength, groundY, &distant, &strips, &sleepers);
    for (const MeshData& s : sleepers)
        sleepers_.push_back(upload(s));
    lists.resize(lineLists); // the lineside and the stations go by the player's line only
    if (!sceneTrees && !look.present) {
        auto side = buildLineside(lists);
        for (auto& p : side)
            pieces.push_back(std::move(p));
    }
    for (const game::StopView* s : stops) {
        Mat4 board;
        pieces.push_back(stationBeside(lists, s->zone->transform().position(), board));
        boards_.push_back({board, s->name});
    }
    // The track's pieces come first in `pieces`, one for one with their far forms.
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].empty()) continue;
        world_.push_back(upload(pieces[i]));
        const bool hasFar = i < distant.size() && !distant[i].empty();
        worldFar_.push_back(hasFar ? upload(distant[i]) : GpuMesh{});
        if (i < distant.size()) trackPieces_ = world_.size();
        addDistantForm(hasFar ? distant[i] : pieces[i], i < strips.size() ? &strips[i] : nullptr);
    }
    if (look.present && linePath) {
        LinesideWorld side = buildLookLineside(*linePath, look, kPieceLength);
        occluders_ = std::move(side.occluders);
        for (size_t i = 0; i < side.near.size(); ++i) {
            if (side.near[i].empty()) continue;
            world_.push_back(upload(side.near[i]));
            worldFar_.push_back(side.far[i].empty() ? GpuMesh{} : upload(side.far[i]));
            addDistantForm(side.far[i].empty() ? side.near[i] : side.far[i]);
        }
    }
}

// A piece's distant form, when leaving out its small parts saves much.
void SceneRenderer::addDistantForm(const MeshData& far, const MeshData* ready) {
    MeshData d = ready ? *ready : withoutSmall(far, kDistantDetail);
    const bool saves = !d.empty() && d.indices.size() * 4 < far.indices.size() * 3;
    worldDistant_.push_back(saves ? upload(d) : GpuMesh{});
    distantEmpty_.push_back(d.empty());
}

void SceneRenderer::setCommonUniforms(Vec3 eye, float fogDensity, Color fog) {
    UseProgram(worldProgram_);
    UniformMatrix4fv(u_.viewProj, 1, 0, viewProj_.m);
    Uniform3f(u_.sunDir, sunDirection.x, sunDirection.y, sunDirection.z);
    Uniform3f(u_.sunColor, sunColor.r, sunColor.g, sunColor.b);
    Uniform3f(u_.ambSky, ambientSky.r, ambientSky.g, ambientSky.b);
    Uniform3f(u_.ambGround, ambientGround.r, ambientGround.g, ambientGround.b);
    Uniform3f(u_.fogColor, fog.r, fog.g, fog.b);
    Uniform1f(u_.fogDensity, fogDensity);
    Uniform3f(u_.eye, eye.x, eye.y, eye.z);
}

void SceneRenderer::drawOne(const Draw& d) {
    UniformMatrix4fv(u_.model, 1, 0, d.model.m);
    Uniform4f(u_.tint, d.tint.r, d.tint.g, d.tint.b, d.tint.a);
    Uniform1f(u_.alpha, d.tint.a);
    Uniform3f(u_.lamp, d.lamp.r, d.lamp.g, d.lamp.b);
    Uniform1f(u_.glow, d.glow);
    BindVertexArray(d.mesh->vao);
    DrawElements(TRIANGLES, d.mesh->count, UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += d.mesh->count / 3;
}

void SceneRenderer::prepare(const Engine& engine, const game::View& view, int width, int height,
                            double realTime) {
    stats_ = {};
    texts_.clear();
    Prepared& p = prepared_;
    p = {};
    p.ready = true;
    p.width = width, p.height = height;
    Camera* cam = Camera::main();
    if (!cam) return;
    p.hasCamera = true;
    stats_.hasCamera = true;
    setupCamera(*cam, width, height);
    p.air = airFor(view.scenery.raining);
    p.air.skyTurn = view.scenery.skyTurn;
    cabDesk_.update(engine, view, *cam);
    rebuildWorld(engine, view);
    p.draws = gatherObjects(engine, view, realTime);
    stats_.raining = p.draws.raining;
}

void SceneRenderer::render(const Engine& engine, const game::View& view, int width, int height,
                           double realTime) {
    if (!prepared_.ready || prepared_.width != width || prepared_.height != height)
        prepare(engine, view, width, height, realTime);
    prepared_.ready = false;
    Enable(DEPTH_TEST);
    DepthMask(1);
    Disable(BLEND);
    Disable(SCISSOR_TEST);
    if (!prepared_.hasCamera) {
        // No camera (a menu scene): a plain backdrop behind the interface.
        ClearColor(0.08f, 0.12f, 0.2f, 1);
        Clear(COLOR_BUFFER_BIT | DEPTH_BUFFER_BIT);
        depthHeld_ = false;
        return;
    }
    const Air& air = prepared_.air;
    FrameDraws& draws = prepared_.draws;

    // After each pass the drawing so far is handed over: a software renderer starts filling
    // its pixels on its own threads while this one prepares the next pass (about a sixth of a
    // frame on two threads).
    auto mark = [&](const char* pass) {
        Flush();
        if (onPass) onPass(pass);
    };
    beginOpaque(air, width, height);
    mark("prepare");
    // The desk first: what it hides of the world then fails the depth test unshaded, and
    // the band across the bottom of the view that it covers from side to side is not drawn
    // into again at all.
    if (cabDesk_.shown()) {
        drawCabDesk(air);
        Flush(); // the threads start on it while this one sorts out the crowd
        const float top = CabDesk::coveredBelow(cabDesk_.inputs(), viewProj_);
        // A pixel row of margin: the desk's own edge stays the desk's.
        const int rows = static_cast<int>(std::floor((top + 1) * 0.5f * static_cast<float>(height))) - 1;
        if (rows > 0 && rows < height) {
            Enable(SCISSOR_TEST);
            Scissor(0, rows, width, height - rows);
        }
    }
    // The people before what stands behind them: the platform under a crowd is not shaded twice.
    crowd_.draw(view.scenery.figures, viewProj_,
                {sunDirection, eye_.pos, eye_.fwd, eye_.drawDistance, air.fogDensity, air.horizon}, realTime);
    stats_.figuresDrawn = crowd_.drawn();
    stats_.drawCalls += crowd_.drawCalls();
    stats_.triangles += crowd_.triangles();
    mark("crowd");
    setCommonUniforms(eye_.pos, air.fogDensity, air.horizon);
    drawTrackAndModels(draws.opaque);
    mark("world");
    drawGround(draws, air);
    mark("ground");
    drawSky(air, draws.groundY);
    mark("sky");
    addBoardTexts();
    drawTransparent(draws);
    if (draws.raining) drawRain(realTime);
    mark("transparent");
    Disable(SCISSOR_TEST);
    DepthMask(1);
    Disable(BLEND);
    Disable(CULL_FACE);
    BindVertexArray(0);
}

namespace {
// Past here a lit lamp keeps its size on the screen (a glow a few pixels across).
constexpr float kLampKeepsSize = 45;

// The shape a mesh is drawn in at `far` from the eye: rolling stock, signals and lamps far down
// the line in their far forms (the same envelope in fewer triangles).
std::string formAt(const std::string& mesh, float far) {
    const bool stock =
        mesh == "engine" || mesh == "coach" || mesh == "motorcar" || mesh == "trailercar" || mesh == "signal";
    if ((stock && far > 120) || (mesh == "lamp" && far > kLampKeepsSize)) return mesh + "_far";
    return mesh;
}
} // namespace

// The driver's desk, in the depth buffer with the world: nothing of the world comes nearer
// to the eye than the desk (the cab camera stands at the front of the train), so the desk
// covers what lies behind it. Its shapes are closed, so their backs are culled like the world's.
void SceneRenderer::drawCabDesk(const Air& air) {
    setCommonUniforms(eye_.pos, 0, air.horizon);
    for (const CabDesk::Part& p : CabDesk::parts(cabDesk_.inputs()))
        drawOne({meshFor(p.mesh), p.model, Color::white(), {0, 0, 0, 1}, 0, 0, 0});
    for (const CabDesk::Figure& f : CabDesk::figures(cabDesk_.inputs()))
        texts_.push_back({f.model, f.text, {0.05f, 0.05f, 0.05f, 1}, f.height, 0});
    setCommonUniforms(eye_.pos, air.fogDensity, air.horizon);
}

// The camera's matrices, the eye, how far things are drawn, and the planes of what it sees.
void SceneRenderer::setupCamera(const Camera& cam, int width, int height) {
    viewWidth_ = width, viewHeight_ = height;
    const Transform& ct = cam.transform();
    Eye& e = eye_;
    e.pos = ct.position();
    Quat rot = ct.rotation();
    e.fwd = rot * Vec3::forward();
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    float nearZ = std::max(0.01f, cam.nearClip), farZ = std::max(nearZ + 1.0f, cam.farClip);
    cameraViewProj_ = Mat4::perspective(std::clamp(cam.fieldOfView, 5.0f, 170.0f), aspect, nearZ, farZ) *
                      Mat4::view(e.pos, rot);
    viewProj_ = cameraViewProj_;
    e.drawDistance = std::min(farZ, fogDistance * 1.6f);
    e.farZ = farZ;
    // Frustum planes from the camera matrix (each row combination is a plane a·x + d >= 0 inside).
    for (int i = 0; i < 4; ++i) {
        int row = i / 2;
        float sgn = i % 2 ? -1.0f : 1.0f;
        for (int k = 0; k < 4; ++k)
            e.planes[i][k] = viewProj_.at(3, k) + sgn * viewProj_.at(row, k);
        float len = std::sqrt(e.planes[i][0] * e.planes[i][0] + e.planes[i][1] * e.planes[i][1] +
                              e.planes[i][2] * e.planes[i][2]);
        if (len > 0)
            for (float& v : e.planes[i])
                v /= len;
    }
}

bool SceneRenderer::visible(Vec3 c, float r) const {
    Vec3 d = c - eye_.pos;
    if (d.length() - r > eye_.drawDistance || dot(d, eye_.fwd) < -r) return false;
    for (const auto& p : eye_.planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
    return true;
}

// What the scene holds this frame: its shapes (opaque and see-through), lamps, world labels,
// effects and ground, and the player's engine when the scene gives it no shape.
SceneRenderer::FrameDraws SceneRenderer::gatherObjects(const Engine& engine, const game::View& view,
                                                       double realTime) {
    FrameDraws f;
    f.raining = view.scenery.raining;
    f.groundTint = grass;
    const Vec3 eye = eye_.pos;
    auto isRain = [&](const GameObject& o) {
        for (const GameObject* p = &o; p;
             p = p->transform().parent() ? &p->transform().parent()->gameObject() : nullptr)
            if (std::find(view.scenery.rainEffects.begin(), view.scenery.rainEffects.end(), p) !=
                view.scenery.rainEffects.end())
                return true;
        return false;
    };
    engine.forEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy() || cabDesk_.hides(o)) return;
        Light* light = o.getComponent<Light>();
        Renderer* r = o.getComponent<Renderer>();
        Transform& t = o.transform();
        if (auto* ps = o.getComponent<ParticleSystem>()) {
            if (ps->isPlaying() && !isRain(o)) {
                auto [it, fresh] = effectStart_.try_emplace(ps, realTime);
                f.blasts.push_back({t.position(), realTime - it->second});
            } else {
                effectStart_.erase(ps);
            }
        }
        // A label in the world floats at its object, but a name board writes its own on its face.
        const bool board = r && lowerCase(r->mesh) == "nameboard";
        if (auto* lab = o.getComponent<Label>();
            lab && lab->isActiveAndEnabled() && !o.getComponent<RectTransform>() && !board) {
            if (distance(t.position(), eye) < 200) {
                Mat4 m = Mat4::trs(t.position(), t.rotation(), t.lossyScale());
                texts_.push_back({m, lab->text, lab->color, 0.6f * std::max(1.0f, lab->fontSize) / 24.0f, 0});
            }
        }
        if (r && r->isActiveAndEnabled()) {
            gatherShape(o, *r, light, f);
        } else if (lightOn(light)) {
            Vec3 p = t.position();
            if (visible(p, 1)) {
                // A bulb of the lamp's size (a quarter unit across), glowing in the light's colour.
                Color c = lightColor(light);
                Mat4 model = Mat4::trs(p, Quat::identity(), Vec3::one());
                const float far = distance(eye, p);
                f.opaque.push_back({meshFor(formAt("lamp", far)), model, {c.r, c.g, c.b, 1}, c, 1, 0, far});
            }
        }
    });
    if (const GameObject* train = view.drive.train;
        train && train->activeInHierarchy() && !subtreeHasRenderer(*train)) {
        const Transform& t = train->transform();
        Mat4 model = Mat4::trs(t.position(), t.rotation(), Vec3::one());
        f.opaque.push_back({meshFor("engine"), model, {0.62f, 0.1f, 0.08f, 1}, {0, 0, 0, 1}, 0, 0, 0});
    }
    return f;
}

// One Renderer: the ground is kept for the ground pass, track is drawn from the waypoint lists,
// anything else is drawn with its material (lit lamps glow) unless it is out of sight.
void SceneRenderer::gatherShape(const GameObject& o, const Renderer& r, const Light* light, FrameDraws& f) {
    const Transform& t = o.transform();
    std::string mesh = lowerCase(r.mesh);
    Color tint = r.materials.empty() ? Color::white() : r.materials[0].color;
    if (mesh == "track" || mesh == "sky") return; // the sky is its own pass
    if (mesh == "ground") {
        f.sceneGround = true;
        f.groundY = t.position().y;
        f.groundTint = tint;
        return;
    }
    const GpuMesh* g = meshFor(formAt(mesh, distance(eye_.pos, t.position())));
    Mat4 model = Mat4::trs(t.position(), t.rotation(), t.lossyScale());
    Vec3 s = maxAbs(t.lossyScale());
    float rad = g->radius * std::max({s.x, s.y, s.z});
    if (!visible(model.transformPoint(g->center), rad)) {
        ++stats_.objectsCulled;
        return;
    }
    float glow = 0;
    if (!r.materials.empty()) {
        const Material& mat = r.materials[0];
        if (mat.getFloat("_Glow") > 0 || mat.getFloat("_Emission") > 0 || mat.getFloat("_EmissionOn") > 0)
            glow = 1;
    }
    Color lamp{0, 0, 0, 1};
    if (lightOn(light)) {
        lamp = lightColor(light);
        bool hasLens = mesh == "signal" || mesh == "lamp" || mesh == "bufferstop";
        if (!hasLens) glow = 1, tint = {lamp.r, lamp.g, lamp.b, tint.a};
    }
    const float far = distance(eye_.pos, t.position());
    if (mesh == "lamp" && lightOn(light) && far > kLampKeepsSize) {
        // A lit lamp keeps to a size the driver can read from far down the line (a glow a few
        // pixels across at a kilometre).
        const float grow = std::min(far / kLampKeepsSize, 24.0f);
        model = model * Mat4::trs({0, 0, 0}, Quat::identity(), Vec3::one() * grow);
    }
    Draw d{g, model, tint, lamp, glow, 0, far};
    (tint.a < 0.999f ? f.blended : f.opaque).push_back(d);
    ++stats_.objectsDrawn;
    if (mesh == "nameboard") {
        std::string text;
        if (auto* lab = o.getComponent<Label>())
            text = lab->plainText();
        else if (auto* p = t.parent())
            text = p->gameObject().name();
        else
            text = o.name();
        const Color ink{0.05f, 0.05f, 0.05f, 1};
        if (size_t nl = text.find('\n'); nl != std::string::npos) {
            // Two lines: the name, and below it the name in another script.
            texts_.push_back({model * Mat4::trs({0, 2.82f, -0.07f}, Quat::identity(), Vec3::one()),
                              text.substr(0, nl), ink, 0.36f, 3.7f});
            texts_.push_back({model * Mat4::trs({0, 2.37f, -0.07f}, Quat::identity(), Vec3::one()),
                              text.substr(nl + 1), ink, 0.36f, 3.7f});
        } else {
            Mat4 face = model * Mat4::trs({0, 2.6f, -0.07f}, Quat::identity(), Vec3::one());
            texts_.push_back({face, text, ink, 0.55f, 3.7f});
        }
    }
}

// Sky colours and fog: rain greys the sky and brings the fog in.
SceneRenderer::Air SceneRenderer::airFor(bool raining) const {
    Air a;
    a.rain = raining;
    a.fogDensity = (raining ? 2.4f : 1.0f) / fogDistance;
    a.zenith = raining ? Color{0.42f, 0.45f, 0.5f, 1} : skyZenith;
    a.horizon = raining ? Color{0.6f, 0.63f, 0.66f, 1} : skyHorizon;
    return a;
}

void SceneRenderer::beginOpaque(const Air& air, int width, int height) {
    if (keepDepth_) {
        // Every pixel is drawn into by the world, the ground or the sky, so the colour needs
        // no clear either.
        const bool held = depthHeld_ && depthWidth_ == width && depthHeight_ == height;
        upperHalf_ = held && !upperHalf_;
        if (!held) Clear(DEPTH_BUFFER_BIT);
        DepthRangef(upperHalf_ ? 0.5f : 0.0f, upperHalf_ ? 1.0f : 0.5f);
        depthHeld_ = true;
        depthWidth_ = width, depthHeight_ = height;
    } else {
        upperHalf_ = false;
        depthHeld_ = false;
        if (DepthRangef) DepthRangef(0, 1);
        ClearColor(air.horizon.r, air.horizon.g, air.horizon.b, 1);
        Clear(COLOR_BUFFER_BIT | DEPTH_BUFFER_BIT);
    }
    viewProj_ = cameraViewProj_;
    if (upperHalf_)
        for (int c = 0; c < 4; ++c)
            viewProj_.at(2, c) = -viewProj_.at(2, c); // the near plane at +1, the far one at −1
    Enable(DEPTH_TEST);
    DepthFunc(nearer());
    Enable(CULL_FACE);
    CullFace(BACK);
    FrontFace(CW);
    ActiveTexture(TEXTURE0);
    BindTexture(TEXTURE_2D, noise_);
    setCommonUniforms(eye_.pos, air.fogDensity, air.horizon);
}

// Track and lineside pieces and the scene's objects, near ones first.
void SceneRenderer::drawTrackAndModels(std::vector<Draw>& opaque) {
    std::vector<Draw>& pieces = worldDraws_;
    pieces.clear();
    for (size_t i = 0; i < world_.size(); ++i) {
        const GpuMesh& g = world_[i];
        if (!visible(g.center, g.radius)) continue;
        const float far = distance(g.center, eye_.pos);
        if (far - g.radius > kDistantWorld && distantEmpty_[i]) continue;
        const GpuMesh* m = &g;
        const float nearReach = i < trackPieces_ ? kDistantSleepers : kDistantTrack;
        if (far - g.radius > nearReach && worldFar_[i].vao) m = &worldFar_[i];
        if (far - g.radius > kDistantWorld && worldDistant_[i].vao) m = &worldDistant_[i];
        pieces.push_back({m, Mat4(), Color::white(), {0, 0, 0, 1}, 0, 0, far});
    }
    // The sleepers where they are more than a pixel apart (a band under them stands for them
    // further off).
    for (const GpuMesh& g : sleepers_) {
        const float far = distance(g.center, eye_.pos);
        if (far - g.radius <= kDistantSleepers && visible(g.center, g.radius))
            pieces.push_back({&g, Mat4(), Color::white(), {0, 0, 0, 1}, 0, 0, far});
    }
    // The scene's objects among them, all near ones first: a train standing beside the cab
    // hides the world behind it, which then fails the depth test unshaded.
    pieces.insert(pieces.end(), opaque.begin(), opaque.end());
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Draw& a, const Draw& b) { return a.distance < b.distance; });
    // Handed over every few thousand triangles, as after each pass (see render): the pieces
    // near the eye are the heaviest and come first, and a software renderer's threads fill
    // their pixels while this one goes on to the next.
    int64_t since = 0;
    auto draw = [&](const Draw& d) {
        drawOne(d);
        since += d.mesh->count / 3;
        if (since >= kFlushTriangles) Flush(), since = 0;
    };
    for (const Draw& d : pieces)
        draw(d);
}

// Half the side of the ground's square round the eye.
static float groundHalf(float drawDistance) {
    return std::max(200.0f, drawDistance);
}

// The ground: a grid centred under the eye, in the scene's ground colour or grass.
void SceneRenderer::drawGround(const FrameDraws& f, const Air& air) {
    const Vec3 eye = eye_.pos;
    UseProgram(groundProgram_);
    float half = groundHalf(eye_.drawDistance);
    Vec3 c{std::floor(eye.x / 10) * 10, f.groundY - 0.002f, std::floor(eye.z / 10) * 10};
    Mat4 model = Mat4::trs(c, Quat::identity(), Vec3{half, 1, half});
    Color gt = f.sceneGround && !(f.groundTint == Color::white()) ? f.groundTint : grass;
    UniformMatrix4fv(gu_.model, 1, 0, model.m);
    UniformMatrix4fv(gu_.viewProj, 1, 0, viewProj_.m);
    Uniform3f(gu_.eye, eye.x, eye.y, eye.z);
    Uniform1f(gu_.fogDensity, air.fogDensity);
    Uniform3f(gu_.grass, gt.r, gt.g, gt.b);
    Uniform3f(gu_.fogColor, air.horizon.r, air.horizon.g, air.horizon.b);
    Uniform1f(gu_.fields, fields && gt == grass ? 1.0f : 0.0f);
    BindVertexArray(groundGrid_.vao);
    DrawElements(TRIANGLES, groundGrid_.count, UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
}

// The sky's grid lines on the screen (clip space), each on a boundary of the 4 × 4 blocks of
// pixels the software renderers shade in: no block is then split between the cells above and
// below it, or left and right, and shaded for both.
void SceneRenderer::alignSkyGrid() {
    if (skyGridWidth_ == viewWidth_ && skyGridHeight_ == viewHeight_ && skyGrid_.vao) return;
    skyGridWidth_ = viewWidth_, skyGridHeight_ = viewHeight_;
    auto lines = [](int pixels, std::vector<float>& out) {
        out.resize(kSkyCells + 1);
        for (int i = 0; i <= kSkyCells; ++i) {
            const int at =
                i == kSkyCells
                    ? pixels
                    : 4 * static_cast<int>(std::lround(static_cast<double>(i) * pixels / (4.0 * kSkyCells)));
            out[static_cast<size_t>(i)] = pixels > 0 ? 2.0f * static_cast<float>(at) / pixels - 1 : 0;
        }
    };
    lines(viewWidth_, skyX_);
    lines(viewHeight_, skyY_);
    MeshData m = grid(kSkyCells, false);
    for (int j = 0; j <= kSkyCells; ++j)
        for (int i = 0; i <= kSkyCells; ++i) {
            Vertex& v = m.vertices[static_cast<size_t>(j * (kSkyCells + 1) + i)];
            v.px = skyX_[static_cast<size_t>(i)], v.py = skyY_[static_cast<size_t>(j)];
        }
    release(skyGrid_);
    skyGrid_ = upload(m);
}

// The sky's cells that some face drawn before it (a city block's wall, the cab's window frame)
// covers whole on the screen: all four corners inside the one face's outline, less a pixel.
void SceneRenderer::markHiddenSkyCells() {
    constexpr int n = kSkyCells + 1;
    skyHidden_.assign(kSkyCells * kSkyCells, 0);
    if (!skyOccluders) return;
    std::array<int, n * n> inside{}; // the last face whose outline holds the grid point (1-based)
    const float w = static_cast<float>(viewWidth_), h = static_cast<float>(viewHeight_);
    int face = 0;
    auto use = [&](const Occluder& o) {
        ++face;
        if (dot(eye_.pos - o.corner[0], o.outward) <= 0) return; // seen from behind: not drawn
        Vec2 p[4];
        for (int k = 0; k < 4; ++k) {
            const auto q = cameraViewProj_.clip(o.corner[k]);
            if (q[3] < 0.05f) return; // at or behind the eye
            p[k] = {(q[0] / q[3] + 1) * 0.5f * w, (q[1] / q[3] + 1) * 0.5f * h};
        }
        // Anticlockwise on the screen, whichever way the corners run.
        const float turn = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
        if (turn < 0) std::swap(p[1], p[3]);
        float edge[4][3]; // a·x + b·y + c >= 0 inside, in pixels from the edge
        float x0 = w, x1 = 0, y0 = h, y1 = 0;
        for (int k = 0; k < 4; ++k) {
            const Vec2 a = p[k], b = p[(k + 1) % 4];
            const float ex = b.x - a.x, ey = b.y - a.y, len = std::sqrt(ex * ex + ey * ey);
            if (len < 1) return;
            edge[k][0] = -ey / len, edge[k][1] = ex / len;
            edge[k][2] = -(edge[k][0] * a.x + edge[k][1] * a.y) - 1.0f; // a pixel's margin
            x0 = std::min(x0, a.x), x1 = std::max(x1, a.x), y0 = std::min(y0, a.y), y1 = std::max(y1, a.y);
        }
        // The grid's lines lie within half a cell of the even ones.
        const int i0 = std::max(0, static_cast<int>(std::floor(x0 / w * kSkyCells))),
                  i1 = std::min(kSkyCells, static_cast<int>(std::ceil(x1 / w * kSkyCells))),
                  j0 = std::max(0, static_cast<int>(std::floor(y0 / h * kSkyCells))),
                  j1 = std::min(kSkyCells, static_cast<int>(std::ceil(y1 / h * kSkyCells)));
        if (i1 - i0 < 1 || j1 - j0 < 1) return;
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const float x = (skyX_[static_cast<size_t>(i)] + 1) * 0.5f * w,
                            y = (skyY_[static_cast<size_t>(j)] + 1) * 0.5f * h;
                bool in = true;
                for (const auto& e : edge)
                    in = in && e[0] * x + e[1] * y + e[2] >= 0;
                if (in) inside[static_cast<size_t>(j * n + i)] = face;
            }
        for (int j = j0; j < j1; ++j)
            for (int i = i0; i < i1; ++i) {
                const size_t a = static_cast<size_t>(j * n + i);
                if (inside[a] == face && inside[a + 1] == face && inside[a + n] == face &&
                    inside[a + n + 1] == face)
                    skyHidden_[static_cast<size_t>(j * kSkyCells + i)] = 1;
            }
    };
    // Only faces surely drawn: within the reach of the pieces' far forms, which keep the walls.
    const float reach = std::min(eye_.drawDistance, kDistantWorld) - 10;
    for (const Occluder& o : occluders_)
        if ((o.corner[0] - eye_.pos).sqrLength() < reach * reach) use(o);
    if (cabDesk_.shown())
        for (const Occluder& o : CabDesk::occluders(cabDesk_.inputs()))
            use(o);
}

// The sky, at the far plane: only where nothing was drawn, and only its cells of the screen
// that can show some sky. Below the horizon the ground covers every ray that meets it within
// its square round the eye (and nearer than the far plane): cells that see only such rays
// are left out, the pixels there never reach the sky's shader.
void SceneRenderer::drawSky(const Air& air, float groundY) {
    // Where the depth is kept the sky leaves its own there (the far plane), which the next
    // frame's, in the other half of the range, lies in front of.
    DepthMask(keepDepth_ ? 1 : 0);
    DepthFunc(upperHalf_ ? GEQUAL : LEQUAL);
    Disable(CULL_FACE);
    UseProgram(skyProgram_);
    Mat4 inv = inverse(cameraViewProj_);
    UniformMatrix4fv(su_.invViewProj, 1, 0, inv.m);
    Uniform1f(su_.farDepth, upperHalf_ ? -1.0f : 1.0f);
    // The height of a ray's direction, at each corner of the cells.
    const float h = eye_.pos.y - groundY;
    float lowest = -2; // rays lower than this all meet the ground
    if (h > 0) {
        const float reach = std::min(groundHalf(eye_.drawDistance) - 10,
                                     std::sqrt(std::max(0.0f, eye_.farZ * eye_.farZ - h * h)));
        const float t = h / std::max(reach, 1.0f);
        lowest = -t / std::sqrt(1 + t * t) - 0.05f; // a margin for the rays between the corners
    }
    constexpr int n = kSkyCells + 1;
    float dirY[n * n];
    auto unproject = [&](float x, float y, float z) {
        const auto p = inv.clip({x, y, z});
        return Vec3{p[0], p[1], p[2]} * (1.0f / (std::fabs(p[3]) > 1e-12f ? p[3] : 1e-12f));
    };
    alignSkyGrid();
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float u = skyX_[static_cast<size_t>(i)], v = skyY_[static_cast<size_t>(j)];
            dirY[j * n + i] = (unproject(u, v, 1) - unproject(u, v, -1)).normalized().y;
        }
    markHiddenSkyCells();
    skyIndices_.clear();
    for (int j = 0; j < kSkyCells; ++j)
        for (int i = 0; i < kSkyCells; ++i) {
            const uint32_t a = static_cast<uint32_t>(j * n + i), b = a + 1, c = a + n + 1, d = a + n;
            if (std::max({dirY[a], dirY[b], dirY[c], dirY[d]}) > lowest && !skyHidden_[j * kSkyCells + i])
                skyIndices_.insert(skyIndices_.end(), {a, b, c, a, c, d});
        }
    stats_.skyCells = static_cast<int>(skyIndices_.size() / 6);
    Uniform3f(su_.zenith, air.zenith.r, air.zenith.g, air.zenith.b);
    Uniform3f(su_.horizon, air.horizon.r, air.horizon.g, air.horizon.b);
    Uniform3f(su_.sunDir, sunDirection.x, sunDirection.y, sunDirection.z);
    Uniform1f(su_.rain, air.rain ? 1.0f : 0.0f);
    const float turn = air.skyTurn * 3.14159265f / 180.0f;
    Uniform2f(su_.turn, std::cos(turn), std::sin(turn));
    BindVertexArray(skyGrid_.vao);
    if (!skyIndices_.empty()) {
        BindBuffer(ELEMENT_ARRAY_BUFFER, skyGrid_.ibo);
        BufferData(ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(skyIndices_.size() * sizeof(uint32_t)),
                   skyIndices_.data(), STREAM_DRAW);
        DrawElements(TRIANGLES, static_cast<GLsizei>(skyIndices_.size()), UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
    }
    DepthFunc(nearer());
    setCommonUniforms(eye_.pos, air.fogDensity, air.horizon);
}

// Board texts of the stations made up for zones.
void SceneRenderer::addBoardTexts() {
    for (const ImplicitBoard& b : boards_) {
        Vec3 p = b.model.transformPoint({0, 0, 0});
        if (distance(p, eye_.pos) > 250) continue;
        texts_.push_back({b.model * Mat4::trs({0, 2.6f, -0.07f}, Quat::identity(), Vec3::one()), b.text,
                          Color{0.05f, 0.05f, 0.05f, 1}, 0.55f, 3.7f});
    }
}

// Transparent things, far to near: explosions and see-through objects.
void SceneRenderer::drawTransparent(FrameDraws& f) {
    Enable(BLEND);
    BlendFunc(SRC_ALPHA, ONE_MINUS_SRC_ALPHA);
    DepthMask(0);
    const Vec3 eye = eye_.pos;
    for (auto& [pos, age] : f.blasts) {
        if (!visible(pos, 10)) continue;
        float a = static_cast<float>(std::fmod(age, 1.5));
        for (int k = 0; k < 3; ++k) {
            float grow = 1.0f + a * (3.0f + k * 1.5f);
            Color c = k == 0 ? Color{1, 0.85f, 0.3f, 0.9f - a * 0.5f}
                             : (k == 1 ? Color{1, 0.45f, 0.1f, 0.7f - a * 0.4f}
                                       : Color{0.2f, 0.2f, 0.2f, 0.5f - a * 0.3f});
            Vec3 off{0, a * (1.0f + k), 0};
            f.blended.push_back({meshFor("sphere"),
                                 Mat4::trs(pos + off, Quat::identity(), Vec3::one() * grow),
                                 c,
                                 {0, 0, 0, 1},
                                 k < 2 ? 1.0f : 0.0f,
                                 0,
                                 distance(eye, pos) - k * 0.01f});
        }
    }
    std::sort(f.blended.begin(), f.blended.end(),
              [](const Draw& a, const Draw& b) { return a.distance > b.distance; });
    for (const Draw& d : f.blended)
        drawOne(d);
}

// Streaks falling through a box around the eye; they keep falling while paused.
void SceneRenderer::drawRain(double realTime) {
    const Vec3 eye = eye_.pos;
    const int drops = 1400;
    rainVertices_.resize(static_cast<size_t>(drops) * 2);
    std::vector<Vertex>& v = rainVertices_;
    float t = static_cast<float>(std::fmod(realTime, 1000.0));
    for (int i = 0; i < drops; ++i) {
        uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
        float rx = ((h >> 8) & 1023) / 1023.0f, rz = ((h >> 18) & 1023) / 1023.0f;
        float ry = static_cast<float>((h ^ (h >> 13)) % 997) / 997.0f;
        float x = std::floor(eye.x / 60) * 60 + rx * 60, z = std::floor(eye.z / 60) * 60 + rz * 60;
        if (x < eye.x - 30) x += 60;
        if (z < eye.z - 30) z += 60;
        float y = eye.y + 18 - std::fmod(ry * 28 + t * 16, 28.0f);
        Vec3 top{x, y, z}, bot{x - 0.08f, y - 0.9f, z - 0.05f};
        v[static_cast<size_t>(i) * 2] = {top.x, top.y, top.z, 0, 1, 0, 0.8f, 0.85f, 0.95f, kPaintSelfLit};
        v[static_cast<size_t>(i) * 2 + 1] = {bot.x, bot.y, bot.z, 0, 1, 0, 0.8f, 0.85f, 0.95f, kPaintSelfLit};
    }
    BindVertexArray(fxVao_);
    BindBuffer(ARRAY_BUFFER, fxVbo_);
    BufferData(ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), STREAM_DRAW);
    Mat4 id;
    UniformMatrix4fv(u_.model, 1, 0, id.m);
    Uniform4f(u_.tint, 1, 1, 1, 0.45f);
    Uniform1f(u_.alpha, 0.45f);
    Uniform3f(u_.lamp, 0, 0, 0);
    Uniform1f(u_.glow, 0);
    DrawArrays(LINES, 0, static_cast<GLsizei>(v.size()));
    ++stats_.drawCalls;
}

} // namespace lp::window
