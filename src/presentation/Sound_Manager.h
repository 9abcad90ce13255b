#pragma once
// Sound_Manager: every sound effect, the ambience, the driving music and the two small dialogs of
// the paid retry, on the one long-lived object "SOUND". The game's setup makes that object once
// from prefabs/sound.json before the first scene loads; the first manager to wake keeps its
// object across every scene change (a second copy, from a scene that holds one too, is removed at
// once and the first stays), so a sound started in one scene (the loading sound, the rain) is
// stopped from the next. Scripts reach it by the object's name through SceneCalls::sound(...);
// without "SOUND" their sounds are skipped.
//
// Every operation is gated by the saved settings: an effect plays only while "SoundOnOff" reads 0
// and the driving music only while "MusicOnOff" reads 0; the stop operations of the rain, the
// station ambience and the music stop whatever the setting. "Play" restarts a source from its
// start. A source the object does not have is skipped.
//
// The paid retry, from the RETRY button of a failed drive: BT_XP_Require_For_LVL_OPEN offers to
// pay the route's fuel ("LAST_FUEL_VALUE") again (LVL_Require_XP_Canvas) or says the coins are
// short (Not_Enough_Can); BT_XP_Require_Claim pays from "TOTAL_XP", marks the drive pending
// ("ROUTE_COMP_OR_NOT_CHK" = 1) and loads "Loading", which leads back into the same level. The
// dialog is hidden once "Loading" is the current scene (polled every 0.2 s of real time).
#include <string>

#include "platform/Behaviour.h"
#include "platform/Routine.h"

namespace lp {
class AudioSource;
class GameObject;
} // namespace lp

class Sound_Manager : public lp::ComponentOf<Sound_Manager, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    lp::AudioSource* BT_Sound = nullptr;            // the ordinary button click
    lp::AudioSource* BT_Sound_2 = nullptr;          // an alert opening
    lp::AudioSource* BT_Buy_Sound = nullptr;        // a purchase
    lp::AudioSource* Unlock_LVL_Sound = nullptr;    // a level unlocked
    lp::AudioSource* Loading_Sound = nullptr;       // while the loading scene runs
    lp::AudioSource* Reward_Sound = nullptr;        // a reward collected
    lp::AudioSource* Not_Enough_XP_Sound = nullptr; // not enough coins
    lp::AudioSource* LVL_Complete = nullptr;        // level completed
    lp::AudioSource* Rain_Sound = nullptr;          // rain
    lp::AudioSource* Station_Sou = nullptr;         // station ambience
    lp::AudioSource* SliderDrag_S = nullptr;        // the speed lever moved
    lp::AudioSource* Playarea_BG = nullptr;         // the driving scenes' music
    // The two dialogs of the paid retry; they belong to "SOUND" and survive with it.
    lp::GameObject* LVL_Require_XP_Canvas = nullptr; // pay the fuel again and drive again
    lp::GameObject* Not_Enough_Can = nullptr;        // not enough coins

    // The one surviving manager (null until one wakes, and again once it is gone).
    static inline Sound_Manager* instance = nullptr;

    // Volume of the driving music.
    static constexpr float kDrivingMusicVolume = 0.2f;
    // Real seconds between two looks at the current scene while the retry dialog waits to hide.
    static constexpr double kHidePollSeconds = 0.2;

    void Awake() override;
    void OnDestroy() override;
    ~Sound_Manager() override;

    // ---- music and effects ----
    void Game_PlaySound_Start(); // music on: the driving music at volume 0.2
    void Game_PlaySound_Stop();  // always
    void BT_CLICK_Sound();
    void Alert_Open_Sound();
    void BT_BUY_CLICK_Sound();
    void BT_Unlock_LVL_Sound();
    void Loading_SC_Sound();
    void Loading_SC_Sound_Stop(); // only while sound is on: with sound off it is left alone
    void Rain_Sound_Start();
    void Rain_Sound_Stop(); // always
    void Station_Sound_Start();
    void Station_Sound_Stop(); // always
    void SliderDrag_Sound();   // not over itself: a drag sound still playing is left to end
    void BT_GetReward_Sound();
    void BT_XP_NOT_Sound();
    void LVL_Complete_Sound();
    void GameOver_Sound(); // no sound

    // ---- the paid retry ----
    void BT_XP_Require_For_LVL_OPEN(); // offer the retry, or say the coins are short
    void NOT_XP_DIALOG_OPEN();         // show the not-enough dialog
    void BT_FreeXP();                  // close the not-enough dialog
    void BT_XP_Require_Claim();        // pay and drive again
    void BT_XP_Require_Cancel();       // close the retry offer without paying
    lp::Routine hidepanel();

    // Closes whichever of the two dialogs is up, as its close button does (the back key).
    // False when neither is up.
    bool closeOpenDialog();
    // One of the two dialogs is up.
    bool dialogOpen() const;

  private:
    void playEffect(lp::AudioSource* source);
    // A paid retry is on its way to the loading scene: a second tap does not pay twice.
    bool retryPaid_ = false;
};
