// Frame order, routines, delayed calls, activation and scene switching.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Triggers.h"

using namespace lp;

namespace {

// Steps engines by hand with chosen frame lengths and checks what reaches components and when:
// callbacks, routines, delayed calls, activation, destruction and scene changes. Recorder
// components append their callbacks to this one global list, and drain() hands back what has
// gathered since it was last emptied, so an expected list covers just that stretch. Waiter,
// Counter and Repeater keep results in their own fields, which the tests read after stepping.
// Routines and delayed calls are started by name, so the types must be registered first; the
// fixture's SetUp does that and empties the list.
std::vector<std::string> g_events;

// Records every lifecycle call with its own name.
class Recorder : public ComponentOf<Recorder, Behaviour> {
  public:
    // Put in front of each event at the moment it is recorded. addComponent on an active object
    // runs Awake and OnEnable before it returns, so a tag set afterwards shows up only in later
    // events.
    std::string tagName = "r";
    void Awake() override { g_events.push_back(tagName + ".Awake"); }
    void OnEnable() override { g_events.push_back(tagName + ".OnEnable"); }
    void OnDisable() override { g_events.push_back(tagName + ".OnDisable"); }
    void Start() override { g_events.push_back(tagName + ".Start"); }
    void Update() override { g_events.push_back(tagName + ".Update"); }
    void LateUpdate() override { g_events.push_back(tagName + ".LateUpdate"); }
    void OnDestroy() override { g_events.push_back(tagName + ".OnDestroy"); }
    void OnApplicationQuit() override { g_events.push_back(tagName + ".Quit"); }
    void OnTriggerEnter(Collider& other) override { g_events.push_back(tagName + ".Enter:" + other.name()); }

    // Records before it waits, so StartCoroutine itself already adds one ".routine" event, and
    // each later frame adds one more.
    Routine everyFrame() {
        for (;;) {
            g_events.push_back(tagName + ".routine");
            co_await NextFrame();
        }
    }
    // Waits before it records, the reverse of everyFrame, so starting it adds nothing until the
    // end of the next stepped frame.
    Routine endOfFrame() {
        for (;;) {
            co_await EndOfFrame();
            g_events.push_back(tagName + ".endOfFrame");
        }
    }
    void ping() { g_events.push_back(tagName + ".ping"); }
};

// A routine that restarts itself by name at its end.
class Repeater : public ComponentOf<Repeater, Behaviour> {
  public:
    int runs = 0;
    Routine again() {
        ++runs;
        co_await WaitForSeconds(1);
        // Runs while this routine is still finishing. The new run takes over the same name, so the
        // engine has to count one live routine here and StopCoroutine("again") has to reach the
        // newest run.
        StartCoroutine("again");
    }
    // Same pattern as again() but with a one-frame wait, which gives a restart per frame and makes
    // long chains cheap to test.
    Routine spin() {
        ++runs;
        co_await NextFrame();
        StartCoroutine("spin");
    }
};

class Waiter : public ComponentOf<Waiter, Behaviour> {
  public:
    // Moments at which the two timed waits ended; -1 means not ended yet, a value no clock reading
    // gives.
    double scaledDone = -1, realDone = -1;
    bool flag = false;
    int untilFrame = -1;
    int updates = 0;
    void Update() override { ++updates; }
    Routine scaled() {
        co_await WaitForSeconds(1);
        // The end of the scaled wait is noted on the unscaled clock on purpose, so that a pause or
        // a slower time scale shows in the number. A 1 s wait begun at 0 and frozen for 2 s ends
        // at 3, not at 1.
        scaledDone = Time::unscaledTime();
    }
    Routine real() {
        co_await WaitForSecondsRealtime(1);
        realDone = Time::unscaledTime();
    }
    Routine until() {
        // The predicate holds this component by pointer and reads flag anew at each check, so a
        // test may set the flag before or after the routine starts.
        co_await WaitUntil([this] { return flag; });
        untilFrame = static_cast<int>(Time::frameCount());
    }
};

class Counter : public ComponentOf<Counter, Behaviour> {
  public:
    int calls = 0;
    // Delay that step() passes to its next Invoke. It has to be set before the first step() runs;
    // left at 0, the next call would be due at once.
    float period = 0;
    void tick() { ++calls; }
    // Schedules itself again from inside its own run, as the game's speed step does.
    void step() {
        ++calls;
        // The tests expect this delay to count from the time the running call was due, not from
        // the frame that happened to run it. Otherwise each call would slip by part of a frame and
        // the count would fall behind floor(time / period).
        Invoke("step", period);
    }
};

// Destroys a second copy of itself, as the persistent sound object does.
class Singleton : public ComponentOf<Singleton, Behaviour> {
  public:
    // Shared by all engines and tests in the process, so the scene tests that count on a fresh
    // start set it to null first.
    static inline Singleton* instance = nullptr;
    void Awake() override {
        if (instance && instance != this) {
            gameObject().engine().destroy(&gameObject());
            // Leaves before the lines below, so the second copy neither replaces the first one in
            // instance nor is marked to outlive its scene.
            return;
        }
        instance = this;
        gameObject().engine().dontDestroyOnLoad(&gameObject());
    }
    void OnDestroy() override {
        // The second copy gets OnDestroy too. Without the comparison its end would clear the
        // pointer to the copy that survives.
        if (instance == this) instance = nullptr;
    }
};

// Binds the strings used by StartCoroutine, Invoke and callMethod to member functions. A routine
// or method added to one of these types cannot be started by name until it is listed here.
void registerTestTypes() {
    Registry::add<Recorder>("Recorder")
        .routine("everyFrame", &Recorder::everyFrame)
        .routine("endOfFrame", &Recorder::endOfFrame)
        .method("ping", &Recorder::ping);
    Registry::add<Repeater>("Repeater").routine("again", &Repeater::again).routine("spin", &Repeater::spin);
    Registry::add<Waiter>("Waiter")
        .routine("scaled", &Waiter::scaled)
        .routine("real", &Waiter::real)
        .routine("until", &Waiter::until);
    Registry::add<Counter>("Counter").method("tick", &Counter::tick).method("step", &Counter::step);
    Registry::add<Singleton>("Singleton");
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SetUp runs before each test, so in one process the same names are registered repeatedly,
        // and Registry::add has to accept that.
        registerTestTypes();
        g_events.clear();
    }
    // 60 frames make about one second. Sums of this float are not exact, which is why many loops
    // below run a frame or two more than the plain arithmetic asks for, and why times are compared
    // within 2 * dt.
    static constexpr float dt = 1.0f / 60;
};

// Copies and empties the list in one go, so events left unread by one check cannot leak into the
// next. Calls that ignore the result are there just to throw away setup events.
std::vector<std::string> drain() {
    auto e = g_events;
    g_events.clear();
    return e;
}

} // namespace

TEST_F(EngineTest, FrameRunsItsPhasesInOrder) {
    Engine e;
    auto* zone = e.createObject("Zone");
    zone->addComponent<BoxCollider>()->size = {10, 10, 10};
    auto* o = e.createObject("Body");
    o->addComponent<Rigidbody>();
    o->addComponent<BoxCollider>();
    auto* r = o->addComponent<Recorder>();
    EXPECT_EQ(drain(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    // Both routines run at once up to their first wait. everyFrame has recorded by then and
    // endOfFrame has not, hence the single "r.routine" below.
    r->StartCoroutine("everyFrame");
    r->StartCoroutine("endOfFrame");
    // A delay of 0 still does not run inside Invoke: "r.ping" appears in the next step, after
    // Update and before the routines resume.
    r->Invoke("ping", 0);
    EXPECT_EQ(drain(), (std::vector<std::string>{"r.routine"}));
    e.step(dt);
    auto ev = drain();
    std::vector<std::string> want{"r.Start",   "r.Update",     "r.ping",
                                  "r.routine", "r.LateUpdate", "r.endOfFrame"};
    // The trigger system may or may not report the overlap yet; when it does it comes after LateUpdate.
    auto enter = std::find(ev.begin(), ev.end(), "r.Enter:Zone");
    if (enter != ev.end()) {
        EXPECT_GT(enter - ev.begin(), std::find(ev.begin(), ev.end(), "r.LateUpdate") - ev.begin());
        EXPECT_LT(enter - ev.begin(), std::find(ev.begin(), ev.end(), "r.endOfFrame") - ev.begin());
        // With the optional event checked for its place and taken out, the rest can be compared as
        // one exact list in either case.
        ev.erase(enter);
    }
    EXPECT_EQ(ev, want);
    e.step(dt);
    // The second frame has no Start, which runs once, and no ping, since a plain Invoke fires
    // once.
    EXPECT_EQ(drain(), (std::vector<std::string>{"r.Update", "r.routine", "r.LateUpdate", "r.endOfFrame"}));
}

TEST_F(EngineTest, ObjectsCreatedDuringAFrameUpdateFromTheNextFrame) {
    Engine e;
    // Needs no registration, because it is added by type and nothing in it is called by name.
    struct Spawner : ComponentOf<Spawner, Behaviour> {
        bool done = false;
        void Update() override {
            // Without this guard a new Recorder would be made in each frame, and the second drain
            // would hold a second Awake and OnEnable.
            if (done) return;
            done = true;
            gameObject().engine().createObject("Late")->addComponent<Recorder>();
        }
    };
    e.createObject("S")->addComponent<Spawner>();
    e.step(dt);
    // Awake and OnEnable run inside addComponent, even in the middle of another object's Update.
    // Start and the first Update wait for the following frame.
    EXPECT_EQ(drain(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    e.step(dt);
    EXPECT_EQ(drain(), (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(EngineTest, WaitsAndTimeScaleZero) {
    Engine e;
    auto* w = e.createObject("W")->addComponent<Waiter>();
    w->StartCoroutine("scaled");
    w->StartCoroutine("real");
    e.setTimeScale(0);
    // 120 frames are 2 s of real time and 0 s of scaled time. The real wait ends halfway through,
    // at 1 s, while the scaled one has not moved.
    for (int i = 0; i < 120; ++i)
        e.step(dt);
    EXPECT_EQ(w->scaledDone, -1) << "scaled waits stand still at time scale 0";
    EXPECT_NEAR(w->realDone, 1.0, 2 * dt) << "real waits go on";
    EXPECT_EQ(w->updates, 120) << "per-frame updates go on";
    EXPECT_EQ(e.time(), 0);
    e.setTimeScale(1);
    for (int i = 0; i < 61; ++i)
        e.step(dt);
    // 2 s frozen plus 1 s of running time gives 3 on the unscaled clock; the 61st frame is room
    // for rounding.
    EXPECT_NEAR(w->scaledDone, 3.0, 2 * dt);
}

// Real-time waits count the unscaled clock from where it stands when they start, however far
// the scaled clock has fallen behind, and go on through a pause.
TEST_F(EngineTest, RealTimeWaitStartedWhenTheClocksDifferGoesOnThroughAPause) {
    Engine e;
    auto* w = e.createObject("W")->addComponent<Waiter>();
    e.setTimeScale(0.5f);
    // Pulls the clocks apart: 2 s at half speed leave the scaled clock at 1 and the unscaled one
    // at 2. A real wait measured against the wrong clock would then miss the 3.0 expected below.
    for (int i = 0; i < 120; ++i)
        e.step(dt);
    ASSERT_NEAR(e.time(), 1.0, 1e-4);
    ASSERT_NEAR(e.unscaledTime(), 2.0, 1e-4);
    w->StartCoroutine("real");
    w->StartCoroutine("scaled");
    e.setTimeScale(0);
    // 90 frames are 1.5 s, so the unscaled clock runs from 2 to 3.5 and passes the real wait's end
    // at 3, while the scaled wait keeps its full second.
    for (int i = 0; i < 90; ++i)
        e.step(dt);
    EXPECT_NEAR(w->realDone, 3.0, 2 * dt);
    EXPECT_EQ(w->scaledDone, -1);
    e.setTimeScale(2);
    for (int i = 0; i < 31; ++i)
        e.step(dt);
    // At double speed the scaled second takes 0.5 s of real time, from 3.5 to 4.0. That is 30
    // frames, and the loop allows 31.
    EXPECT_NEAR(w->scaledDone, 4.0, 2 * dt) << "1 s of scaled time at twice the speed, after the pause";
}

// Each engine keeps its own objects and clocks: a handle, a wait or a delayed call of the
// older of two live engines is measured in that engine, not in the newer one.
TEST_F(EngineTest, TwoEnginesEachKeepTheirOwnObjectsAndClocks) {
    auto older = std::make_unique<Engine>();
    // Gives the older engine a head start of 1 s, so the two clocks differ and a wait started
    // against the wrong one would end at a visibly wrong time.
    for (int i = 0; i < 60; ++i)
        older->step(dt);
    GameObject* o = older->createObject("Old");
    auto* w = o->addComponent<Waiter>();
    auto* k = o->addComponent<Counter>();
    ObjectRef ref(o);

    Engine newer;
    // The engine made last is the current one, so the calls on the older engine's components below
    // cannot rely on current() to find their own engine.
    ASSERT_EQ(Engine::current(), &newer);
    GameObject* n = newer.createObject("New");
    EXPECT_EQ(ref.get(), o) << "an object of the older engine is still live in it";
    EXPECT_EQ(ObjectRef(n).get(), n);

    w->StartCoroutine("scaled");
    w->StartCoroutine("real");
    k->Invoke("tick", 0.5f);
    for (int i = 0; i < 30; ++i)
        newer.step(dt); // the newer engine's clock runs on alone
    // The older clock goes from 1 s to just past 2 s. The newer engine stands at 0.5 s, so an end
    // time near 2 also shows that Time reads the clock of the engine being stepped.
    for (int i = 0; i < 61; ++i)
        older->step(dt);
    EXPECT_EQ(k->calls, 1);
    EXPECT_NEAR(w->scaledDone, 2.0, 2 * dt) << "1 s after the wait began in its own engine";
    EXPECT_NEAR(w->realDone, 2.0, 2 * dt);

    older->destroy(o);
    EXPECT_EQ(ref.get(), o) << "reachable until the end of its engine's frame";
    newer.step(dt);
    EXPECT_EQ(ref.get(), o) << "another engine's frame does not end it";
    older->step(dt);
    EXPECT_EQ(ref.get(), nullptr);

    // An engine takes its objects with it, and a handle must notice that without reading freed
    // memory. The last check makes sure the handles of the remaining engine are untouched.
    ObjectRef gone(older->createObject("Gone"));
    older.reset();
    EXPECT_EQ(gone.get(), nullptr) << "its engine is gone";
    EXPECT_EQ(ObjectRef(n).get(), n);
}

TEST_F(EngineTest, TimeScaleHalfSlowsScaledWaits) {
    Engine e;
    auto* w = e.createObject("W")->addComponent<Waiter>();
    w->StartCoroutine("scaled");
    e.setTimeScale(0.5f);
    for (int i = 0; i < 130; ++i)
        e.step(dt);
    // At half speed 1 s of scaled time takes 2 s, or 120 of the 130 frames.
    EXPECT_NEAR(w->scaledDone, 2.0, 2 * dt);
    EXPECT_NEAR(e.time(), 130 * dt * 0.5, 1e-6);
    EXPECT_EQ(e.frameCount(), 130);
}

TEST_F(EngineTest, ConditionWaitIsCheckedOncePerFrameAfterItsStartFrame) {
    Engine e;
    auto* w = e.createObject("W")->addComponent<Waiter>();
    // The condition holds before the routine starts, so only the rule that a check waits for the
    // next frame can keep untilFrame at -1.
    w->flag = true;
    w->StartCoroutine("until");
    EXPECT_EQ(w->untilFrame, -1) << "never resumes in the frame it suspended";
    e.step(dt);
    // The frame count has already gone up when routines resume, so the first step reads as frame
    // 1, not 0.
    EXPECT_EQ(w->untilFrame, 1);
}

TEST_F(EngineTest, SelfRestartingRoutineIsStartedAnewAndStopByNameEndsTheChain) {
    Engine e;
    auto* r = e.createObject("R")->addComponent<Repeater>();
    r->StartCoroutine("again");
    // Five waits of 60 frames and two spare ones. The start counts as run 1 and each finished wait
    // adds one, which makes 6; the five restarts together may lose no more than two frames.
    for (int i = 0; i < 60 * 5 + 2; ++i)
        e.step(dt);
    EXPECT_EQ(r->runs, 6);
    EXPECT_EQ(e.routineCount(), 1u) << "one live run, not a growing chain";
    r->StopCoroutine("again");
    EXPECT_FALSE(r->isRoutineRunning("again"));
    // Five more seconds would show a run that had survived the stop, as each one would raise the
    // count again.
    for (int i = 0; i < 300; ++i)
        e.step(dt);
    EXPECT_EQ(r->runs, 6);
}

TEST_F(EngineTest, ThousandsOfRestartsDoNotGrowTheStack) {
    Engine e;
    auto* r = e.createObject("R")->addComponent<Repeater>();
    r->StartCoroutine("spin");
    for (int i = 0; i < 20000; ++i)
        e.step(dt);
    // One run from the start and one per frame. If a restart nested inside the run before it,
    // 20000 levels would pile up on the stack.
    EXPECT_EQ(r->runs, 20001);
    EXPECT_EQ(e.routineCount(), 1u);
}

TEST_F(EngineTest, UnknownNamesWarnWithTypeAndName) {
    Engine e;
    auto* c = e.createObject("C")->addComponent<Counter>();
    // Has to exist before the failing calls, since it is what collects their warnings. Both calls
    // report failure through their return value as well.
    log::Capture cap;
    EXPECT_FALSE(c->StartCoroutine("nope"));
    EXPECT_FALSE(c->callMethod("missing"));
    ASSERT_EQ(cap.warnings().size(), 2u);
    EXPECT_NE(cap.warnings()[0].find("Counter"), std::string::npos);
    EXPECT_NE(cap.warnings()[0].find("nope"), std::string::npos);
    EXPECT_NE(cap.warnings()[1].find("missing"), std::string::npos);
}

TEST_F(EngineTest, DelayedCallsRunInTimeOrderAndCancelByName) {
    Engine e;
    auto* c = e.createObject("C")->addComponent<Counter>();
    // Queued out of order on purpose: 0.5, 0.25, then 2.0. After 1 s the first two have run and
    // the third is still waiting to be cancelled.
    c->Invoke("tick", 0.5f);
    c->Invoke("tick", 0.25f);
    c->Invoke("tick", 2.0f);
    EXPECT_TRUE(c->IsInvoking("tick"));
    for (int i = 0; i < 60; ++i)
        e.step(dt);
    EXPECT_EQ(c->calls, 2);
    c->CancelInvoke("tick");
    EXPECT_FALSE(c->IsInvoking("tick"));
    // Three more seconds take the clock to about 4 s, well past the 2 s at which the cancelled
    // call was due.
    for (int i = 0; i < 180; ++i)
        e.step(dt);
    EXPECT_EQ(c->calls, 2);

    c->InvokeRepeating("tick", 0.1f, 0.5f);
    for (int i = 0; i < 60; ++i)
        e.step(dt); // 0.1, 0.6
    // Two calls from before plus those at 0.1 s and 0.6 s after InvokeRepeating. The next would
    // come at 1.1 s, just outside the loop.
    EXPECT_EQ(c->calls, 4);
    // Without a name it drops the component's pending calls, the repeating one included.
    c->CancelInvoke();
    for (int i = 0; i < 60; ++i)
        e.step(dt);
    EXPECT_EQ(c->calls, 4);
}

TEST_F(EngineTest, ADelayedCallCancelledByAnEarlierOneDueInTheSameFrameIsSkipped) {
    struct Canceller : ComponentOf<Canceller, Behaviour> {
        Counter* other = nullptr;
        void cancelOther() { other->CancelInvoke("tick"); }
    };
    // Invoke looks methods up by name, so this local type has to be registered as well, though
    // only this test uses it.
    Registry::add<Canceller>("Canceller").method("cancelOther", &Canceller::cancelOther);
    Engine e;
    auto* c = e.createObject("C")->addComponent<Counter>();
    auto* k = e.createObject("K")->addComponent<Canceller>();
    k->other = c;
    // Both calls are due at 0.1 s and the cancelling one is queued first. The tick is therefore
    // already due when it is cancelled, and an engine that had gathered the frame's calls
    // beforehand must check again before running each one.
    k->Invoke("cancelOther", 0.1f);
    c->Invoke("tick", 0.1f);
    for (int i = 0; i < 30; ++i)
        e.step(dt);
    EXPECT_EQ(c->calls, 0);
}

TEST_F(EngineTest, DelayedCallsHoldWhileTimeIsFrozen) {
    Engine e;
    auto* c = e.createObject("C")->addComponent<Counter>();
    c->Invoke("tick", 0.1f);
    e.setTimeScale(0);
    for (int i = 0; i < 60; ++i)
        e.step(dt);
    EXPECT_EQ(c->calls, 0);
    e.setTimeScale(1);
    // The full 0.1 s is still to go after the freeze. That is 6 frames, and the seventh covers
    // rounding.
    for (int i = 0; i < 7; ++i)
        e.step(dt);
    EXPECT_EQ(c->calls, 1);
}

// A call every `period` seconds, repeating or scheduling itself again, has run exactly
// floor(time / period) times at every frame, however the frames fall against the period.
TEST_F(EngineTest, RepeatingCallsKeepTheirScheduleAtAnyFrameRate) {
    struct Case {
        float dt, period;
        bool selfScheduled;
    };
    // At 60 frames a second a period of 0.125 s is 7.5 frames, so calls should land on frames 8,
    // 15 and 23; counting from the frame that ran the last call would give 8, 16 and 24. At 45 it
    // is 5.625 frames. The last two cases are whole numbers of frames, 12 and 8, where a rounding
    // error would run a call one frame late.
    for (Case c :
         {Case{1.0f / 60, 0.125f, false}, Case{1.0f / 60, 0.125f, true}, Case{1.0f / 45, 0.125f, false},
          Case{1.0f / 45, 0.125f, true}, Case{1.0f / 60, 0.2f, true}, Case{1.0f / 64, 0.125f, true}}) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " period " << c.period
                                        << (c.selfScheduled ? " self-scheduled" : " repeating"));
        Engine e;
        auto* k = e.createObject("K")->addComponent<Counter>();
        k->period = c.period;
        if (c.selfScheduled)
            k->Invoke("step", c.period);
        else
            k->InvokeRepeating("tick", c.period, c.period);
        int wrong = 0;
        // Covers 150 periods, long enough for a small slip per call to add up to a wrong count.
        while (e.time() < 150 * c.period) {
            e.step(c.dt);
            const int expected = static_cast<int>(std::floor(e.time() / c.period));
            // The counter goes up for each wrong frame, but only the first is reported in full, so
            // one slip does not flood the output.
            if (k->calls != expected && wrong++ == 0)
                ADD_FAILURE() << "at " << e.time() << " s: " << k->calls << " calls, expected " << expected;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A frame longer than the period runs the call once and skips the periods it missed; the
// calls after it stay on the schedule.
TEST_F(EngineTest, ALongFrameRunsARepeatingCallOnceAndSkipsTheMissedPeriods) {
    for (bool selfScheduled : {false, true}) {
        SCOPED_TRACE(selfScheduled ? "self-scheduled" : "repeating");
        Engine e;
        auto* k = e.createObject("K")->addComponent<Counter>();
        k->period = 0.125f;
        if (selfScheduled)
            k->Invoke("step", 0.125f);
        else
            k->InvokeRepeating("tick", 0.125f, 0.125f);
        // One frame of 1 s passes eight due times, 0.125 to 1.0, yet the call runs once.
        e.step(1.0f);
        EXPECT_EQ(k->calls, 1);
        e.step(1.0f / 60);
        EXPECT_EQ(k->calls, 1) << "no burst of the missed calls";
        while (e.time() < 3) {
            e.step(1.0f / 60);
            // The schedule goes on from 1.0, itself a multiple of the period, so the second call
            // comes at 1.125. At 1.3 s the count is 1 + floor(0.3 / 0.125) = 3.
            ASSERT_EQ(k->calls, 1 + static_cast<int>(std::floor((e.time() - 1.0) / 0.125))) << e.time();
        }
    }
}

TEST_F(EngineTest, DeactivationStopsRoutinesButDisablingOnlyStopsUpdates) {
    Engine e;
    auto* o = e.createObject("O");
    auto* r = o->addComponent<Recorder>();
    r->StartCoroutine("everyFrame");
    e.step(dt);
    drain();
    r->setEnabled(false);
    e.step(dt);
    // OnDisable comes from setEnabled itself and the routine event from the step. Update and
    // LateUpdate are missing because the component is off.
    EXPECT_EQ(drain(), (std::vector<std::string>{"r.OnDisable", "r.routine"}))
        << "routine goes on while disabled";
    r->setEnabled(true);
    drain();
    o->setActive(false);
    EXPECT_EQ(drain(), (std::vector<std::string>{"r.OnDisable"}));
    // Unlike disabling the component, deactivating its object ends the routine for good;
    // activating it again leaves the starting to the caller.
    EXPECT_FALSE(r->isRoutineRunning("everyFrame"));
    o->setActive(true);
    e.step(dt);
    // No second "r.Start": it ran in the first frame and is not repeated when the object comes
    // back.
    EXPECT_EQ(drain(), (std::vector<std::string>{"r.OnEnable", "r.Update", "r.LateUpdate"}))
        << "routines do not restart by themselves";
}

TEST_F(EngineTest, ActivationFollowsTheHierarchy) {
    Engine e;
    auto* parent = e.createObject("P");
    auto* child = e.createObject("C", parent);
    child->addComponent<Recorder>()->tagName = "c";
    drain();
    parent->setActive(false);
    // The child's own flag stays set while its parent is off. That is how it comes back with the
    // parent without being activated itself.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(drain(), (std::vector<std::string>{"c.OnDisable"}));
    EXPECT_EQ(e.find("C"), nullptr) << "find sees active objects only";
    EXPECT_EQ(e.findIncludingInactive("C"), child);
    parent->setActive(true);
    EXPECT_EQ(drain(), (std::vector<std::string>{"c.OnEnable"}));
    EXPECT_EQ(e.find("C"), child);
}

TEST_F(EngineTest, InactiveObjectAwakesWhenFirstActivated) {
    Engine e;
    auto* o = e.createObject("O");
    o->setActive(false);
    o->addComponent<Recorder>();
    // A component added to an inactive object exists but has had no callbacks. Its Awake is put
    // off until the activation below, which then runs it before OnEnable.
    EXPECT_TRUE(drain().empty());
    o->setActive(true);
    EXPECT_EQ(drain(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST_F(EngineTest, DestroyHappensAtTheEndOfTheFrame) {
    Engine e;
    auto* o = e.createObject("O");
    e.createObject("Kid", o)->addComponent<Recorder>()->tagName = "kid";
    o->addComponent<Recorder>();
    e.step(dt);
    drain();
    ObjectRef ref(o);
    // Called between frames, so the object still gets a whole frame of updates before it is
    // removed at the end of the next step.
    e.destroy(o);
    EXPECT_TRUE(ref) << "still there until the frame ends";
    e.step(dt);
    auto ev = drain();
    // Teardown goes in two passes over the tree, parent before child: first OnDisable for both,
    // then OnDestroy for both. No OnDestroy runs while another part of the tree is still enabled.
    EXPECT_EQ(ev, (std::vector<std::string>{"kid.Update", "r.Update", "kid.LateUpdate", "r.LateUpdate",
                                            "r.OnDisable", "kid.OnDisable", "r.OnDestroy", "kid.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(e.findIncludingInactive("Kid"), nullptr);

    auto* later = e.createObject("Later");
    e.destroy(later, 0.5f);
    // 25 frames are about 0.42 s, short of the 0.5 s delay; ten more make about 0.58 s, past it.
    for (int i = 0; i < 25; ++i)
        e.step(dt);
    EXPECT_NE(e.find("Later"), nullptr);
    for (int i = 0; i < 10; ++i)
        e.step(dt);
    EXPECT_EQ(e.find("Later"), nullptr);
}

TEST_F(EngineTest, InstantiateCopiesTheTreeWithoutRoutines) {
    Engine e;
    auto* t = e.createObject("Blast");
    t->transform().setLocalScale({2, 2, 2});
    auto* r = t->addComponent<Recorder>();
    r->tagName = "blast";
    e.createObject("Smoke", t);
    r->StartCoroutine("everyFrame");
    drain();
    auto* copy = e.instantiate(*t, {5, 0, 0}, Quat::identity());
    EXPECT_EQ(copy->name(), "Blast");
    EXPECT_EQ(copy->transform().position(), Vec3(5, 0, 0));
    EXPECT_EQ(copy->transform().localScale(), Vec3(2, 2, 2));
    ASSERT_EQ(copy->transform().childCount(), 1);
    EXPECT_EQ(copy->transform().child(0)->gameObject().name(), "Smoke");
    auto* rc = copy->getComponent<Recorder>();
    ASSERT_NE(rc, nullptr);
    EXPECT_NE(rc, r);
    EXPECT_EQ(rc->tagName, "blast");
    EXPECT_FALSE(rc->isRoutineRunning("everyFrame"));
    // The copy's Awake already carries the tag "blast", so field values are copied before Awake
    // runs. There is no ".routine" event, as the copy does not take over the running routine.
    EXPECT_EQ(drain(), (std::vector<std::string>{"blast.Awake", "blast.OnEnable"}));
}

TEST_F(EngineTest, TransformsCombineThroughParents) {
    Engine e;
    auto* p = e.createObject("P");
    p->transform().setPosition({10, 0, 0});
    p->transform().setRotation(Quat::euler(0, 90, 0));
    auto* c = e.createObject("C", p);
    c->transform().setLocalPosition({0, 0, 1});
    // The quarter turn about y carries the parent's local z axis onto world x, so one unit along z
    // ends up at 10 + 1 = 11.
    EXPECT_TRUE(approx(c->transform().position(), {11, 0, 0}));
    c->transform().setPosition({10, 0, 5});
    // The way back: the child is 5 along world z from its parent, and after the turn that is -5
    // along the parent's local x.
    EXPECT_TRUE(approx(c->transform().localPosition(), {-5, 0, 0}));
    c->transform().setParent(nullptr);
    // Leaving the parent keeps the world position, so the local one is worked out anew.
    EXPECT_TRUE(approx(c->transform().position(), {10, 0, 5}));
    EXPECT_EQ(p->transform().find("C"), nullptr);
}

namespace {
// A scene source that builds named test scenes in code.
SceneSource testScenes(int* builds = nullptr) {
    return [builds](Engine& e, const std::string& name, std::string& error) {
        if (builds) ++*builds;
        if (name == "Broken") {
            error = "SCENE: [Broken] cannot be built";
            return false;
        }
        if (name != "A" && name != "B") return false;
        // Both scenes make their own SOUND, so going from A to B creates a second Singleton while
        // the first is still alive.
        auto* sound = e.createObject("SOUND");
        sound->addComponent<Singleton>();
        auto* o = e.createObject("Thing" + name);
        o->addComponent<Recorder>()->tagName = name;
        return true;
    };
}
} // namespace

TEST_F(EngineTest, SceneLoadCarriesSurvivorsAndDestroysTheSecondCopy) {
    // A pointer left over from an earlier test would make this test's first copy take itself for
    // the second one and destroy itself.
    Singleton::instance = nullptr;
    Engine e;
    e.addSceneSource(testScenes());
    ASSERT_TRUE(e.loadSceneNow("A"));
    EXPECT_EQ(e.sceneName(), "A");
    GameObject* sound = e.find("SOUND");
    ASSERT_NE(sound, nullptr);
    ObjectRef soundRef(sound);
    EXPECT_EQ(drain(), (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    e.loadScene("B");
    EXPECT_EQ(e.sceneName(), "A") << "switches at the end of the frame";
    e.step(dt);
    EXPECT_EQ(e.sceneName(), "B");
    auto ev = drain();
    // A gets its full frame before the switch, and its objects are disabled and destroyed before
    // those of B awake. B's Start and Update belong to the next frame.
    EXPECT_EQ(ev, (std::vector<std::string>{"A.Start", "A.Update", "A.LateUpdate", "A.OnDisable",
                                            "A.OnDestroy", "B.Awake", "B.OnEnable"}));
    // The second SOUND asks for its own removal while B is being built, and destruction waits for
    // the end of a frame. One more step is needed before the copies are counted.
    e.step(dt);
    EXPECT_TRUE(soundRef) << "the surviving object is the first one";
    EXPECT_EQ(Singleton::instance, soundRef->getComponent<Singleton>());
    int copies = 0;
    e.forEachObject([&](GameObject& o) { copies += o.name() == "SOUND"; });
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(e.find("ThingA"), nullptr);
    EXPECT_NE(e.find("ThingB"), nullptr);
}

TEST_F(EngineTest, ReparentingMovesTheWholeBranchBetweenSceneAndSurvivors) {
    Singleton::instance = nullptr;
    Engine e;
    e.addSceneSource(testScenes());
    ASSERT_TRUE(e.loadSceneNow("A"));
    GameObject* sound = e.find("SOUND");
    ASSERT_NE(sound, nullptr);
    // A branch of the scene put under the surviving object goes with it, child and all ...
    GameObject* kept = e.createObject("Kept");
    GameObject* keptLeaf = e.createObject("KeptLeaf");
    // The leaf is attached before the branch moves, so its own parent never changes afterwards.
    // Its scene can only be right if setParent passes the change down to descendants.
    keptLeaf->transform().setParent(&kept->transform());
    kept->transform().setParent(&sound->transform());
    // ... and a branch taken from under it back into the scene's tree goes with the scene.
    GameObject* dropped = e.createObject("Dropped");
    GameObject* droppedLeaf = e.createObject("DroppedLeaf");
    droppedLeaf->transform().setParent(&dropped->transform());
    dropped->transform().setParent(&sound->transform());
    GameObject* thing = e.find("ThingA");
    ASSERT_NE(thing, nullptr);
    dropped->transform().setParent(&thing->transform());
    EXPECT_EQ(kept->scene(), &e.persistentScene());
    EXPECT_EQ(keptLeaf->scene(), &e.persistentScene());
    EXPECT_EQ(dropped->scene(), thing->scene());
    EXPECT_EQ(droppedLeaf->scene(), thing->scene());
    // Taken before the switch, because the raw pointers to dropped and droppedLeaf are no longer
    // valid once scene A is gone.
    ObjectRef refs[] = {kept, keptLeaf, dropped, droppedLeaf};
    e.loadScene("B");
    e.step(dt);
    ASSERT_EQ(e.sceneName(), "B");
    EXPECT_TRUE(refs[0]);
    EXPECT_TRUE(refs[1]);
    EXPECT_FALSE(refs[2]);
    EXPECT_FALSE(refs[3]);
}

TEST_F(EngineTest, BackgroundLoadHoldsActivationUntilReleased) {
    Singleton::instance = nullptr;
    Engine e;
    e.addSceneSource(testScenes());
    ASSERT_TRUE(e.loadSceneNow("A"));
    auto load = e.loadSceneAsync("B");
    // Set before the first step, so the load cannot go live in a frame that runs before the hold
    // is in place.
    load->allowSceneActivation = false;
    for (int i = 0; i < 10; ++i)
        e.step(dt);
    EXPECT_EQ(e.sceneName(), "A");
    // A held load stops at 0.9; the last tenth stands for activation, so waiting for 1.0 while
    // holding it would never end.
    EXPECT_FLOAT_EQ(load->progress, 0.9f);
    EXPECT_FALSE(load->isDone);
    EXPECT_EQ(e.find("ThingB"), nullptr) << "the loaded scene is not live while held";
    load->allowSceneActivation = true;
    e.step(dt);
    EXPECT_EQ(e.sceneName(), "B");
    EXPECT_TRUE(load->isDone);
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    EXPECT_NE(e.find("ThingB"), nullptr);
}

TEST_F(EngineTest, FailedLoadKeepsTheCurrentSceneAndSaysWhy) {
    Engine e;
    e.addSceneSource(testScenes());
    ASSERT_TRUE(e.loadSceneNow("A"));
    log::Capture cap;
    std::string err;
    EXPECT_FALSE(e.loadSceneNow("Broken", &err));
    EXPECT_EQ(err, "SCENE: [Broken] cannot be built");
    EXPECT_FALSE(e.loadSceneNow("Nowhere", &err));
    // The source leaves error empty for an unknown name, so the engine has to supply a message
    // that names the scene, replacing the text of the failed load before it.
    EXPECT_NE(err.find("Nowhere"), std::string::npos);
    EXPECT_EQ(e.sceneName(), "A");
    EXPECT_NE(e.find("ThingA"), nullptr);
}

TEST_F(EngineTest, QuitTellsEveryBehaviourAndRunsHooks) {
    Engine e;
    e.createObject("O")->addComponent<Recorder>();
    bool flushed = false;
    e.addQuitHook([&] { flushed = true; });
    drain();
    e.quit();
    // quit() calls the behaviours and hooks before it returns; no step is needed, and none has run
    // here, so a behaviour that has not yet had its Start is told as well.
    EXPECT_EQ(drain(), (std::vector<std::string>{"r.Quit"}));
    EXPECT_TRUE(flushed);
    EXPECT_TRUE(e.quitRequested());
}
