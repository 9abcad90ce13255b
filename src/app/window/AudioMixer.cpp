/*
 * Keeps a list of playing voices in step with the engine's and turns them into float samples.
 * update matches the engine's voices to those held, adds new ones and sets the wanted levels; mix
 * glides the applied levels towards them, reads the clips and adds them up. The two may run on
 * different threads, so both hold mutex_ while they use voices_ and listener_. A voice ends in two
 * steps: update marks it not live with zero volume, and mix removes it once it has faded or run
 * out.
 */
#include "app/window/AudioMixer.h"

#ifdef __EMSCRIPTEN__
#include "app/web/WebAudio.h" // the browser's Web Audio in place of SDL audio
#else
#include <SDL.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Media.h"

namespace lp::window {

AudioMixer::~AudioMixer() {
    close();
}

bool AudioMixer::open(std::string& error) {
    if (device_) return true;
#ifdef __EMSCRIPTEN__
    rate_ = lp::web::openAudio(*this, error);
    channels_ = 2;
    // There is no device number here, so 1 merely marks the mixer as open; a rate of 0 or less
    // means it failed.
    device_ = rate_ > 0 ? 1 : 0;
    return device_ != 0;
#else
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioMixer::callback;
    want.userdata = this;
    // The device may choose another rate or channel count but not another sample format, so the
    // callback can count on floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (!device_) {
        error = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    // What the device really gave is stored before it is unpaused, since the callback divides by
    // channels_ and mix by rate_.
    channels_ = have.channels;
    rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
    return true;
#endif
}

void AudioMixer::close() {
#ifdef __EMSCRIPTEN__
    if (device_) lp::web::closeAudio(*this);
#else
    if (device_) SDL_CloseAudioDevice(device_);
#endif
    device_ = 0;
}

void AudioMixer::update() {
    std::vector<AudioSource::Voice> now = AudioSource::voices();
    // The ears are the camera shown; without one nothing is placed.
    Vec3 ear{}, right{};
    if (Camera* cam = Camera::main()) {
        ear = cam->transform().position();
        right = cam->transform().right();
    }
    // Clips are made here, on the main thread, before the audio thread sees them.
    std::vector<const SynthClip*> clips;
    // Runs parallel to now: clips[i] belongs to now[i].
    clips.reserve(now.size());
    for (const auto& v : now) {
        // The address is kept in voices_ beyond this call, so the clip must stay in place for as
        // long as a voice plays it.
        const SynthClip& c = synthClip(v.clip);
        clips.push_back(&c);
        // The engine learns how long a clip made here lasts, so that a one-shot ends (and a
        // sound that waits for its own end, the lever's, plays again) when it is heard to end.
        if (!AudioClips::isDefined(v.clip)) AudioClips::define(v.clip, c.seconds());
    }
    // Locked only after the clips are made, so that making one does not hold up the audio thread.
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = clamp01(AudioListener::volume());
    for (Voice& v : voices_)
        v.live = false;
    // Equal voices are told apart by their order: two with the same source, kind and clip get 0
    // and 1, so each finds its own cursor and gains again next frame.
    std::vector<int> ordinals(now.size(), 0);
    for (size_t i = 0; i < now.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (now[j].source == now[i].source && now[j].kind == now[i].kind && now[j].clip == now[i].clip)
                ++ordinals[i];
    for (size_t i = 0; i < now.size(); ++i) {
        const AudioSource::Voice& e = now[i];
        int kind = static_cast<int>(e.kind);
        // Matching only voices not yet live keeps two engine voices from claiming the same one.
        auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) {
            return !v.live && v.source == e.source && v.kind == kind && v.ordinal == ordinals[i] &&
                   v.clip == e.clip;
        });
        float vol = e.muted ? 0.0f : std::max(0.0f, e.volume);
        // Without a camera right stays zero, and the default gains are used instead of a
        // placement.
        StereoGains side = right == Vec3{} ? StereoGains{} : stereoPlacement(e, ear, right);
        float volL = vol * side.left, volR = vol * side.right;
        // The cursor only moves forwards; a negative pitch would carry it below the first sample.
        float pitch = std::fabs(e.pitch);
        if (it == voices_.end()) {
            const SynthClip* c = clips[i];
            // A looping clip starts within its length: time 7.5 in a clip of 2 s starts at 1.5.
            // The floor of 0.01 avoids a remainder by zero for an empty clip.
            double start =
                c->loops ? std::fmod(std::max(0.0f, e.time), std::max(0.01f, c->seconds())) : e.time;
            // A one-shot already past its end is not added.
            if (!c->loops && !e.loop && start >= c->seconds()) continue;
            // A new sound starts at its full level at once (a click must not fade in).
            voices_.push_back({e.source,
                               kind,
                               ordinals[i],
                               e.clip,
                               c,
                               start,
                               pitch,
                               {volL, volR},
                               {volL, volR},
                               e.loop,
                               true});
        } else {
            it->live = true;
            it->pitch = pitch;
            it->volume[0] = volL;
            it->volume[1] = volR;
            it->loop = e.loop;
            // One-shot clips follow the engine's clock closely (a restarted sound starts over).
            if (!it->data->loops && !e.loop && std::fabs(it->cursor - e.time) > 0.15) it->cursor = e.time;
        }
    }
    // Voices the engine no longer sounds stop (quickly faded in the mix).
    for (Voice& v : voices_)
        if (!v.live) v.volume[0] = v.volume[1] = 0;
}

void AudioMixer::mix(float* out, int frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Voices are added on top of each other, so the buffer must start at zero; it has to hold
    // frames times channels_ floats.
    std::fill(out, out + static_cast<size_t>(frames) * channels_, 0.0f);
    const float dt = 1.0f / static_cast<float>(rate_);
    // The share of the remaining distance covered per sample: at 48000 Hz about 0.002, which
    // closes some 63% of the gap in 10 ms.
    const float smooth = 1.0f - std::exp(-dt / 0.01f);   // 10 ms volume glide
    const float release = 1.0f - std::exp(-dt / 0.002f); // a stopped sound fades in 2 ms
    for (Voice& v : voices_) {
        const std::vector<float>& s = v.data->samples;
        // An empty clip has no sample to read, and its zero length would spoil the remainder
        // below.
        if (s.empty()) continue;
        // Length and position use the clips' rate while dt uses the device's, so a clip keeps its
        // pitch when the two differ.
        double len = static_cast<double>(s.size()) / kSampleRate;
        bool repeat = v.loop || v.data->loops;
        for (int f = 0; f < frames; ++f) {
            for (int side = 0; side < 2; ++side)
                v.gain[side] += (v.volume[side] - v.gain[side]) * (v.live ? smooth : release);
            if (v.cursor >= len) {
                if (!repeat) break;
                // The remainder keeps the overshoot: 2.003 in a clip of 2 s goes on at 0.003, so
                // loops do not slip.
                v.cursor = std::fmod(v.cursor, len);
            }
            double pos = v.cursor * kSampleRate;
            size_t i0 = static_cast<size_t>(pos);
            // The neighbour to blend with: after the last sample a repeating clip takes its first,
            // a one-shot the same one again. Position 10.25 gives 0.75 of sample 10 and 0.25 of
            // sample 11.
            size_t i1 = i0 + 1 < s.size() ? i0 + 1 : (repeat ? 0 : i0);
            float frac = static_cast<float>(pos - static_cast<double>(i0));
            float x = s[i0] * (1 - frac) + s[i1] * frac;
            float* frame = out + static_cast<size_t>(f) * channels_;
            if (channels_ == 1) {
                frame[0] += x * 0.5f * (v.gain[0] + v.gain[1]);
            } else {
                frame[0] += x * v.gain[0];
                frame[1] += x * v.gain[1];
                // Further speakers (surround) carry the middle.
                for (int c = 2; c < channels_; ++c)
                    frame[c] += x * 0.5f * (v.gain[0] + v.gain[1]);
            }
            // Pitch is the speed through the clip: at 2 it moves two seconds for each second
            // heard.
            v.cursor += dt * v.pitch;
        }
    }
    // Drop what has ended or faded out.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) {
                                     bool ended = !(v.loop || v.data->loops) &&
                                                  v.cursor * kSampleRate >=
                                                      static_cast<double>(v.data->samples.size());
                                     bool faded = std::max(v.gain[0], v.gain[1]) < 1e-3f;
                                     // A finished one-shot that is still live stays, so that
                                     // update can set its cursor back on a restart. Once not live
                                     // it goes without waiting for the fade, since its gain hardly
                                     // moves after the loop above breaks off.
                                     return (!v.live && faded) || (ended && !v.live);
                                 }),
                  voices_.end());
    // tanh bends loud sums smoothly into -1 to 1 instead of cutting them: a sum of 3 at full
    // listener volume becomes tanh(1.8), about 0.95.
    for (size_t i = 0; i < static_cast<size_t>(frames) * channels_; ++i)
        out[i] = std::tanh(out[i] * 0.6f * listener_);
}

int AudioMixer::voiceCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(voices_.size());
}

void AudioMixer::callback(void* self, uint8_t* stream, int len) {
    auto* m = static_cast<AudioMixer*>(self);
    // The length comes in bytes: 8192 bytes of stereo floats are 1024 frames.
    int frames = len / static_cast<int>(sizeof(float)) / m->channels_;
    m->mix(reinterpret_cast<float*>(stream), frames);
}

} // namespace lp::window
