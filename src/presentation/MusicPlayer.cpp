/*
 * Drives the menu and loading music through one audio source, pausing it whenever the music
 * setting is off. Awake() must run first because it finds that source; without one, the later
 * calls return early. The menu switch and the loading call both pick their clip through select(),
 * but the first resumes or leaves running music alone while the second calls play() each time.
 */
#include "presentation/MusicPlayer.h"

#include "drive/SceneCalls.h"
#include "platform/Log.h"
#include "platform/Media.h"
#include "platform/Registry.h"
#include "state/GameManager.h"

namespace {
constexpr size_t kMenuMusic = 0;
constexpr size_t kLoadingMusic = 1;
} // namespace

void MusicPlayer::Awake() {
    instance = this;
    audio_ = gameObject().getComponent<lp::AudioSource>();
    if (!audio_)
        lp::log::warn("MusicPlayer on '" + gameObject().name() + "' has no AudioSource: no menu music");
    if (totalMusic.size() < 2)
        lp::log::warn("MusicPlayer on '" + gameObject().name() +
                      "': totalMusic needs two clips (menu music, loading music), has " +
                      std::to_string(totalMusic.size()));
    if (audio_) audio_->play();
    SceneCalls::sound("Rain_Sound_Stop");
}

void MusicPlayer::Start() {
    // The setting is applied after the music has started, so music that is off stays silent.
    musicPlayerOnOff();
}

void MusicPlayer::OnDestroy() {
    // A player that woke later may already have taken over the pointer, so this one clears it only
    // while it still owns it.
    if (instance == this) instance = nullptr;
}

MusicPlayer::~MusicPlayer() {
    if (instance == this) instance = nullptr;
}

void MusicPlayer::select(size_t index) {
    // A missing or empty entry keeps the current clip, and the caller goes on to play that.
    if (!audio_ || index >= totalMusic.size() || totalMusic[index].empty()) return;
    // Leaving early for the same clip keeps its position, which lets musicPlayerOnOff() resume it.
    if (audio_->clip == totalMusic[index]) return;
    audio_->clip = totalMusic[index];
    audio_->stop(); // a new clip starts from its beginning
}

void MusicPlayer::musicPlayerOnOff() {
    if (!audio_) return;
    // Music that is off stays silent, whatever the list holds.
    if (!GameManager::isMusicOnOff()) {
        audio_->pause();
        return;
    }
    select(kMenuMusic);
    if (audio_->isPaused())
        audio_->unPause();
    else if (!audio_->isPlaying())
        audio_->play();
}

void MusicPlayer::loadingSceneMusic() {
    if (!audio_) return;
    if (!GameManager::isMusicOnOff()) {
        audio_->pause();
        return;
    }
    select(kLoadingMusic);
    audio_->play();
}

// ---- Scene binding ----

void MusicPlayer::bind() {
    lp::Registry::add<MusicPlayer>("MusicPlayer")
        .field("totalMusic", &MusicPlayer::totalMusic)
        .method("musicPlayerOnOff", &MusicPlayer::musicPlayerOnOff)
        .method("loadingSceneMusic", &MusicPlayer::loadingSceneMusic);
}
