#pragma once
// Sound clips made in code: the scene's clip names are matched to generators through one
// table (exact names first, then words the name contains); a name that matches nothing
// sounds as a soft click.
#include <string>
#include <vector>

namespace lp::window {

inline constexpr int kSampleRate = 44100;

struct SynthClip {
    std::string generator;      // which generator made it ("engine", "horn", ... "soft click")
    std::vector<float> samples; // mono, kSampleRate, -1..1
    bool loops = false;         // made to repeat seamlessly (engine, rain, murmur, music)
    float seconds() const { return static_cast<float>(samples.size()) / kSampleRate; }
};

// The generator name for a clip name ("HornSound" → "horn", "bt_click" → "click").
std::string generatorFor(const std::string& clipName);
// The clip for a clip name, made on first use and kept (main thread only).
const SynthClip& synthClip(const std::string& clipName);
// Every generator name, for tests and the README.
const std::vector<std::string>& generatorNames();

} // namespace lp::window
