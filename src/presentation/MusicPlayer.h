#pragma once
// MusicPlayer: the menu music of the home scene, on an object of that scene with an AudioSource
// (not kept across scenes). On creation it plays the clip its source was given, and stops the
// rain of the sound manager on "SOUND" so that rain never carries over into the menus; once every
// object has woken it applies the music setting itself, so music that is switched off stays
// silent even in a home scene whose command handler has no music switch to apply it.
//
// `totalMusic` holds the clips by asset name: [0] the menu music, [1] the music while a level is
// being loaded (a list with fewer than two is reported when the scene loads).
#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace lp {
class AudioSource;
} // namespace lp

class MusicPlayer : public lp::ComponentOf<MusicPlayer, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    std::vector<std::string> totalMusic; // [0] menu music, [1] loading music

    // The player of the current home scene (null when there is none).
    static inline MusicPlayer* instance = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    ~MusicPlayer() override;

    // Music off: pause. On: the menu music, resumed where it was paused.
    void musicPlayerOnOff();
    // Music off: pause. On: the loading music from its start.
    void loadingSceneMusic();

    lp::AudioSource* source() const { return audio_; }

  private:
    void select(size_t index);
    lp::AudioSource* audio_ = nullptr; // the audio source of this object
};
