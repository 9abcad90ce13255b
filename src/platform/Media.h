#pragma once
// Sound, animation, particles, materials, cameras and lights as the scripts drive them.
// Headless they are plain state; the window renders and plays them.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace lp {

// A sound clip by asset name, with its length in seconds (one-shots end by themselves).
struct AudioClipInfo {
    std::string name;
    float length = 1;
};

// The table of clip lengths. A clip that was never defined is 1 s long.
struct AudioClips {
    static constexpr float kDefaultLength = 1.0f;
    static void define(const std::string& name, float seconds);
    static float length(const std::string& name);
    static bool isDefined(const std::string& name);
    static void clear();
};

// Playback follows the engine's real (unscaled) clock: a sound's position is worked out
// from when it started, so nothing is ticked per frame. A non-looping sound stops playing
// by itself once its length has passed (at its pitch; a pitch change counts from the
// moment it is next looked at). A source on an inactive object, or a disabled one, does
// not start and is stopped when it goes out of the world.
//
// Headless there is no mixer. Every sound started is recorded in playbackLog(); the
// window's mixer reads what is sounding now from voices().
class AudioSource : public ComponentOf<AudioSource> {
  public:
    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    // 0: heard the same wherever it is (interface sounds, music); 1: placed in stereo by its
    // position relative to the camera and fainter with distance (sounds beside the track).
    float spatialBlend = 0;
    float minDistance = 10;  // scene units within which a placed sound is at full volume
    float maxDistance = 800; // beyond this it is not heard

    AudioSource() = default;
    AudioSource(const AudioSource&) = default;
    ~AudioSource() override;

    void play(); // restarts from the start
    void stop(); // also ends its one-shots
    void pause();
    void unPause();         // resumes a paused sound; nothing when none is paused
    bool isPlaying() const; // the main clip (not the one-shots)
    bool isPaused() const { return run_.paused; }
    // Plays a clip once over whatever this source plays.
    void playOneShot(const std::string& clip, float volumeScale = 1);
    // One-shots of this source still sounding.
    int oneShotsPlaying() const;
    // Position in the clip (seconds); advances with real time while playing.
    float time() const;
    // How many times this source started a sound (play and one-shots).
    int playCount() const { return run_.playCount; }

    // ---- for the mixer and tests ----
    enum class Kind { Play, OneShot, AtPoint };
    struct SoundStarted {
        Kind kind;
        std::string clip;
        std::string object; // name of the source's object ("" for playClipAtPoint)
        double at = 0;      // real time
        float volume = 1, pitch = 1;
        Vec3 position{}; // playClipAtPoint only
    };
    // The latest sounds started (oldest first; at most kLogSize are kept).
    static constexpr size_t kLogSize = 1024;
    static const std::deque<SoundStarted>& playbackLog();
    static uint64_t soundsStarted(); // every sound started since the last clear
    static void clearPlaybackLog();

    // What is sounding now: main clips of live sources, their one-shots, and clips played at a point.
    struct Voice {
        const AudioSource* source = nullptr;
        std::string clip;
        float time = 0; // position in the clip, seconds
        float pitch = 1;
        float volume = 1; // source volume × one-shot scale (listener volume not applied)
        bool loop = false;
        bool muted = false;
        Kind kind = Kind::Play;
        Vec3 position{};
        float spatialBlend = 0; // of the source (a clip played at a point is not placed)
        float minDistance = 10, maxDistance = 800;
    };
    static std::vector<Voice> voices();
    // Sources on active objects, enabled (whether playing or not).
    static const std::vector<AudioSource*>& live();

  protected:
    void onEnableInternal() override;
    void onDisableInternal() override;

  private:
    struct Shot {
        std::string clip;
        double start = 0;
        float volume = 1, pitch = 1;
    };
    struct Run {
        bool playing = false;
        bool paused = false;
        // Position in the clip is basePos + (now - baseTime) × rate, rate = |pitch|.
        mutable double basePos = 0;
        mutable double baseTime = 0;
        mutable float rate = 1;
        mutable std::vector<Shot> shots;
        int playCount = 0;
        Run() = default;
        Run(const Run&) {} // a copy starts silent
        Run& operator=(const Run&) { return *this; }
    };
    double now() const;
    double position() const; // seconds into the clip, not wrapped
    void pruneShots() const;
    Run run_;
    bool atPoint_ = false; // the temporary source of playClipAtPoint
    friend void playClipAtPoint(const std::string&, Vec3, float);
    struct Registered {
        bool on = false;
        Registered() = default;
        Registered(const Registered&) {}
        Registered& operator=(const Registered&) { return *this; }
    } registered_;
};

// Left and right gains of a voice heard from a listener at `listener` whose right-hand
// direction is `right`: a placed voice (spatialBlend 1) to the right is louder on the right and
// falls off as minDistance / distance past minDistance, to silence at maxDistance; a voice with
// spatialBlend 0 is 1 on both sides; values between blend the two. Pure, for the mixer and tests.
struct StereoGains {
    float left = 1, right = 1;
};
StereoGains stereoPlacement(const AudioSource::Voice& voice, Vec3 listener, Vec3 right);

// Plays a clip once at a world position: a temporary object "One shot audio" of the current
// scene carries the sound and is removed after it has ended (or with its scene).
void playClipAtPoint(const std::string& clip, Vec3 position, float volume = 1);

// The overall listener volume (0..1).
struct AudioListener {
    static float volume();
    static void setVolume(float v);
};

// A keyframed track of local position, rotation and scale, with events by method name.
struct AnimationKey {
    float time = 0;
    bool hasPosition = false, hasRotation = false, hasScale = false;
    Vec3 position{};
    Quat rotation{};
    Vec3 scale = Vec3::one();
};
struct AnimationEvent {
    float time = 0;
    std::string method;
    Arg arg;
};
struct AnimationClip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<AnimationKey> keys;
    std::vector<AnimationEvent> events;
};

// Scene files write a clip as
//   {"name": "open", "length": 1.5, "loop": false,
//    "keys": [{"time": 0, "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1]}, ...],
//    "events": [{"time": 1.5, "method": "doorOpened", "arg": 1}]}
// Each key gives any of position, rotation (Euler degrees) and scale; keys are in time order;
// key and event times lie within [0, length].
template <> struct FieldCodec<AnimationClip> {
    static std::string read(const json& j, AnimationClip& out, LoadContext& ctx);
    static void write(const AnimationClip& c, json& out);
};

// Plays keyframed clips on its object's local transform, advancing with scaled time in
// its Update. A channel (position, rotation, scale) that no key of the clip gives is left
// alone. An event is sent when playback reaches its time: the method is called on every
// behaviour of the object that registers it (a warning when none does). A non-looping
// clip stops at its end and leaves the last pose; a looping one wraps.
class Animation : public ComponentOf<Animation, Behaviour> {
  public:
    std::vector<AnimationClip> clips;
    std::string defaultClip;        // empty: the first clip
    bool playAutomatically = false; // play the default clip whenever the object is enabled

    bool play();                        // the default clip
    bool play(const std::string& clip); // false (and a warning) when there is no such clip
    void stop();
    bool isPlaying() const;
    bool isPlaying(const std::string& clip) const;
    const std::string& currentClip() const { return run_.current; }
    float time() const { return run_.time; }
    const AnimationClip* findClip(const std::string& name) const;

    void OnEnable() override;
    void Update() override;

    // Advances by dt seconds (what Update does with the frame's scaled time step).
    void advance(float dt);

  private:
    void sample(const AnimationClip& c, float t);
    // Sends the events with times in (from, to], or [from, to] with includeFrom. False when
    // an event stopped or replaced the clip, or removed this component or its object.
    bool fireEvents(const AnimationClip& c, float from, float to, bool includeFrom);
    struct Run {
        std::string current;
        float time = 0;
        bool playing = false;
        bool atStart = false;    // events at the very start of the clip are still due
        uint64_t generation = 0; // changes with every play and stop (events may do either)
        Run() = default;
        Run(const Run&) {} // a copy starts stopped
        Run& operator=(const Run&) { return *this; }
    } run_;
};

// Emits while playing. A non-looping system stops by itself after `duration` (scaled time).
class ParticleSystem : public ComponentOf<ParticleSystem> {
  public:
    bool playOnAwake = false;
    bool loop = true;
    float duration = 1;
    void play();
    void stop();
    bool isPlaying() const;

  protected:
    void onEnableInternal() override;

  private:
    struct Run {
        bool playing = false;
        double start = 0;
        Run() = default;
        Run(const Run&) {} // a copy starts stopped
        Run& operator=(const Run&) { return *this; }
    } run_;
};

struct Material {
    std::string name;
    Color color = Color::white();
    std::map<std::string, float> floats;
    // 0 when the property was never set.
    float getFloat(const std::string& prop) const;
    void setFloat(const std::string& prop, float v) { floats[prop] = v; }
    bool operator==(const Material&) const = default;
};

// Named materials that scene files can refer to by name.
struct Materials {
    static void define(const Material& m);
    static const Material* find(const std::string& name);
    static void clear();
};

// Scene files write a material as its name (a defined material, or a plain one of that
// name) or as {"name": "Sig_Red", "color": "#ff0000", "floats": {"_Glow": 1}}; an object
// naming a defined material starts from it.
template <> struct FieldCodec<Material> {
    static std::string read(const json& j, Material& out, LoadContext& ctx);
    static void write(const Material& m, json& out);
};

// Something drawn: a mesh shape with its materials.
class Renderer : public ComponentOf<Renderer> {
  public:
    std::string mesh = "box"; // box, sphere, cylinder, plane, track, ... (the window knows the shapes)
    std::vector<Material> materials;
    const std::vector<Material>& getMaterials() const { return materials; }
    void setMaterials(std::vector<Material> m) { materials = std::move(m); }
    // The first material (one is added when there is none).
    Material& material();
};

class Camera : public ComponentOf<Camera> {
  public:
    float fieldOfView = 60;
    float nearClip = 0.3f;
    float farClip = 2000;
    int depth = 0; // among enabled cameras, the highest depth is the one shown
    ~Camera() override;
    // The camera the window shows: enabled, on an active object of the current engine,
    // highest depth; among equal depths the one created last. nullptr when there is none.
    static Camera* main();

  protected:
    void onEnableInternal() override;
    void onDisableInternal() override;

  private:
    // Order of creation (a copy is a new camera); and whether it is in the list of live cameras.
    struct Seq {
        uint64_t value;
        Seq();
        Seq(const Seq&) : Seq() {}
        Seq& operator=(const Seq&) { return *this; }
    } seq_;
    struct Registered {
        bool on = false;
        Registered() = default;
        Registered(const Registered&) {}
        Registered& operator=(const Registered&) { return *this; }
    } registered_;
};

// A lamp or glow that is on or off (signal lamps, head light).
class Light : public ComponentOf<Light> {
  public:
    Color color = Color::white();
    float intensity = 1;
    bool on = true;
};

} // namespace lp
