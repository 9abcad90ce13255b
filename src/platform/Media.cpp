/*
 * Keeps the playback state of sounds, animations and particle systems, looks up materials and
 * picks the main camera. Nothing here produces sound: an AudioSource works out its position from a
 * clock, and voices() lists what should be heard now, for stereoPlacement() to turn into left and
 * right gains. Animation is stepped by Update(), which moves the time on, poses the transform and
 * then fires events. Sources and cameras enter shared lists of raw pointers when enabled and leave
 * when disabled or destroyed. The clip and material tables are shared by the whole process, and
 * the JSON codecs return an empty string on success.
 */
#include "platform/Media.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Widgets.h"

namespace lp {

// ---------------------------------------------------------------- clips

namespace {
// A static inside a function is built on first use, so the table can be used whatever order static
// objects start up in.
std::unordered_map<std::string, float>& clipTable() {
    static std::unordered_map<std::string, float> t;
    return t;
}
} // namespace

void AudioClips::define(const std::string& name, float seconds) {
    // An unusable length is stored as 0, which makes a non-looping sound over as soon as it
    // starts. That differs from an undefined clip, which length() gives kDefaultLength.
    clipTable()[name] = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
}
float AudioClips::length(const std::string& name) {
    auto it = clipTable().find(name);
    return it == clipTable().end() ? kDefaultLength : it->second;
}
bool AudioClips::isDefined(const std::string& name) {
    return clipTable().count(name) != 0;
}
void AudioClips::clear() {
    clipTable().clear();
}

// ---------------------------------------------------------------- audio

namespace {
// State shared by all sources. The log is cut to its newest kLogSize entries, while started goes
// on counting the dropped ones. The pointers in live aren't owned; a source must take itself out
// before it goes away.
struct AudioWorld {
    std::deque<AudioSource::SoundStarted> log;
    uint64_t started = 0;
    std::vector<AudioSource*> live;
    std::vector<ObjectRef> points; // objects made by playClipAtPoint
    float listenerVolume = 1;
};
AudioWorld& audio() {
    static AudioWorld w;
    return w;
}
void record(AudioSource::SoundStarted e) {
    auto& w = audio();
    ++w.started;
    w.log.push_back(std::move(e));
    while (w.log.size() > AudioSource::kLogSize)
        w.log.pop_front();
}
bool shotOver(const std::string& clip, double start, float pitch, double now) {
    // Pitch scales how fast the clip is used up: a 2 second clip at pitch 2 is over after 1
    // second. The sign is ignored, and at pitch 0 a clip longer than 0 doesn't end.
    return (now - start) * std::fabs(pitch) >= AudioClips::length(clip);
}
} // namespace

AudioSource::~AudioSource() {
    // A source destroyed without being disabled first would otherwise leave a dangling pointer in
    // live.
    if (registered_.on) {
        auto& v = audio().live;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

double AudioSource::now() const {
    return gameObject().engine().unscaledTime();
}

// Seconds of clip played so far, neither wrapped for loops nor stopped at the clip's end; callers
// compare it with the length. It is const but may rebase run_ when it notices a new pitch. For
// example, 2 seconds at pitch 1 set basePos to 2, and 3 more at pitch 2 give 2 + 3 * 2 = 8.
double AudioSource::position() const {
    if (!run_.playing) return 0;
    if (run_.paused) return run_.basePos;
    double t = now();
    float rate = std::fabs(pitch);
    if (rate != run_.rate) {
        // The pitch was changed: the old rate holds up to now, the new one from now on.
        run_.basePos += (t - run_.baseTime) * run_.rate;
        run_.baseTime = t;
        run_.rate = rate;
    }
    return run_.basePos + (t - run_.baseTime) * run_.rate;
}

void AudioSource::play() {
    // A request that can't sound is dropped without a trace: no state changes, and nothing is
    // logged or counted.
    if (clip.empty() || !gameObject().activeInHierarchy() || !enabled()) return;
    run_.playing = true;
    run_.paused = false;
    // Playing again restarts the clip from its beginning. One-shots already running are left
    // alone.
    run_.basePos = 0;
    run_.baseTime = now();
    run_.rate = std::fabs(pitch);
    ++run_.playCount;
    if (atPoint_)
        record({Kind::AtPoint, clip, "", run_.baseTime, volume, pitch, transform().position()});
    else
        record({Kind::Play, clip, gameObject().name(), run_.baseTime, volume, pitch, transform().position()});
}

void AudioSource::stop() {
    run_.playing = false;
    run_.paused = false;
    run_.basePos = 0;
    // Stopping silences the one-shots too, unlike pause(), which leaves them running.
    run_.shots.clear();
}

void AudioSource::pause() {
    if (!isPlaying()) return;
    // Must come before paused is set, because position() returns basePos as it stands once the
    // source is paused.
    run_.basePos = position();
    run_.paused = true;
}

void AudioSource::unPause() {
    if (!run_.playing || !run_.paused) return;
    run_.paused = false;
    // Counting restarts here, so the time spent paused isn't added to the position. A pitch
    // changed during the pause applies from this moment.
    run_.baseTime = now();
    run_.rate = std::fabs(pitch);
}

bool AudioSource::isPlaying() const {
    if (!run_.playing || run_.paused) return false;
    // run_.playing stays true after a non-looping clip runs out, so the end is found by comparing
    // the position with the length.
    return loop || position() < AudioClips::length(clip);
}

float AudioSource::time() const {
    if (!run_.playing) return 0;
    double pos = position();
    double len = AudioClips::length(clip);
    // A looping 2.5 second clip at position 6 reports 1.0. A clip that has run out reports 0, as a
    // stopped one does.
    if (loop) return len > 0 ? static_cast<float>(std::fmod(pos, len)) : 0.0f;
    return pos < len ? static_cast<float>(pos) : 0.0f;
}

// Finished one-shots are dropped when someone asks or adds another, not by a per-frame update.
void AudioSource::pruneShots() const {
    double t = now();
    auto& s = run_.shots;
    s.erase(std::remove_if(s.begin(), s.end(),
                           [&](const Shot& x) { return shotOver(x.clip, x.start, x.pitch, t); }),
            s.end());
}

void AudioSource::playOneShot(const std::string& c, float volumeScale) {
    if (c.empty() || !gameObject().activeInHierarchy() || !enabled()) return;
    pruneShots();
    // The shot keeps the pitch of this moment, so later pitch changes on the source don't reach
    // it. Its volume is kept as a scale, which voices() multiplies by the source's current volume.
    run_.shots.push_back({c, now(), volumeScale, pitch});
    ++run_.playCount;
    record(
        {Kind::OneShot, c, gameObject().name(), now(), volume * volumeScale, pitch, transform().position()});
}

int AudioSource::oneShotsPlaying() const {
    pruneShots();
    return static_cast<int>(run_.shots.size());
}

void AudioSource::onEnableInternal() {
    // The flag keeps a source from entering live twice, which would list its sounds twice in
    // voices().
    if (!registered_.on) {
        audio().live.push_back(this);
        registered_.on = true;
    }
    if (playOnAwake) play();
}

void AudioSource::onDisableInternal() {
    // Disabling loses the position and the one-shots; enabling again starts the clip from 0, and
    // only if playOnAwake is set.
    stop();
    if (registered_.on) {
        auto& v = audio().live;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        registered_.on = false;
    }
}

const std::deque<AudioSource::SoundStarted>& AudioSource::playbackLog() {
    return audio().log;
}
uint64_t AudioSource::soundsStarted() {
    return audio().started;
}
void AudioSource::clearPlaybackLog() {
    audio().log.clear();
    audio().started = 0;
}
const std::vector<AudioSource*>& AudioSource::live() {
    return audio().live;
}

static void pruneClipsAtPoint();

// One source can give several voices: its main clip, if playing, and one for each running
// one-shot. With a current engine, sources of other engines are passed over; without one, all are
// listed.
std::vector<AudioSource::Voice> AudioSource::voices() {
    std::vector<Voice> out;
    Engine* e = Engine::current();
    for (AudioSource* s : audio().live) {
        if (e && &s->gameObject().engine() != e) continue;
        const Vec3 at = s->transform().position();
        // Sounds made by playClipAtPoint() get blend 0, so stereoPlacement() leaves them unplaced
        // whatever their position.
        const float blend = s->atPoint_ ? 0.0f : s->spatialBlend;
        if (s->isPlaying())
            out.push_back({s, s->clip, s->time(), s->pitch, s->volume, s->loop, s->mute,
                           s->atPoint_ ? Kind::AtPoint : Kind::Play, at, blend, s->minDistance,
                           s->maxDistance});
        s->pruneShots();
        double t = s->now();
        for (const Shot& sh : s->run_.shots)
            out.push_back({s, sh.clip, static_cast<float>((t - sh.start) * std::fabs(sh.pitch)), sh.pitch,
                           s->volume * sh.volume, false, s->mute, Kind::OneShot, at, blend, s->minDistance,
                           s->maxDistance});
    }
    // Kept out of the loop above, because a source that is destroyed takes itself out of live,
    // which would upset the iteration.
    pruneClipsAtPoint();
    return out;
}

static void pruneClipsAtPoint() {
    auto& pts = audio().points;
    for (auto it = pts.begin(); it != pts.end();) {
        GameObject* o = it->get();
        auto* src = o ? o->getComponent<AudioSource>() : nullptr;
        // An entry stays while its source is playing. If the object is gone, has no source or its
        // source has ended, the entry is dropped, and an object that still exists is destroyed as
        // well.
        if (src && src->isPlaying()) {
            ++it;
            continue;
        }
        if (o) o->engine().destroy(o);
        it = pts.erase(it);
    }
}

void playClipAtPoint(const std::string& clip, Vec3 position, float volume) {
    if (clip.empty()) return;
    Engine* e = Engine::current();
    if (!e) return;
    // Ended objects are cleared here as well as in voices(), so they don't pile up when voices()
    // isn't called.
    pruneClipsAtPoint();
    // A temporary object of the current scene plays it, and is removed once it has ended.
    GameObject* o = e->createObject("One shot audio");
    o->transform().setPosition(position);
    auto* src = o->addComponent<AudioSource>();
    src->clip = clip;
    src->volume = volume;
    // Must be set before play(), which reads it to choose the kind of log entry.
    src->atPoint_ = true;
    audio().points.push_back(ObjectRef(o));
    src->play();
}

// Gains for the left and right channels. `right` is the listener's right-hand direction and
// needn't be unit length. The blend runs from 0, not placed at all, to 1, fully subject to
// distance and direction.
StereoGains stereoPlacement(const AudioSource::Voice& v, Vec3 listener, Vec3 right) {
    const float blend = std::isfinite(v.spatialBlend) ? clamp01(v.spatialBlend) : 0.0f;
    if (blend <= 0) return {};
    Vec3 d = v.position - listener;
    float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!std::isfinite(dist)) return {1 - blend, 1 - blend}; // nowhere: the placed part is not heard
    // The floor keeps minD / dist meaningful for zero or negative settings, and maxD is kept from
    // falling below minD.
    float minD = std::max(0.01f, v.minDistance);
    float maxD = std::max(minD, v.maxDistance);
    // Full level up to minD, then inverse to distance: with minD 2, a sound 8 away has 0.25. With
    // maxD 10, a sound at 9.5 is halved again by the fade below.
    float fall = dist <= minD ? 1.0f : minD / dist;
    // The last tenth before maxDistance fades to nothing, so a sound does not cut off.
    if (dist >= maxD)
        fall = 0;
    else if (dist > 0.9f * maxD)
        fall *= (maxD - dist) / (0.1f * maxD);
    // Pan is the cosine of the angle between the sound and the right axis: 1 is fully right, -1
    // fully left. It stays 0 when the sound is at the listener or `right` has no length, as there
    // is then no direction to use.
    float pan = 0;
    float rlen = std::sqrt(right.x * right.x + right.y * right.y + right.z * right.z);
    if (dist > 1e-3f && rlen > 1e-6f)
        pan = std::clamp((d.x * right.x + d.y * right.y + d.z * right.z) / (dist * rlen), -1.0f, 1.0f);
    // Constant power across the field, never quite silent on the far side.
    const float angle = (0.8f * pan + 1) * 0.785398163f;
    // Pan 0 gives both channels a gain of 1. Pan 1 gives about 0.22 left and 1.40 right; the
    // squares add up to 2 in either case.
    const float l = std::cos(angle) * 1.41421356f, r = std::sin(angle) * 1.41421356f;
    return {(1 - blend) + blend * fall * l, (1 - blend) + blend * fall * r};
}

float AudioListener::volume() {
    return audio().listenerVolume;
}
void AudioListener::setVolume(float v) {
    // NaN is tested first because clamp01() would let it through.
    audio().listenerVolume = std::isnan(v) ? 0.0f : clamp01(v);
}

// ---------------------------------------------------------------- animation

const AnimationClip* Animation::findClip(const std::string& name) const {
    // The first clip wins if names repeat. The pointer leads into clips, so it must not be kept
    // across changes to that list.
    for (const auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

bool Animation::play() {
    if (!defaultClip.empty()) return play(defaultClip);
    if (clips.empty()) {
        log::warn("Animation on '" + gameObject().name() + "' has no clip to play");
        return false;
    }
    return play(clips.front().name);
}

bool Animation::play(const std::string& name) {
    auto it =
        std::find_if(clips.begin(), clips.end(), [&](const AnimationClip& c) { return c.name == name; });
    if (it == clips.end()) {
        log::warn("Animation on '" + gameObject().name() + "' has no clip '" + name + "'");
        return false;
    }
    // bracket() needs keys in time order and fireEvents() sends events in list order. Clips set
    // from code may be unsorted, and the stable sort keeps entries with equal times in their given
    // order.
    std::stable_sort(it->keys.begin(), it->keys.end(),
                     [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
    std::stable_sort(it->events.begin(), it->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    run_.current = name;
    run_.time = 0;
    run_.playing = true;
    // Lets the first advance() include events at time exactly 0, which its open lower bound would
    // otherwise skip.
    run_.atStart = true;
    // A new number tells a running fireEvents() that a handler has started or stopped a clip.
    ++run_.generation;
    // Poses the object at once, so it doesn't show its old pose until the next update.
    sample(*it, 0);
    return true;
}

void Animation::stop() {
    // The transform keeps the pose it was last given.
    run_.playing = false;
    run_.time = 0;
    ++run_.generation;
}

bool Animation::isPlaying() const {
    return run_.playing;
}
bool Animation::isPlaying(const std::string& clip) const {
    return run_.playing && run_.current == clip;
}

void Animation::OnEnable() {
    if (playAutomatically && (!defaultClip.empty() || !clips.empty())) play();
}

void Animation::Update() {
    advance(gameObject().engine().deltaTime());
}

namespace {
// The keys around time t that give a channel, and how far t lies between them.
template <class T>
bool bracket(const std::vector<AnimationKey>& keys, float t, bool AnimationKey::*has, T AnimationKey::*value,
             float& f, T& a, T& b) {
    // Relies on sorted keys: prev ends as the last key at or before t, next as the first one after
    // it. Keys without this channel are skipped. With keys at 1 and 3, t = 1.5 gives f = 0.25;
    // outside the keys, the nearest one is held.
    const AnimationKey* prev = nullptr;
    const AnimationKey* next = nullptr;
    for (const auto& k : keys) {
        if (!(k.*has)) continue;
        if (k.time <= t)
            prev = &k;
        else if (!next)
            next = &k;
    }
    if (!prev && !next) return false;
    if (!prev) prev = next;
    if (!next) next = prev;
    a = (*prev).*value;
    b = (*next).*value;
    f = next->time > prev->time ? (t - prev->time) / (next->time - prev->time) : 0;
    return true;
}
} // namespace

void Animation::sample(const AnimationClip& c, float t) {
    Transform& tr = transform();
    float f = 0;
    Vec3 a, b;
    // Each channel finds its own keys, so a key may set just some of them. A channel without keys
    // leaves that part of the transform alone.
    if (bracket(c.keys, t, &AnimationKey::hasPosition, &AnimationKey::position, f, a, b))
        tr.setLocalPosition(lerp(a, b, f));
    if (bracket(c.keys, t, &AnimationKey::hasScale, &AnimationKey::scale, f, a, b))
        tr.setLocalScale(lerp(a, b, f));
    Quat qa, qb;
    if (bracket(c.keys, t, &AnimationKey::hasRotation, &AnimationKey::rotation, f, qa, qb))
        tr.setLocalRotation(slerp(qa, qb, f));
}

// Sends the events in (from, to], or [from, to] with includeFrom, so one lying on the boundary
// between two steps fires once. Returns false when a handler removed this component or changed the
// playback, and the caller must then leave run_ alone.
bool Animation::fireEvents(const AnimationClip& c, float from, float to, bool includeFrom) {
    std::vector<AnimationEvent> due;
    for (const auto& e : c.events)
        if ((e.time > from || (includeFrom && e.time == from)) && e.time <= to) due.push_back(e);
    if (due.empty()) return true;
    GameObject& obj = gameObject();
    uint64_t gen = run_.generation;
    // Works through obj and compares `this` just as an address, because a handler may have removed
    // this component; its members must not be read until this returns true.
    auto stillHere = [&] {
        if (obj.isDestroyed()) return false;
        for (const auto& comp : obj.components())
            if (comp.get() == this) return true;
        return false;
    };
    for (const auto& e : due) {
        // Targets are gathered before any call, since a handler may change the component list
        // during the iteration.
        std::vector<Behaviour*> targets;
        for (const auto& comp : obj.components())
            if (auto* b = dynamic_cast<Behaviour*>(comp.get());
                b && b->type() && b->type()->findMethod(e.method))
                targets.push_back(b);
        if (targets.empty())
            log::warn("animation event '" + e.method + "' of clip '" + c.name + "' on '" + obj.name() +
                      "': no behaviour registers that method");
        for (Behaviour* b : targets) {
            // An earlier call may have removed this behaviour.
            bool present = false;
            for (const auto& comp : obj.components())
                present = present || comp.get() == b;
            if (present) b->callMethod(e.method, e.arg);
            if (!stillHere()) return false;
        }
        // Checked after all targets of one event have been called; later events of the old run are
        // then dropped.
        if (run_.generation != gen) return false;
    }
    return true;
}

void Animation::advance(float dt) {
    if (!run_.playing || dt < 0) return;
    const AnimationClip* found = findClip(run_.current);
    if (!found) {
        run_.playing = false;
        return;
    }
    // Events may change the clip list; work on a copy of the clip being played.
    const AnimationClip c = *found;
    bool includeFrom = run_.atStart;
    run_.atStart = false;
    float from = run_.time;
    float to = from + dt;
    if (!c.loop || c.length <= 0) {
        if (to >= c.length) {
            // The end state is set before the events go out, so a handler that calls play() has
            // its new run kept and not overwritten.
            run_.time = c.length;
            run_.playing = false;
            sample(c, c.length);
            fireEvents(c, from, c.length, includeFrom);
            return;
        }
        run_.time = to;
        sample(c, to);
        fireEvents(c, from, to, includeFrom);
        return;
    }
    // Looping: every lap boundary crossed sends the rest of the lap, then the next lap from 0.
    int laps = 0;
    // With length 2, a step from 1.5 to 2.5 sends (1.5, 2], then [0, 0.5]. After 1000 laps in one
    // step the remaining time is folded by fmod, and events of the laps it removes aren't sent.
    while (to >= c.length && laps < 1000) {
        ++laps;
        // A handler has taken over or this component is gone, so the time must not be written
        // back.
        if (!fireEvents(c, from, c.length, includeFrom)) return;
        to -= c.length;
        from = 0;
        includeFrom = true;
    }
    if (to >= c.length) to = std::fmod(to, c.length);
    run_.time = to;
    sample(c, to);
    fireEvents(c, from, to, includeFrom);
}

namespace {
// Returns an empty string on success, otherwise a message beginning with the path inside the key
// where there is one.
std::string readKey(const json& j, AnimationKey& k, LoadContext& ctx) {
    if (!j.is_object()) return detail::expected("key {\"time\", \"position\", \"rotation\", \"scale\"}", j);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& n = it.key();
        std::string e;
        if (n == "time") {
            e = FieldCodec<float>::read(*it, k.time, ctx);
        } else if (n == "position") {
            e = FieldCodec<Vec3>::read(*it, k.position, ctx);
            k.hasPosition = true;
        } else if (n == "rotation") {
            e = FieldCodec<Quat>::read(*it, k.rotation, ctx);
            k.hasRotation = true;
        } else if (n == "scale") {
            e = FieldCodec<Vec3>::read(*it, k.scale, ctx);
            k.hasScale = true;
        } else {
            return "/" + n + ": unknown key (a key has \"time\", \"position\", \"rotation\" and \"scale\")";
        }
        // A nested error that starts with "/" is itself a path and is joined directly; plain text
        // gets ": " in between.
        if (!e.empty()) return "/" + n + (e[0] == '/' ? "" : ": ") + e;
    }
    if (!j.contains("time")) return "expected \"time\" in key";
    return {};
}

std::string readEvent(const json& j, AnimationEvent& ev, LoadContext& ctx) {
    if (!j.is_object()) return detail::expected("event {\"time\", \"method\", \"arg\"}", j);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& n = it.key();
        std::string e;
        if (n == "time")
            e = FieldCodec<float>::read(*it, ev.time, ctx);
        else if (n == "method") {
            e = FieldCodec<std::string>::read(*it, ev.method, ctx);
            if (e.empty() && ev.method.empty()) e = "expected method name, got empty string";
        } else if (n == "arg")
            e = detail::readArg(*it, ev.arg);
        else
            return "/" + n + ": unknown key (an event has \"time\", \"method\" and \"arg\")";
        if (!e.empty()) return "/" + n + ": " + e;
    }
    if (!j.contains("time")) return "expected \"time\" in event";
    if (!j.contains("method")) return "expected \"method\" in event";
    return {};
}
} // namespace

std::string FieldCodec<AnimationClip>::read(const json& j, AnimationClip& out, LoadContext& ctx) {
    if (!j.is_object()) return detail::expected("animation clip {\"name\", \"length\", \"keys\", ...}", j);
    // Read into a local, so `out` is untouched if anything fails.
    AnimationClip c;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& n = it.key();
        std::string e;
        if (n == "name")
            e = FieldCodec<std::string>::read(*it, c.name, ctx);
        else if (n == "length") {
            e = FieldCodec<float>::read(*it, c.length, ctx);
            if (e.empty() && !(c.length >= 0 && std::isfinite(c.length)))
                e = "expected length >= 0, got " + it->dump();
        } else if (n == "loop")
            e = FieldCodec<bool>::read(*it, c.loop, ctx);
        else if (n == "keys" || n == "events") {
            // Just the type is checked here. The entries wait until after the loop, because their
            // times are checked against length, which may not have been read yet.
            if (!it->is_array()) e = detail::expected("array", *it);
        } else
            return "/" + n +
                   ": unknown key (a clip has \"name\", \"length\", \"loop\", \"keys\" and \"events\")";
        if (!e.empty()) return "/" + n + ": " + e;
    }
    if (c.name.empty()) return "expected \"name\" (non-empty) in animation clip";
    if (auto k = j.find("keys"); k != j.end()) {
        for (size_t i = 0; i < k->size(); ++i) {
            AnimationKey key;
            std::string e = readKey((*k)[i], key, ctx);
            std::string at = "/keys/" + std::to_string(i);
            if (!e.empty()) return at + (e[0] == '/' ? "" : ": ") + e;
            if (key.time < 0 || key.time > c.length)
                return at + "/time: expected a time within [0, " + std::to_string(c.length) + "], got " +
                       std::to_string(key.time);
            // Equal times are allowed. Events have no such check, as play() sorts them.
            if (!c.keys.empty() && key.time < c.keys.back().time)
                return at + "/time: keys must be in time order (" + std::to_string(key.time) +
                       " comes after " + std::to_string(c.keys.back().time) + ")";
            c.keys.push_back(key);
        }
    }
    if (auto ev = j.find("events"); ev != j.end()) {
        for (size_t i = 0; i < ev->size(); ++i) {
            AnimationEvent event;
            std::string e = readEvent((*ev)[i], event, ctx);
            std::string at = "/events/" + std::to_string(i);
            if (!e.empty()) return at + (e[0] == '/' ? "" : ": ") + e;
            if (event.time < 0 || event.time > c.length)
                return at + "/time: expected a time within [0, " + std::to_string(c.length) + "], got " +
                       std::to_string(event.time);
            c.events.push_back(event);
        }
    }
    out = std::move(c);
    return {};
}

void FieldCodec<AnimationClip>::write(const AnimationClip& c, json& out) {
    json keys = json::array();
    for (const auto& k : c.keys) {
        json jk = {{"time", k.time}};
        // Absent channels are left out, so that reading the clip back doesn't turn them into real
        // keys holding default values.
        if (k.hasPosition) FieldCodec<Vec3>::write(k.position, jk["position"]);
        if (k.hasRotation) FieldCodec<Quat>::write(k.rotation, jk["rotation"]);
        if (k.hasScale) FieldCodec<Vec3>::write(k.scale, jk["scale"]);
        keys.push_back(jk);
    }
    json events = json::array();
    for (const auto& e : c.events) {
        json je = {{"time", e.time}, {"method", e.method}};
        if (!std::holds_alternative<std::monostate>(e.arg)) je["arg"] = detail::writeArg(e.arg);
        events.push_back(je);
    }
    out = {{"name", c.name}, {"length", c.length}, {"loop", c.loop}, {"keys", keys}, {"events", events}};
}

// ---------------------------------------------------------------- particles

void ParticleSystem::play() {
    if (!gameObject().activeInHierarchy()) return;
    run_.playing = true;
    // Uses the engine's time(), while audio uses unscaledTime(). Calling play() again restarts the
    // duration.
    run_.start = gameObject().engine().time();
}
void ParticleSystem::stop() {
    run_.playing = false;
}
bool ParticleSystem::isPlaying() const {
    if (!run_.playing) return false;
    // As with audio, the flag stays set after the duration has passed, so the end is worked out on
    // each call.
    return loop || gameObject().engine().time() - run_.start < duration;
}
void ParticleSystem::onEnableInternal() {
    if (playOnAwake) play();
}

// ---------------------------------------------------------------- materials

float Material::getFloat(const std::string& prop) const {
    auto it = floats.find(prop);
    return it == floats.end() ? 0.0f : it->second;
}

namespace {
std::unordered_map<std::string, Material>& materialTable() {
    static std::unordered_map<std::string, Material> t;
    return t;
}
} // namespace

void Materials::define(const Material& m) {
    materialTable()[m.name] = m;
}
const Material* Materials::find(const std::string& name) {
    auto it = materialTable().find(name);
    // The pointer stays valid until clear(); defining the same name again changes the material it
    // points to.
    return it == materialTable().end() ? nullptr : &it->second;
}
void Materials::clear() {
    materialTable().clear();
}

std::string FieldCodec<Material>::read(const json& j, Material& out, LoadContext& ctx) {
    if (j.is_string()) {
        std::string name = j.get<std::string>();
        if (name.empty()) return "expected material name, got empty string";
        const Material* m = Materials::find(name);
        // An unknown name isn't an error: it gives a white material with that name and no floats.
        // A known one is copied, so later changes to the table don't reach it.
        out = m ? *m : Material{name, Color::white(), {}};
        return {};
    }
    if (!j.is_object()) return detail::expected("material name or {\"name\", \"color\", \"floats\"}", j);
    auto n = j.find("name");
    if (n == j.end() || !n->is_string() || n->get<std::string>().empty())
        return n == j.end() ? "expected \"name\" in material"
                            : "/name: " + detail::expected("material name", *n);
    Material m;
    // A known name supplies the starting values and the object overrides them one by one. If the
    // base has floats a and b and the object gives b, a is kept.
    if (const Material* base = Materials::find(n->get<std::string>())) m = *base;
    m.name = n->get<std::string>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "name") continue;
        if (k == "color") {
            std::string e = FieldCodec<Color>::read(*it, m.color, ctx);
            if (!e.empty()) return "/color" + std::string(e[0] == '/' ? "" : ": ") + e;
        } else if (k == "floats") {
            if (!it->is_object()) return "/floats: " + detail::expected("object of numbers", *it);
            for (auto f = it->begin(); f != it->end(); ++f) {
                if (!f->is_number()) return "/floats/" + f.key() + ": " + detail::expected("number", *f);
                m.floats[f.key()] = f->get<float>();
            }
        } else {
            return "/" + k + ": unknown key (a material has \"name\", \"color\" and \"floats\")";
        }
    }
    out = std::move(m);
    return {};
}

void FieldCodec<Material>::write(const Material& m, json& out) {
    json f = json::object();
    for (const auto& [k, v] : m.floats)
        f[k] = v;
    json color;
    FieldCodec<Color>::write(m.color, color);
    out = {{"name", m.name}, {"color", color}, {"floats", f}};
}

Material& Renderer::material() {
    // An empty list gets a default material, so there is one to return. The reference is lost if
    // materials later grows.
    if (materials.empty()) materials.push_back(Material{});
    return materials.front();
}

// ---------------------------------------------------------------- cameras

namespace {
std::vector<Camera*>& liveCameras() {
    static std::vector<Camera*> v;
    return v;
}
uint64_t g_cameraSeq = 0;
} // namespace

// Numbers rise in order of construction, which lets main() prefer the newer of two cameras with
// equal depth.
Camera::Seq::Seq() : value(++g_cameraSeq) {}

Camera::~Camera() {
    // Covers a camera destroyed while still enabled, so that main() doesn't follow a dead pointer.
    if (registered_.on) {
        auto& v = liveCameras();
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void Camera::onEnableInternal() {
    if (registered_.on) return;
    liveCameras().push_back(this);
    registered_.on = true;
}

void Camera::onDisableInternal() {
    if (!registered_.on) return;
    auto& v = liveCameras();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    registered_.on = false;
}

Camera* Camera::main() {
    Engine* e = Engine::current();
    Camera* best = nullptr;
    for (Camera* c : liveCameras()) {
        // Without a current engine, cameras of every engine compete.
        if (e && &c->gameObject().engine() != e) continue;
        if (c->gameObject().isDestroyed() || !c->isActiveAndEnabled()) continue;
        // The highest depth wins, then the latest created; the order of enabling doesn't matter.
        // The result is null when no camera qualifies.
        if (!best || c->depth > best->depth || (c->depth == best->depth && c->seq_.value > best->seq_.value))
            best = c;
    }
    return best;
}

} // namespace lp
