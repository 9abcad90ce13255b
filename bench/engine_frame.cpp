// Cost of one engine frame on a route-sized scene: static trigger zones every 10 units along
// the track, 12 trains with trigger volumes running along it, 200 small scripts and 300
// routines waiting on long timers. The argument is the number of zones (0 shows the cost of
// the frame without any trigger work); the route grows with it, the zone density does not.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/Triggers.h"

namespace {

constexpr float kZoneSpacing = 10;
constexpr int kTrains = 12;
constexpr int kScripts = 200;
constexpr int kRoutines = 300;

// Runs a train along the track at a steady speed, back to the start at the end of the route.
class TrackRunner : public lp::ComponentOf<TrackRunner, lp::Behaviour> {
  public:
    float speed = 30;
    float routeLength = 1;
    int zonesPassed = 0;
    void Update() override {
        lp::Vec3 p = transform().position();
        p.z += speed * lp::Time::deltaTime();
        if (p.z > routeLength) p.z -= routeLength;
        transform().setPosition(p);
    }
    void OnTriggerEnter(lp::Collider&) override { ++zonesPassed; }
};

// A trackside script with nothing to do most frames, and timers that rarely run out.
class TracksideScript : public lp::ComponentOf<TracksideScript, lp::Behaviour> {
  public:
    int updates = 0, visits = 0;
    void Update() override { ++updates; }
    void OnTriggerEnter(lp::Collider&) override { ++visits; }
    lp::Routine waitLong(double seconds) {
        for (;;)
            co_await lp::WaitForSeconds(seconds);
    }
};

void buildRoute(lp::Engine& e, int zones) {
    float length = zones > 0 ? zones * kZoneSpacing : 20000;
    std::vector<TracksideScript*> scripts;
    for (int i = 0; i < zones; ++i) {
        lp::GameObject* z = e.createObject("Zone" + std::to_string(i));
        z->transform().setPosition({0, 0, i * kZoneSpacing});
        z->addComponent<lp::BoxCollider>()->size = {10, 10, 10};
        // The scripts sit on zones spread evenly along the route.
        if (zones >= kScripts && i % (zones / kScripts) == 0 && int(scripts.size()) < kScripts)
            scripts.push_back(z->addComponent<TracksideScript>());
    }
    while (int(scripts.size()) < kScripts)
        scripts.push_back(e.createObject("Script")->addComponent<TracksideScript>());
    for (int i = 0; i < kRoutines; ++i)
        scripts[i % kScripts]->StartCoroutine(scripts[i % kScripts]->waitLong(1000.0 + i), "waitLong");
    for (int i = 0; i < kTrains; ++i) {
        lp::GameObject* t = e.createObject(i == 0 ? "Train" : "AITrain");
        t->transform().setPosition({0, 1, length * i / kTrains});
        t->addComponent<lp::Rigidbody>();
        t->addComponent<lp::BoxCollider>()->size = {3, 4, 20};
        auto* runner = t->addComponent<TrackRunner>();
        runner->routeLength = length;
        runner->speed = 20.0f + i;
    }
}

void BM_EngineFrame(benchmark::State& state) {
    lp::Engine e;
    buildRoute(e, int(state.range(0)));
    for (int i = 0; i < 3; ++i)
        e.step(1 / 60.f); // Starts run, zones are indexed
    for (auto _ : state)
        e.step(1 / 60.f);
    state.counters["zones"] = double(e.triggers().staticCount());
    state.counters["routines"] = double(e.routineCount());
    state.counters["overlaps"] = double(e.triggers().overlapCount());
}
BENCHMARK(BM_EngineFrame)->Arg(0)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
