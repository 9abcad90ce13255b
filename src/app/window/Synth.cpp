/*
 * Synthesises the program's sound clips in code, as mono-style runs of float samples, and picks
 * one for a clip name. A name is first reduced to a generator, by exact match, then by the words
 * it contains, then by a quiet fallback click. The matching function renders the samples from
 * oscillators, filtered noise and decay curves. The result is cached per generator, so a clip is
 * rendered on first request and shared by the names that lead to it. Noise and filter state is
 * local to each render and starts from the same seed, so a clip comes out the same whenever it is
 * made.
 */
#include "app/window/Synth.h"
#include "app/window/TextCase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>

namespace lp::window {

namespace {

constexpr float kTau = 6.28318530718f;
constexpr float kSr = static_cast<float>(kSampleRate);

// Xorshift generator giving white noise from about -1 to 1. The state must not be zero: the shifts
// would then yield zero for ever. Each call advances the state, so an extra call in a loop changes
// the samples that follow.
struct Noise {
    uint32_t s = 0x12345678;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

// One-pole filter that moves its output a fixed share of the way to the input on each call. It
// remembers the last output, so each signal needs its own instance, fed in sample order. A higher
// cutoff brings the share closer to 1 and lets more through.
struct LowPass {
    float a, y = 0;
    explicit LowPass(float cutoff) : a(1.0f - std::exp(-kTau * cutoff / kSr)) {}
    float operator()(float x) { return y += a * (x - y); }
};

// Silent buffer, with a fraction of a sample cut off. The zeros matter to notes, which adds into
// it.
std::vector<float> buffer(float seconds) {
    return std::vector<float>(static_cast<size_t>(seconds * kSr), 0.0f);
}
// Gain at time t: a linear rise, a level of 1, then a linear fall that ends at length. The clamp
// holds it at 0 past the end. For the horn (length 1.6, release 0.25), t = 1.475 gives 0.125 /
// 0.25 = 0.5.
float env(float t, float attack, float length, float release) {
    if (t < attack) return t / attack;
    if (t > length - release) return std::max(0.0f, (length - t) / release);
    return 1;
}
// Takes its phase in cycles, not radians, as square does. Phase 0 gives 0, 0.25 gives 0.5, and at
// 0.5 it drops to -1.
float saw(float phase) {
    return 2.0f * (phase - std::floor(phase + 0.5f));
}
float square(float phase) {
    return phase - std::floor(phase) < 0.5f ? 1.0f : -1.0f;
}
// Blends the tail of a longer render into its head so that the clip repeats without a click.
std::vector<float> loopOf(std::vector<float> s, size_t fade) {
    // Keeps the blended head and the removed tail apart; a clip too short for that is returned as
    // it is, without a blend.
    if (s.size() <= 2 * fade) return s;
    size_t n = s.size() - fade;
    for (size_t i = 0; i < fade; ++i) {
        float k = static_cast<float>(i) / static_cast<float>(fade);
        // At i = 0 this is s[n], the sample that followed the last one kept, so the jump back to
        // the start carries straight on. By the end of the fade the head is its own again.
        s[i] = s[i] * k + s[n + i] * (1 - k);
    }
    s.resize(n);
    return s;
}

std::vector<float> engine() {
    // A diesel at idle-to-running: firing pulses of a 55 Hz crank with rumble. 1 s, whole cycles.
    auto s = buffer(1.0f);
    Noise n;
    LowPass lp(300), lp2(900);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = i / kSr;
        float ph = t * 55.0f;
        // A 27.5 Hz sine sharpened into narrow thumps, one for every two cycles of the 55 Hz tone.
        // The clamp must come before the power: an even power would turn the negative halves into
        // thumps too.
        float pulse = std::pow(std::max(0.0f, std::sin(kTau * ph * 0.5f)), 8.0f);
        float body = 0.45f * std::sin(kTau * 55 * t) + 0.25f * std::sin(kTau * 110 * t) + 0.12f * saw(ph * 2);
        s[i] = 0.5f * (body * (0.6f + 0.6f * pulse) + lp(n.next()) * 0.9f + lp2(n.next()) * 0.15f * pulse);
    }
    return s;
}

std::vector<float> horn() {
    auto s = buffer(1.6f);
    const float f[] = {311.1f, 370.0f, 466.2f};
    LowPass lp(2500);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = i / kSr, v = 0;
        for (float fr : f)
            v += saw(t * fr * (1.0f + 0.002f * std::sin(kTau * 5 * t)));
        s[i] = lp(v / 3.0f) * 0.7f * env(t, 0.04f, 1.6f, 0.25f);
    }
    return s;
}

std::vector<float> brake() {
    auto s = buffer(1.4f);
    Noise n;
    LowPass lp(3500), hp(600);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = i / kSr;
        float x = n.next();
        // Despite its name hp is a low-pass as well. Subtracting it leaves roughly the 600 to 3500
        // Hz band, which works because both filters are fed the same x.
        float hiss = lp(x) - hp(x);
        float squeal = std::sin(kTau * (2900 + 60 * std::sin(kTau * 7 * t)) * t) * 0.25f;
        s[i] = (hiss * 0.8f + squeal) * env(t, 0.02f, 1.4f, 0.6f);
    }
    return s;
}

// The decay rate is fixed, so length decides where the sound is cut off: at 0.05 s about 1% of the
// level is left, at 0.03 s about 7%.
std::vector<float> click(float pitch, float length, float level) {
    auto s = buffer(length);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = i / kSr;
        s[i] = std::sin(kTau * pitch * t) * std::exp(-t * 90.0f) * level;
    }
    return s;
}

// Plays pairs of frequency and duration, starting one every noteLen seconds. A duration longer
// than noteLen overlaps the next note, which is why samples are added and not assigned. The tail
// must leave room for the last note, or it is cut: in reward it starts at 0.3 s, lasts 0.6 s and
// just fits the 0.4 + 0.5 s buffer.
std::vector<float> notes(const std::vector<std::pair<float, float>>& seq, float noteLen, float tail,
                         float level) {
    auto s = buffer(noteLen * static_cast<float>(seq.size()) + tail);
    for (size_t k = 0; k < seq.size(); ++k) {
        float start = noteLen * static_cast<float>(k);
        auto [f, dur] = seq[k];
        size_t a = static_cast<size_t>(start * kSr),
               b = std::min(s.size(), static_cast<size_t>((start + dur) * kSr));
        for (size_t i = a; i < b; ++i) {
            float t = (i - a) / kSr;
            float v = std::sin(kTau * f * t) * 0.7f + std::sin(kTau * f * 2 * t) * 0.2f +
                      std::sin(kTau * f * 3 * t) * 0.1f;
            s[i] += v * std::exp(-t * 4.0f) * env(t, 0.005f, dur, 0.05f) * level;
        }
    }
    return s;
}

std::vector<float> buy() {
    auto s = notes({{1318.5f, 0.3f}, {1760.0f, 0.4f}}, 0.09f, 0.35f, 0.55f);
    Noise n;
    // The burst is measured in samples, so its duration follows the sample rate. By sample 2000 it
    // has decayed to about 0.1% and stops unheard.
    for (size_t i = 0; i < std::min<size_t>(s.size(), 2000); ++i)
        s[i] += n.next() * 0.25f * std::exp(-static_cast<float>(i) / 300.0f);
    return s;
}

std::vector<float> reward() {
    return notes({{523.3f, 0.3f}, {659.3f, 0.3f}, {784.0f, 0.3f}, {1046.5f, 0.6f}}, 0.1f, 0.5f, 0.5f);
}

std::vector<float> alarm() {
    auto s = buffer(0.55f);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = i / kSr;
        // Two beeps of 0.22 s with 0.08 s between them, and a short silence at the end.
        bool on = t < 0.22f || (t > 0.3f && t < 0.52f);
        s[i] = on ? square(t * 220) * 0.25f + square(t * 330) * 0.12f : 0;
    }
    return s;
}

std::vector<float> complete() {
    auto s = notes({{523.3f, 0.2f}, {659.3f, 0.2f}, {784.0f, 0.2f}, {1046.5f, 0.9f}}, 0.16f, 0.9f, 0.45f);
    // A held major chord under the last note.
    size_t a = static_cast<size_t>(0.48f * kSr);
    // The chord starts at 0.48 s, three note steps of 0.16 s, together with the fourth note.
    // Change the step above and this start must move with it.
    for (size_t i = a; i < s.size(); ++i) {
        float t = (i - a) / kSr;
        float v = std::sin(kTau * 261.6f * t) + std::sin(kTau * 329.6f * t) + std::sin(kTau * 392.0f * t);
        s[i] += v * 0.12f * std::exp(-t * 1.5f);
    }
    return s;
}

std::vector<float> explosion() {
    auto s = buffer(2.2f);
    Noise n;
    LowPass lp(900), lp2(150);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = i / kSr;
        float x = n.next();
        float crack = lp(x) * std::exp(-t * 3.0f);
        float boom =
            lp2(x) * 3.0f * std::exp(-t * 1.4f) + std::sin(kTau * 45 * t) * 0.5f * std::exp(-t * 5.0f);
        // tanh rounds off the peaks where crack and boom add up, keeping the output within 0.8
        // either way.
        s[i] = std::tanh((crack + boom) * 1.4f) * 0.8f;
    }
    return s;
}

std::vector<float> rain() {
    auto s = buffer(2.25f);
    Noise n;
    LowPass lp(2200), lp2(5000);
    for (size_t i = 0; i < s.size(); ++i) {
        float x = n.next();
        float v = lp(x) * 0.5f + (lp2(x) - lp(x)) * 0.25f;
        // Reads the noise state without advancing it. About one sample in 1024 matches, which
        // scatters the drops irregularly.
        if ((n.s & 0x3ff) == 7) v += 0.4f; // drops
        s[i] = v * 0.8f;
    }
    // The 0.25 s fade is used up by the blend, so the 2.25 s render becomes a 2 s loop.
    return loopOf(std::move(s), static_cast<size_t>(0.25f * kSr));
}

std::vector<float> murmur() {
    auto s = buffer(3.3f);
    Noise n;
    LowPass band(700), low(180), slow(1.5f);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = i / kSr;
        float x = n.next();
        float voice = band(x) - low(x);
        // Two slow sines of unrelated rates move the level between 0.2 and 1, so the crowd has no
        // obvious beat. They don't complete whole cycles in the 3 s loop; the blend at the end
        // covers the join.
        float swell = 0.6f + 0.4f * std::sin(kTau * 0.7f * t) * std::sin(kTau * 1.3f * t + 1.0f);
        float syll = 0.7f + 0.3f * std::sin(kTau * 4.5f * t + std::sin(kTau * 0.9f * t) * 3.0f);
        s[i] = voice * swell * syll * 1.6f;
    }
    return loopOf(std::move(s), static_cast<size_t>(0.3f * kSr));
}

std::vector<float> music() {
    // Eight bars at 120 beats a minute, in a major pentatonic: bass, off-beat chords, a tune.
    const float beat = 0.5f;
    auto s = buffer(beat * 32);
    const float root[] = {196.0f, 164.8f, 130.8f, 146.8f}; // G, E, C, D
    const float tune[] = {587.3f, 659.3f, 784.0f, 659.3f, 587.3f, 493.9f, 440.0f, 493.9f,
                          587.3f, 493.9f, 440.0f, 392.0f, 440.0f, 493.9f, 587.3f, 0.0f};
    for (size_t i = 0; i < s.size(); ++i) {
        float t = i / kSr;
        // b counts beats and tb is the time within the beat. At t = 4.75 s, b is 9 and tb 0.25:
        // the root is the second one (they change every eight beats), the odd beat sounds a chord,
        // and the tune is at note 4, begun 0.75 s ago.
        int b = static_cast<int>(t / beat);
        float tb = t - b * beat;
        float r = root[(b / 8) % 4];
        float bass = std::sin(kTau * r * 0.5f * t) * std::exp(-tb * 3.0f) * 0.35f;
        float chord = 0;
        if (b % 2 == 1)
            chord =
                (std::sin(kTau * r * t) + std::sin(kTau * r * 1.25f * t) + std::sin(kTau * r * 1.5f * t)) *
                std::exp(-tb * 6.0f) * 0.08f;
        // A frequency of 0 in the tune is a rest; the test on n below silences it.
        float n = tune[(b / 2) % 16];
        float th = t - (b / 2) * 2 * beat;
        float mel = n > 0 ? (std::sin(kTau * n * t) * 0.6f + std::sin(kTau * n * 2 * t) * 0.15f) *
                                std::exp(-th * 2.5f) * 0.18f
                          : 0;
        float hat = (b % 1 == 0 && tb < 0.02f) ? std::sin(kTau * 7000 * t) * (0.02f - tb) * 3.0f : 0;
        s[i] = bass + chord + mel + hat;
    }
    return s;
}

std::vector<float> driveMusic() {
    // The driving music: sixteen bars at 132 beats a minute in A minor (Am F C G), a running
    // bass in eighths, off-beat chords and a tune that rises over the last four bars. Kept
    // under the engine and the horn: it is played at a fifth of full volume.
    const float beat = 60.0f / 132.0f;
    auto s = buffer(beat * 64);
    const float root[] = {110.0f, 87.31f, 130.81f, 98.0f}; // A, F, C, G
    // Ratios to the root, matched by index to root: 1.189 is three semitones up, 1.26 four.
    // Reordering one array means reordering the other.
    const float third[] = {1.189f, 1.26f, 1.26f, 1.26f};   // minor on A, major on the others
    const float tune[] = {440.0f, 523.3f, 659.3f, 587.3f, 523.3f, 440.0f, 392.0f, 440.0f,
                          349.2f, 440.0f, 523.3f, 440.0f, 392.0f, 493.9f, 587.3f, 659.3f};
    for (size_t i = 0; i < s.size(); ++i) {
        float t = i / kSr;
        int b = static_cast<int>(t / beat);
        float tb = t - b * beat;
        int bar = b / 4;
        float r = root[bar % 4];
        // Bass: root and octave in eighths.
        float half = beat * 0.5f;
        // e counts eighths and te is the time within one. At t = 0.3 s, e is 1 and te about 0.07:
        // the bass is on the octave, 220 Hz, and the chord sounds.
        int e = static_cast<int>(t / half);
        float te = t - e * half;
        float bf = (e % 2 == 0) ? r : r * 2;
        float bass = (saw(bf * t) * 0.5f + std::sin(kTau * bf * t) * 0.5f) * std::exp(-te * 7.0f) * 0.28f;
        // Chords on the off-beats.
        float chord = 0;
        if (te > 0 && e % 2 == 1)
            chord = (std::sin(kTau * r * 2 * t) + std::sin(kTau * r * 2 * third[bar % 4] * t) +
                     std::sin(kTau * r * 3 * t)) *
                    std::exp(-te * 9.0f) * 0.07f;
        // The tune: a note every two beats, from the third bar of each four.
        float n = tune[(b / 2) % 16];
        // The note index counts on through the bars where the tune is silent, so when it enters at
        // bar 2, beat 8, it begins with tune[4].
        float th = t - (b / 2) * 2 * beat;
        float mel = (bar % 4 >= 2) ? (square(n * t) * 0.15f + std::sin(kTau * n * t) * 0.5f) *
                                         std::exp(-th * 2.0f) * 0.16f
                                   : 0;
        // A soft kick on every beat.
        float kick =
            std::sin(kTau * (60.0f + 90.0f * std::exp(-tb * 30.0f)) * tb) * std::exp(-tb * 14.0f) * 0.3f;
        s[i] = bass + chord + mel + kick;
    }
    return s;
}

// Maps a word, in lower case since names are lowered before the search, to a generator. The
// generator must be one that synthClip tests for, or the clip falls through to the soft click.
struct Rule {
    const char* word;
    const char* generator;
};

// Clip names are matched by the words they contain, in this order.
const Rule kRules[] = {
    {"horn", "horn"},       {"whistle", "horn"},     {"brake", "brake"},     {"break", "brake"},
    {"blast", "explosion"}, {"explo", "explosion"},  {"crash", "explosion"}, {"engine", "engine"},
    {"travel", "engine"},   {"running", "engine"},   {"motor", "engine"},    {"rain", "rain"},
    {"station", "murmur"},  {"murmur", "murmur"},    {"crowd", "murmur"},    {"people", "murmur"},
    {"music", "music"},     {"playarea", "music"},   {"bg", "music"},        {"menu", "music"},
    {"loading", "music"},   {"theme", "music"},      {"notenough", "alarm"}, {"not_enough", "alarm"},
    {"xp_not", "alarm"},    {"alarm", "alarm"},      {"alert", "alarm"},     {"error", "alarm"},
    {"buy", "buy"},         {"purchase", "buy"},     {"cash", "buy"},        {"reward", "reward"},
    {"coin", "reward"},     {"unlock", "reward"},    {"claim", "reward"},    {"complete", "complete"},
    {"win", "complete"},    {"success", "complete"}, {"slider", "lever"},    {"lever", "lever"},
    {"drag", "lever"},      {"click", "click"},      {"button", "click"},    {"bt_sound", "click"},
    {"tap", "click"},       {"drive", "drive"},
};

} // namespace

// Names that generatorFor accepts as they stand. A new generator needs an entry here, a branch in
// synthClip and, to be found by words, a rule.
const std::vector<std::string>& generatorNames() {
    static const std::vector<std::string> names = {"engine", "horn",  "brake",    "click",     "buy",
                                                   "reward", "alarm", "complete", "explosion", "rain",
                                                   "murmur", "music", "drive",    "lever",     "soft click"};
    return names;
}

std::string generatorFor(const std::string& clipName) {
    const std::string n = lowerCase(clipName);
    // Exact names go first: otherwise "soft click" would meet the "click" rule and become the
    // louder click.
    for (const std::string& g : generatorNames())
        if (n == g) return g;
    // The first rule found wins, so order decides between several hits: "train_horn" also contains
    // "rain", but "horn" stands earlier.
    for (const Rule& r : kRules)
        if (n.find(r.word) != std::string::npos) return r.generator;
    return "soft click";
}

// Returns a clip that stays valid until the program's statics are destroyed, as nothing is removed
// from the maps. The first request for a generator renders the whole clip before returning. The
// maps have no lock, so calls must not overlap between threads.
const SynthClip& synthClip(const std::string& clipName) {
    static std::map<std::string, std::unique_ptr<SynthClip>> byGenerator;
    static std::map<std::string, const SynthClip*> byName;
    if (auto it = byName.find(clipName); it != byName.end()) return *it->second;
    std::string g = generatorFor(clipName);
    // byGenerator owns the clips, while byName holds plain pointers to them under the name as
    // given. Two spellings of a name thus have two entries but share one clip.
    auto& slot = byGenerator[g];
    if (!slot) {
        slot = std::make_unique<SynthClip>();
        slot->generator = g;
        if (g == "engine")
            slot->samples = engine(), slot->loops = true;
        else if (g == "horn")
            slot->samples = horn();
        else if (g == "brake")
            slot->samples = brake();
        else if (g == "click")
            slot->samples = click(1800, 0.05f, 0.5f);
        else if (g == "lever")
            slot->samples = click(900, 0.08f, 0.35f);
        else if (g == "buy")
            slot->samples = buy();
        else if (g == "reward")
            slot->samples = reward();
        else if (g == "alarm")
            slot->samples = alarm();
        else if (g == "complete")
            slot->samples = complete();
        else if (g == "explosion")
            slot->samples = explosion();
        else if (g == "rain")
            slot->samples = rain(), slot->loops = true;
        else if (g == "murmur")
            slot->samples = murmur(), slot->loops = true;
        else if (g == "music")
            slot->samples = music(), slot->loops = true;
        else if (g == "drive")
            slot->samples = driveMusic(), slot->loops = true;
        else
            slot->samples = click(1200, 0.03f, 0.2f);
    }
    byName[clipName] = slot.get();
    return *slot;
}

} // namespace lp::window
