#pragma once
// Plays what the scene's audio sources are sounding, through SDL audio. Each frame the main
// thread hands the mixer the list of voices (AudioSource::voices()) and the listener volume;
// the audio thread mixes them from the synthesised clips at each voice's pitch and volume.
// A placed source (spatialBlend above 0) is set in the stereo field by where it is relative to
// the camera shown (lp::stereoPlacement): to its right it is louder on the right.
// Without a sound device the mixer stays closed and the game runs silent.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/window/Synth.h"

namespace lp::window {

class AudioMixer {
  public:
    AudioMixer() = default;
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Opens the default device. False (with the reason) when there is none; the mixer then
    // keeps following the voices but nothing is heard.
    bool open(std::string& error);
    void close();
    bool isOpen() const { return device_ != 0; }

    // Main thread, once a frame: takes the sounding voices of the engine.
    void update();

    // Mixes `frames` stereo frames (interleaved floats) into `out` (the device callback does
    // this; tests call it directly).
    void mix(float* out, int frames);
    // Voices the mixer is playing now.
    int voiceCount() const;

  private:
    struct Voice {
        const void* source; // the AudioSource, or null for a sound at a point
        int kind;
        int ordinal; // among voices of the same source, kind and clip
        std::string clip;
        const SynthClip* data;
        double cursor; // seconds into the clip
        float pitch;
        float volume[2]; // wanted level of the left and right channel
        float gain[2];   // smoothed levels actually applied
        bool loop;
        bool live; // still wanted by the engine
    };
    static void callback(void* self, uint8_t* stream, int len);

    uint32_t device_ = 0;
    int channels_ = 2;
    int rate_ = kSampleRate;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    float listener_ = 1;
};

} // namespace lp::window
