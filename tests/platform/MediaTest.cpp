/*
 * Drives sounds, animation clips, cameras, materials, particles and the watch prefixes through a
 * real Engine, advancing it by hand so that expected times can be computed. Sounds follow real
 * time, while animations and particles follow scaled time, which the tests tell apart by setting
 * the time scale to 0. The clip table, the playback log and the material table are static and
 * outlive an engine, so the fixture empties them before each test. Calls that reach a component by
 * name, as animation events do, go through types registered beforehand.
 */
#include "platform/Media.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "WidgetTestKit.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Watch.h"

namespace lp {
namespace {

using testkit::Recorder;

class MediaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Recorder::registerType();
        AudioClips::clear();
        AudioSource::clearPlaybackLog();
        Materials::clear();
    }
    void TearDown() override { AudioClips::clear(); }
    void run(float seconds, float dt = 0.1f) {
        // The slack of 1e-4 keeps rounding in the summed float from adding a step: run(0.3f) makes
        // three steps of 0.1, even if the sum stops just short of 0.3.
        for (float t = 0; t < seconds - 1e-4f; t += dt)
            engine.step(dt);
    }
    Engine engine;
};

TEST_F(MediaTest, SoundsEndByThemselvesOnTheRealClock) {
    AudioClips::define("horn", 0.5f);
    AudioClips::define("rain", 2.0f);
    auto* src = engine.createObject("SOUND")->addComponent<AudioSource>();
    engine.setTimeScale(0); // a paused drive does not hold sounds back

    src->clip = "horn";
    src->play();
    src->playOneShot("click"); // an unknown clip lasts 1 s
    EXPECT_TRUE(src->isPlaying());
    run(0.3f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.3f, 1e-4);
    // At 0.6 s the 0.5 s horn is over but the 1 s click is not; the next 0.5 s brings the total to
    // 1.1 s and ends the click.
    run(0.3f);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->oneShotsPlaying(), 1);
    run(0.5f);
    EXPECT_EQ(src->oneShotsPlaying(), 0);

    // Play restarts from the start; twice the pitch is half the length.
    src->pitch = 2;
    src->play();
    run(0.2f);
    // Without a restart the position would be 2 * 0.4 = 0.8, past the clip's 0.5; from the restart
    // it is 2 * 0.2 = 0.4, and 0.1 s more reaches the end.
    src->play();
    run(0.2f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.4f, 1e-4);
    run(0.1f);
    EXPECT_FALSE(src->isPlaying());

    // Looping keeps going and wraps; pause holds the position while real time runs on.
    src->pitch = 1;
    src->clip = "rain";
    src->loop = true;
    src->play();
    run(2.5f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.5f, 1e-4);
    src->pause();
    run(1.0f);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.5f, 1e-4);
    src->unPause();
    run(0.2f);
    EXPECT_NEAR(src->time(), 0.7f, 1e-4);
    src->stop();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0);
    // Four play() calls and one playOneShot() make five; unPause() resumes and does not count.
    EXPECT_EQ(src->playCount(), 5);
}

TEST_F(MediaTest, StartedSoundsAreLoggedAndListedForTheMixer) {
    AudioClips::define("boom", 1.0f);
    GameObject* obj = engine.createObject("SOUND");
    auto* music = obj->addComponent<AudioSource>();
    music->clip = "music";
    music->loop = true;
    music->volume = 0.2f;
    music->play();
    music->playOneShot("click", 0.5f);
    playClipAtPoint("boom", {1, 2, 3});

    const auto& log = AudioSource::playbackLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].kind, AudioSource::Kind::Play);
    EXPECT_EQ(log[0].object, "SOUND");
    EXPECT_EQ(log[1].kind, AudioSource::Kind::OneShot);
    // A one-shot's volume is scaled by its source's: 0.2 * 0.5 = 0.1.
    EXPECT_FLOAT_EQ(log[1].volume, 0.1f);
    EXPECT_EQ(log[2].kind, AudioSource::Kind::AtPoint);
    EXPECT_EQ(log[2].position, (Vec3{1, 2, 3}));
    EXPECT_EQ(AudioSource::voices().size(), 3u);
    // click and boom last 1 s and are gone after 1.5 s. music is not defined here, so it too
    // counts as 1 s long and, looping, stands at 0.5.
    run(1.5f);
    auto voices = AudioSource::voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].clip, "music");
    EXPECT_NEAR(voices[0].time, 0.5f, 1e-4);

    // A source on an inactive object does not start; deactivating stops it.
    obj->setActive(false);
    EXPECT_FALSE(music->isPlaying());
    // The refused play() leaves soundsStarted() at 3.
    music->play();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(AudioSource::voices().empty());
    EXPECT_EQ(AudioSource::soundsStarted(), 3u);

    // playOnAwake starts it when the object comes back.
    music->playOnAwake = true;
    obj->setActive(true);
    EXPECT_TRUE(music->isPlaying());
}

// The keys run from the origin to z = 10 over the whole length, which makes the expected pose easy
// to compute: at 0.25 of a 1 s clip z is 2.5.
AnimationClip clip(const std::string& name, float length, bool loop) {
    AnimationClip c;
    c.name = name;
    c.length = length;
    c.loop = loop;
    AnimationKey a, b;
    a.time = 0;
    a.hasPosition = true;
    b.time = length;
    b.hasPosition = true;
    b.position = {0, 0, 10};
    c.keys = {a, b};
    return c;
}

TEST_F(MediaTest, AnimationMovesTheObjectAndSendsItsEventsOnce) {
    GameObject* obj = engine.createObject("Gate");
    auto* rec = obj->addComponent<Recorder>();
    auto* anim = obj->addComponent<Animation>();
    AnimationClip open = clip("open", 1.0f, false);
    // The events at time 0 and at the exact end are the edge cases: the first must go out on the
    // first advance, the last on the step that passes the end. An event without an argument is
    // recorded as the bare method name.
    open.events = {{0, "take", std::string("start")}, {0.5f, "hit", {}}, {1.0f, "take", std::string("end")}};
    anim->clips = {open};
    obj->transform().setLocalScale({2, 2, 2});

    EXPECT_TRUE(anim->play("open"));
    engine.step(0.25f); // Start, then the first advance
    EXPECT_NEAR(obj->transform().localPosition().z, 2.5f, 1e-4);
    EXPECT_EQ(obj->transform().localScale(), (Vec3{2, 2, 2})); // no scale keys: left alone
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"take:start"}));
    engine.step(0.25f);
    engine.step(0.25f);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"take:start", "hit"}));
    engine.step(0.5f); // past the end: the last event, and it stops on the last pose
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_NEAR(obj->transform().localPosition().z, 10, 1e-4);
    engine.step(0.25f);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"take:start", "hit", "take:end"}));

    // Looping: each lap sends its events again, however many laps one step covers.
    rec->calls.clear();
    AnimationClip spin = clip("spin", 0.5f, true);
    spin.events = {{0.25f, "hit", {}}};
    anim->clips.push_back(spin);
    anim->play("spin");
    // From 0 to 1.3 s the laps pass the event at 0.25, 0.75 and 1.25, hence three calls, and 1.3
    // less two laps of 0.5 leaves 0.3.
    engine.step(1.3f);
    EXPECT_EQ(rec->calls.size(), 3u);
    EXPECT_TRUE(anim->isPlaying("spin"));
    EXPECT_NEAR(anim->time(), 0.3f, 1e-4);

    // Scaled time: a frozen game holds the animation.
    engine.setTimeScale(0);
    engine.step(1.0f);
    EXPECT_NEAR(anim->time(), 0.3f, 1e-4);

    log::Capture cap;
    EXPECT_FALSE(anim->play("dance"));
    EXPECT_TRUE(cap.contains("no clip 'dance'"));
}

// Stops its own animation from an event.
struct Stopper : ComponentOf<Stopper, Behaviour> {
    int calls = 0;
    void halt() {
        ++calls;
        // Runs while the Animation is still sending the events of the current step, so stop() must
        // take effect within that step.
        gameObject().getComponent<Animation>()->stop();
    }
};

TEST_F(MediaTest, AnEventThatStopsTheClipEndsItsEvents) {
    // The event names its target as text, so the method has to be registered under that name
    // before the clip plays.
    Registry::add<Stopper>("TestStopper").method("halt", &Stopper::halt);
    GameObject* obj = engine.createObject("Door");
    auto* st = obj->addComponent<Stopper>();
    auto* anim = obj->addComponent<Animation>();
    AnimationClip c = clip("shut", 1.0f, false);
    c.events = {{0.1f, "halt", {}}, {0.2f, "halt", {}}};
    anim->clips = {c};
    anim->play("shut");
    // One step covers both events, at 0.1 and 0.2; the stop made by the first must hold back the
    // second.
    engine.step(0.5f);
    EXPECT_EQ(st->calls, 1);
    EXPECT_FALSE(anim->isPlaying());
}

TEST_F(MediaTest, ClipCodecChecksTimesAndKeys) {
    testkit::ImmediateContext ctx;
    AnimationClip out;
    auto good = nlohmann::json::parse(R"({"name": "bob", "length": 2, "loop": true,
        "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 1, "rotation": [0, 90, 0], "scale": [1, 2, 1]}],
        "events": [{"time": 2, "method": "hit", "arg": 3}]})");
    // read() returns an empty string on success and otherwise a message saying what is wrong.
    ASSERT_EQ(FieldCodec<AnimationClip>::read(good, out, ctx), "");
    EXPECT_TRUE(out.loop);
    ASSERT_EQ(out.keys.size(), 2u);
    EXPECT_TRUE(out.keys[1].hasRotation && out.keys[1].hasScale && !out.keys[1].hasPosition);
    EXPECT_EQ(out.events[0].arg, Arg{3});
    AnimationClip again;
    nlohmann::json written;
    FieldCodec<AnimationClip>::write(out, written);
    ASSERT_EQ(FieldCodec<AnimationClip>::read(written, again, ctx), "");
    EXPECT_EQ(again.keys.size(), 2u);
    // Compared by angle, since the rotation may change a little on its way through the written
    // form.
    EXPECT_NEAR(angle(again.keys[1].rotation, out.keys[1].rotation), 0, 0.1);
    EXPECT_EQ(again.events[0].method, "hit");

    struct Bad {
        const char* json;
        const char* error;
    } bad[] = {
        {R"({"length": 1})", "expected \"name\""},
        {R"({"name": "a", "length": -1})", "/length: expected length >= 0"},
        {R"({"name": "a", "keys": [{"time": 0.5}, {"time": 0.2}]})",
         "/keys/1/time: keys must be in time order"},
        {R"({"name": "a", "length": 1, "keys": [{"time": 3}]})", "/keys/0/time: expected a time within"},
        {R"({"name": "a", "keys": [{"time": 0, "position": [1, 2]}]})",
         "/keys/0/position: expected [x, y, z]"},
        {R"({"name": "a", "keys": [{"position": [1, 2, 3]}]})", "/keys/0: expected \"time\""},
        {R"({"name": "a", "events": [{"time": 0}]})", "/events/0: expected \"method\""},
        {R"({"name": "a", "speed": 2})", "/speed: unknown key"},
    };
    for (const auto& b : bad) {
        std::string e = FieldCodec<AnimationClip>::read(nlohmann::json::parse(b.json), out, ctx);
        EXPECT_NE(e.find(b.error), std::string::npos) << b.json << " -> " << e;
    }
}

TEST_F(MediaTest, MainCameraIsTheDeepestEnabledOneLatestFirst) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto* a = engine.createObject("A")->addComponent<Camera>();
    auto* b = engine.createObject("B")->addComponent<Camera>();
    EXPECT_EQ(Camera::main(), b); // a tie: the later one
    a->depth = 1;
    EXPECT_EQ(Camera::main(), a);
    a->setEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    a->setEnabled(true);
    a->gameObject().setActive(false);
    EXPECT_EQ(Camera::main(), b);
    // The copy has the same depth as its source, so the rule for ties makes it the main camera.
    GameObject* copy = engine.instantiate(b->gameObject());
    EXPECT_EQ(Camera::main(), copy->getComponent<Camera>()); // a copy is a newer camera
}

TEST_F(MediaTest, MaterialsByNameOrInFull) {
    Material red{"Sig_Red", Color::red(), {{"_Glow", 1}}};
    Materials::define(red);
    testkit::ImmediateContext ctx;
    std::vector<Material> mats;
    // Three forms are read here: a defined name gives that material, an unknown name gives a plain
    // material so named, and an object starts from the definition and overrides what it lists. So
    // the third keeps red and changes _Glow from 1 to 0.25.
    auto j = nlohmann::json::parse(R"(["Sig_Red", "Plain", {"name": "Sig_Red", "floats": {"_Glow": 0.25}}])");
    ASSERT_EQ(FieldCodec<std::vector<Material>>::read(j, mats, ctx), "");
    EXPECT_EQ(mats[0], red);
    EXPECT_EQ(mats[1].name, "Plain");
    EXPECT_EQ(mats[1].getFloat("_Glow"), 0);
    EXPECT_EQ(mats[2].color, Color::red());
    EXPECT_EQ(mats[2].getFloat("_Glow"), 0.25f);
    std::string e = FieldCodec<std::vector<Material>>::read(
        nlohmann::json::parse(R"([{"name": "x", "floats": {"a": "b"}}])"), mats, ctx);
    EXPECT_NE(e.find("/floats/a: expected number, got string"), std::string::npos) << e;
}

TEST_F(MediaTest, ParticlesStopAfterTheirDurationInScaledTime) {
    auto* ps = engine.createObject("Smoke")->addComponent<ParticleSystem>();
    ps->loop = false;
    ps->duration = 1;
    ps->play();
    run(0.5f);
    EXPECT_TRUE(ps->isPlaying());
    // The 2 s at scale 0 add nothing: 0.5 + 0.6 = 1.1 s of scaled time is what passes the duration
    // of 1.
    engine.setTimeScale(0);
    run(2.0f);
    EXPECT_TRUE(ps->isPlaying());
    engine.setTimeScale(1);
    run(0.6f);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(MediaTest, WatchPrefixesReadStateByObjectName) {
    GameObject* lbl = engine.createObject("SpeedLbl");
    lbl->addComponent<Label>()->text = "<color=red>60</color>";
    lbl->addComponent<AudioSource>();
    GameObject* meter = engine.createObject("Meter");
    meter->addComponent<Image>()->fillAmount = 0.25f;
    meter->addComponent<Slider>()->setValue(0.5f);
    meter->addComponent<Button>()->interactable = false;
    meter->transform().setPosition({1, 2, 3});
    meter->setActive(false); // still found, inactive

    EXPECT_EQ(Watch::read("text:SpeedLbl"), "<color=red>60</color>");
    EXPECT_EQ(Watch::read("playing:SpeedLbl"), false);
    EXPECT_EQ(Watch::read("fill:Meter"), 0.25f);
    EXPECT_EQ(Watch::read("value:Meter"), 0.5f);
    EXPECT_EQ(Watch::read("interactable:Meter"), false);
    EXPECT_EQ(Watch::read("pos:Meter"), nlohmann::json::array({1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(Watch::read("active:Meter"), false);
    EXPECT_EQ(Watch::read("active:SpeedLbl"), true);
    // A missing object reads as false for active, but as null for text.
    EXPECT_EQ(Watch::read("active:Nobody"), false);
    EXPECT_TRUE(Watch::read("text:Nobody").is_null());
    // The object exists but has no Image, so fill has nothing to read.
    EXPECT_TRUE(Watch::read("fill:SpeedLbl").is_null());
}

} // namespace
} // namespace lp
