#pragma once
// Sound, animation, particles, materials, cameras and lights as the scripts drive them.
// Headless they are plain state; the window renders and plays them.
#include <map>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace lp {

// A sound clip by asset name, with its length in seconds (one-shots end by themselves).
struct AudioClipInfo {
    std::string name;
    float length = 1;
};

class AudioSource : public ComponentOf<AudioSource> {
public:
    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    void play();       // restarts from the start
    void stop();
    void pause();
    void unPause();
    bool isPlaying() const;
    // Plays a clip once over whatever this source plays.
    void playOneShot(const std::string& clip, float volumeScale = 1);
    // Position in the clip (seconds); advances with real time while playing.
    float time() const;
};

// Plays a clip once at a world position (a temporary sound).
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

class Animation : public ComponentOf<Animation> {
public:
    std::vector<AnimationClip> clips;
    std::string defaultClip;
    bool playAutomatically = false;

    bool play();                          // the default clip
    bool play(const std::string& clip);   // false when there is no such clip
    void stop();
    bool isPlaying() const;
    bool isPlaying(const std::string& clip) const;
    const std::string& currentClip() const { return current_; }

private:
    std::string current_;
    float time_ = 0;
    bool playing_ = false;
};

class ParticleSystem : public ComponentOf<ParticleSystem> {
public:
    bool playOnAwake = false;
    bool loop = true;
    float duration = 1;
    void play();
    void stop();
    bool isPlaying() const { return playing_; }

private:
    bool playing_ = false;
};

struct Material {
    std::string name;
    Color color = Color::white();
    std::map<std::string, float> floats;
    float getFloat(const std::string& prop) const;
    void setFloat(const std::string& prop, float v) { floats[prop] = v; }
};

// Something drawn: a mesh shape with its materials.
class Renderer : public ComponentOf<Renderer> {
public:
    std::string mesh = "box"; // box, sphere, cylinder, plane, track, ... (the window knows the shapes)
    std::vector<Material> materials;
    const std::vector<Material>& getMaterials() const { return materials; }
    void setMaterials(std::vector<Material> m) { materials = std::move(m); }
};

class Camera : public ComponentOf<Camera> {
public:
    float fieldOfView = 60;
    float nearClip = 0.3f;
    float farClip = 2000;
    int depth = 0; // among enabled cameras, the highest depth is the one shown
    // The camera the window shows: enabled, active, highest depth (latest wins a tie).
    static Camera* main();
};

// A lamp or glow that is on or off (signal lamps, head light).
class Light : public ComponentOf<Light> {
public:
    Color color = Color::white();
    float intensity = 1;
    bool on = true;
};

} // namespace lp
