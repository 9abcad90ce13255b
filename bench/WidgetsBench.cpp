// What the interface costs a frame: hit testing a touch in a driving scene full of track
// objects under a HUD, the input step on a frame without input, and the mixer's list of
// sounding voices.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Media.h"
#include "platform/Widgets.h"

namespace {

using namespace lp;

// `zones` track objects (no widgets) and a HUD of `widgets` buttons and pictures in panels.
void buildScene(Engine& e, int zones, int widgets) {
    for (int i = 0; i < zones; ++i)
        e.createObject("Zone" + std::to_string(i))->transform().setPosition({0, 0, i * 10.0f});
    GameObject* hud = e.createObject("HUD");
    hud->addComponent<RectTransform>()->size = {kReferenceWidth, kReferenceHeight};
    GameObject* panel = nullptr;
    for (int i = 0; i < widgets; ++i) {
        if (i % 10 == 0) {
            panel = e.createObject("Panel" + std::to_string(i), hud);
            panel->addComponent<RectTransform>()->size = {kReferenceWidth, kReferenceHeight};
        }
        GameObject* w = e.createObject("W" + std::to_string(i), panel);
        auto* rt = w->addComponent<RectTransform>();
        rt->anchor = {0, 0};
        rt->position = {static_cast<float>(i % 12) * 100 + 50, static_cast<float>(i / 12 % 7) * 100 + 50};
        rt->size = {90, 90};
        w->addComponent<Image>();
        if (i % 2 == 0) w->addComponent<Button>();
    }
}

void BM_HitTest(benchmark::State& state) {
    Engine e;
    Input input(e);
    buildScene(e, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(input.handlerAt({640, 360}));
}
BENCHMARK(BM_HitTest)->Args({0, 150})->Args({5000, 150})->Unit(benchmark::kMicrosecond);

// One whole engine frame of the same scene with nothing queued (no behaviours): the input
// step must cost nothing when there is no input.
void BM_IdleFrame(benchmark::State& state) {
    Engine e;
    Input input(e);
    buildScene(e, 5000, 150);
    for (auto _ : state)
        e.step(1.0f / 60);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

// The mixer's read of what is sounding: 20 sources, half of them playing with a one-shot.
void BM_Voices(benchmark::State& state) {
    Engine e;
    GameObject* sound = e.createObject("SOUND");
    for (int i = 0; i < 20; ++i) {
        auto* s = sound->addComponent<AudioSource>();
        s->clip = "clip" + std::to_string(i);
        s->loop = true;
        if (i % 2 == 0) {
            s->play();
            s->playOneShot("click");
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(AudioSource::voices());
}
BENCHMARK(BM_Voices)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
