#pragma once
// The browser's sound: a Web Audio context whose script node asks the mixer for each block of
// samples. Browsers start a page's sound only after a touch, a click or a key: the context is
// made at once and resumed by the first of those (web/shell.html), and suspended while the
// page is hidden.
#include <string>

namespace lp::window {
class AudioMixer;
}

namespace lp::web {

// Makes the context and routes it to `mixer`. Returns its sample rate, or 0 (with the reason)
// when the browser has no Web Audio.
int openAudio(lp::window::AudioMixer& mixer, std::string& error);
void closeAudio(lp::window::AudioMixer& mixer);
// Whether the context is running (false until the player first touched the page).
bool audioRunning();
void suspendAudio(bool suspend);

} // namespace lp::web
