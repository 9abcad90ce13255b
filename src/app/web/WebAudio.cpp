/*
 * Carries the game's sound to the browser: a Web Audio script node calls back into C++ for each
 * block, the mixer fills it with interleaved stereo, and the node splits that into its two
 * channels. The mixer pointer joins the two sides: openAudio sets it once the context exists, and
 * closeAudio clears it after closing the context. While it is unset the callback gets null and
 * plays silence.
 */
#include "app/web/WebAudio.h"

#include <emscripten.h>

#include <vector>

#include "app/window/AudioMixer.h"

namespace {

// Not owned: the mixer must outlive its use here, until closeAudio has cleared the pointer.
lp::window::AudioMixer* mixer = nullptr;
std::vector<float> block;

// clang-format off
EM_JS(int, lp_audio_open, (), {
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return 0;
    var ctx;
    try { ctx = new AC({latencyHint: 'interactive'}); } catch (e) { return 0; }
    var frames = 2048; // about 45 ms: a slow frame does not starve the sound
    var node = ctx.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = function(ev) {
        var out = ev.outputBuffer;
        var n = out.length;
        var ptr = Module._lp_web_audio_mix(n);
        var left = out.getChannelData(0), right = out.getChannelData(1);
        if (!ptr) { left.fill(0); right.fill(0); return; }
        // ptr is a byte address while HEAPF32 counts four-byte floats, hence the shift. The view
        // is taken anew for each block, since growth of the heap would leave an old one detached.
        var src = HEAPF32.subarray(ptr >> 2, (ptr >> 2) + n * 2);
        for (var i = 0; i < n; ++i) { left[i] = src[2 * i]; right[i] = src[2 * i + 1]; }
    };
    node.connect(ctx.destination);
    Module.lpAudio = {ctx: ctx, node: node, hidden: false};
    // Browsers hold a page's sound until the player first touches it.
    var resume = function() {
        if (Module.lpAudio && !Module.lpAudio.hidden && ctx.state !== 'running') ctx.resume();
    };
    ['pointerdown', 'touchend', 'keydown', 'mousedown'].forEach(function(t) {
        window.addEventListener(t, resume, {capture: true, passive: true});
    });
    return ctx.sampleRate | 0;
});

EM_JS(void, lp_audio_close, (), {
    if (!Module.lpAudio) return;
    try { Module.lpAudio.node.disconnect(); Module.lpAudio.ctx.close(); } catch (e) {}
    Module.lpAudio = null;
});

EM_JS(int, lp_audio_running, (), {
    return Module.lpAudio && Module.lpAudio.ctx.state === 'running' ? 1 : 0;
});

EM_JS(void, lp_audio_suspend, (int suspend), {
    var a = Module.lpAudio;
    if (!a) return;
    a.hidden = !!suspend;
    if (suspend) a.ctx.suspend(); else a.ctx.resume();
});
// clang-format on

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE float* lp_web_audio_mix(int frames) {
    if (!mixer || frames <= 0) return nullptr;
    block.resize(static_cast<size_t>(frames) * 2);
    mixer->mix(block.data(), frames);
    return block.data();
}

namespace lp::web {

int openAudio(lp::window::AudioMixer& m, std::string& error) {
    const int rate = lp_audio_open();
    if (rate <= 0) {
        error = "no sound: this browser has no Web Audio";
        return 0;
    }
    mixer = &m;
    return rate;
}

void closeAudio(lp::window::AudioMixer& m) {
    // Only the mixer that is playing may close the sound; a call for another one changes nothing.
    if (mixer != &m) return;
    lp_audio_close();
    mixer = nullptr;
}

bool audioRunning() {
    return lp_audio_running() != 0;
}

void suspendAudio(bool suspend) {
    lp_audio_suspend(suspend ? 1 : 0);
}

} // namespace lp::web
