/*
 * Keeps one manager alive across scenes and routes named sound calls to its audio sources,
 * checking the saved settings before starting them. It also runs the paid retry: a request shows
 * one of two dialogs, a claim moves coins and loads the next scene, and a polling routine hides
 * the dialog once that scene is current. The flag retryPaid_ ties these steps together, blocking a
 * second payment and a cancel by the back key until the routine clears it.
 */
#include "presentation/Sound_Manager.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "state/GameManager.h"
#include "state/Keys.h"

using lp::PlayerPrefs;

namespace {

const char* const kLoadingScene = "Loading";
// Must match the name given to .routine() in bind(), since the routine is started and stopped by
// this string.
const char* const kHideRoutine = "hidepanel";

void play(lp::AudioSource* s) {
    if (s) s->play();
}
void stop(lp::AudioSource* s) {
    if (s) s->stop();
}
void show(lp::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
// A destroyed object does not count as up, even if its own active flag is still set.
bool shown(const lp::GameObject* o) {
    return o && o->activeSelf() && !o->isDestroyed();
}

} // namespace

// ---- Creation ----

void Sound_Manager::Awake() {
    if (!instance) {
        instance = this;
        gameObject().engine().dontDestroyOnLoad(&gameObject());
        return;
    }
    // Waking again must not make the surviving manager remove itself.
    if (instance == this) return;
    // A second copy (its scene holds "SOUND" too): it goes at once, with its sources and
    // dialogs, and is switched off first so that no call finds it before it is gone.
    lp::log::info("SOUND: a second sound manager is removed; the first one stays");
    lp::GameObject& self = gameObject();
    self.setActive(false);
    self.engine().destroy(&self);
}

void Sound_Manager::OnDestroy() {
    // A removed second copy also comes through here, and must not clear the pointer to the manager
    // that stays.
    if (instance == this) instance = nullptr;
}

Sound_Manager::~Sound_Manager() {
    // Repeats the check so that the pointer does not dangle if the object goes without OnDestroy()
    // having run.
    if (instance == this) instance = nullptr;
}

// ---- Music and effects ----

void Sound_Manager::playEffect(lp::AudioSource* source) {
    // Only the start is gated: an effect already playing is not cut off here when the setting
    // changes.
    if (GameManager::isSoundOnOff()) play(source);
}

void Sound_Manager::Game_PlaySound_Start() {
    // The driving music follows the music setting, unlike the effects, which follow the sound
    // setting.
    if (!GameManager::isMusicOnOff() || !Playarea_BG) return;
    Playarea_BG->play();
    Playarea_BG->volume = kDrivingMusicVolume;
}

void Sound_Manager::Game_PlaySound_Stop() {
    stop(Playarea_BG);
}

void Sound_Manager::BT_CLICK_Sound() {
    playEffect(BT_Sound);
}
void Sound_Manager::Alert_Open_Sound() {
    playEffect(BT_Sound_2);
}
void Sound_Manager::BT_BUY_CLICK_Sound() {
    playEffect(BT_Buy_Sound);
}
void Sound_Manager::BT_Unlock_LVL_Sound() {
    playEffect(Unlock_LVL_Sound);
}
void Sound_Manager::Loading_SC_Sound() {
    playEffect(Loading_Sound);
}
void Sound_Manager::Loading_SC_Sound_Stop() {
    if (GameManager::isSoundOnOff()) stop(Loading_Sound);
}
void Sound_Manager::Rain_Sound_Start() {
    playEffect(Rain_Sound);
}
void Sound_Manager::Rain_Sound_Stop() {
    stop(Rain_Sound);
}
void Sound_Manager::Station_Sound_Start() {
    playEffect(Station_Sou);
}
void Sound_Manager::Station_Sound_Stop() {
    stop(Station_Sou);
}
void Sound_Manager::SliderDrag_Sound() {
    // Calls can come in quick succession during a drag, and restarting each time would keep
    // cutting the sound back to its beginning.
    if (GameManager::isSoundOnOff() && SliderDrag_S && !SliderDrag_S->isPlaying()) SliderDrag_S->play();
}
void Sound_Manager::BT_GetReward_Sound() {
    playEffect(Reward_Sound);
}
void Sound_Manager::BT_XP_NOT_Sound() {
    playEffect(Not_Enough_XP_Sound);
}
void Sound_Manager::LVL_Complete_Sound() {
    playEffect(LVL_Complete);
}
void Sound_Manager::GameOver_Sound() {}

// ---- The paid retry ----

void Sound_Manager::BT_XP_Require_For_LVL_OPEN() {
    playEffect(BT_Sound);
    // Having exactly the price is enough: 120 coins against 120 fuel brings up the offer, 119 the
    // shortage dialog. The claim uses the same limit.
    if (PlayerPrefs::GetInt(Keys::TOTAL_XP) < PlayerPrefs::GetInt(Keys::LAST_FUEL_VALUE))
        show(Not_Enough_Can, true);
    else
        show(LVL_Require_XP_Canvas, true);
}

void Sound_Manager::NOT_XP_DIALOG_OPEN() {
    playEffect(BT_Sound);
    show(Not_Enough_Can, true);
}

void Sound_Manager::BT_FreeXP() {
    playEffect(BT_Sound);
    show(Not_Enough_Can, false);
}

void Sound_Manager::BT_XP_Require_Claim() {
    playEffect(BT_Sound);
    // Between the payment and the loading scene the dialog is still up for a moment: a second
    // tap there must not pay the fuel twice.
    if (!retryPaid_) {
        // Both values are read again here, because the balance may have changed since the offer
        // was shown. With 500 coins and 120 fuel, 380 remain; with too few coins nothing is
        // written and no scene is loaded.
        const int coins = PlayerPrefs::GetInt(Keys::TOTAL_XP);
        const int fuel = PlayerPrefs::GetInt(Keys::LAST_FUEL_VALUE);
        if (coins >= fuel) {
            PlayerPrefs::SetInt(Keys::TOTAL_XP, coins - fuel);
            PlayerPrefs::SetInt(Keys::ROUTE_COMP_OR_NOT_CHK, 1);
            // Set only once the payment is made, so a claim that failed for lack of coins can be
            // tried again.
            retryPaid_ = true;
            gameObject().engine().loadScene(kLoadingScene);
        }
    }
    // One watcher hides the dialog once the loading scene is there.
    StopCoroutine(kHideRoutine);
    StartCoroutine(kHideRoutine);
}

void Sound_Manager::BT_XP_Require_Cancel() {
    playEffect(BT_Sound);
    // Without this, a watcher started by an earlier claim would go on polling after the dialog is
    // closed.
    StopCoroutine(kHideRoutine);
    show(LVL_Require_XP_Canvas, false);
}

lp::Routine Sound_Manager::hidepanel() {
    lp::Engine& engine = gameObject().engine();
    // The wait uses real time so that it still ends when game time is frozen. It can carry on
    // through the scene change because this object is kept across scenes. If the loading scene is
    // already current, the dialog is hidden without any wait.
    while (engine.sceneName() != kLoadingScene)
        co_await lp::WaitForSecondsRealtime(kHidePollSeconds);
    show(LVL_Require_XP_Canvas, false);
    // Allows the next retry to be paid; left set, every later claim would be ignored.
    retryPaid_ = false;
}

bool Sound_Manager::dialogOpen() const {
    return shown(LVL_Require_XP_Canvas) || shown(Not_Enough_Can);
}

bool Sound_Manager::closeOpenDialog() {
    // The shortage dialog is tested first, so with both up one call closes only that one. Closing
    // goes through the button handlers, which also gives the click sound and, for the offer, stops
    // the watcher.
    if (shown(Not_Enough_Can)) {
        BT_FreeXP();
        return true;
    }
    if (shown(LVL_Require_XP_Canvas) && !retryPaid_) {
        BT_XP_Require_Cancel();
        return true;
    }
    // Returning true while the paid dialog is still up tells the caller that a dialog is open,
    // though nothing was closed.
    return shown(LVL_Require_XP_Canvas); // paid: the dialog goes with the scene change
}

// ---- Scene binding ----

void Sound_Manager::bind() {
    // Operations are looked up by these strings, so renaming one here breaks callers that use the
    // old name, such as "Rain_Sound_Stop" in the menu music.
    lp::Registry::add<Sound_Manager>("Sound_Manager")
        .field("BT_Sound", &Sound_Manager::BT_Sound)
        .field("BT_Sound_2", &Sound_Manager::BT_Sound_2)
        .field("BT_Buy_Sound", &Sound_Manager::BT_Buy_Sound)
        .field("Unlock_LVL_Sound", &Sound_Manager::Unlock_LVL_Sound)
        .field("Loading_Sound", &Sound_Manager::Loading_Sound)
        .field("Reward_Sound", &Sound_Manager::Reward_Sound)
        .field("Not_Enough_XP_Sound", &Sound_Manager::Not_Enough_XP_Sound)
        .field("LVL_Complete", &Sound_Manager::LVL_Complete)
        .field("Rain_Sound", &Sound_Manager::Rain_Sound)
        .field("Station_Sou", &Sound_Manager::Station_Sou)
        .field("SliderDrag_S", &Sound_Manager::SliderDrag_S)
        .field("Playarea_BG", &Sound_Manager::Playarea_BG)
        .field("LVL_Require_XP_Canvas", &Sound_Manager::LVL_Require_XP_Canvas)
        .field("Not_Enough_Can", &Sound_Manager::Not_Enough_Can)
        .method("Game_PlaySound_Start", &Sound_Manager::Game_PlaySound_Start)
        .method("Game_PlaySound_Stop", &Sound_Manager::Game_PlaySound_Stop)
        .method("BT_CLICK_Sound", &Sound_Manager::BT_CLICK_Sound)
        .method("Alert_Open_Sound", &Sound_Manager::Alert_Open_Sound)
        .method("BT_BUY_CLICK_Sound", &Sound_Manager::BT_BUY_CLICK_Sound)
        .method("BT_Unlock_LVL_Sound", &Sound_Manager::BT_Unlock_LVL_Sound)
        .method("Loading_SC_Sound", &Sound_Manager::Loading_SC_Sound)
        .method("Loading_SC_Sound_Stop", &Sound_Manager::Loading_SC_Sound_Stop)
        .method("Rain_Sound_Start", &Sound_Manager::Rain_Sound_Start)
        .method("Rain_Sound_Stop", &Sound_Manager::Rain_Sound_Stop)
        .method("Station_Sound_Start", &Sound_Manager::Station_Sound_Start)
        .method("Station_Sound_Stop", &Sound_Manager::Station_Sound_Stop)
        .method("SliderDrag_Sound", &Sound_Manager::SliderDrag_Sound)
        .method("BT_GetReward_Sound", &Sound_Manager::BT_GetReward_Sound)
        .method("BT_XP_NOT_Sound", &Sound_Manager::BT_XP_NOT_Sound)
        .method("LVL_Complete_Sound", &Sound_Manager::LVL_Complete_Sound)
        .method("GameOver_Sound", &Sound_Manager::GameOver_Sound)
        .method("BT_XP_Require_For_LVL_OPEN", &Sound_Manager::BT_XP_Require_For_LVL_OPEN)
        .method("NOT_XP_DIALOG_OPEN", &Sound_Manager::NOT_XP_DIALOG_OPEN)
        .method("BT_FreeXP", &Sound_Manager::BT_FreeXP)
        .method("BT_XP_Require_Claim", &Sound_Manager::BT_XP_Require_Claim)
        .method("BT_XP_Require_Cancel", &Sound_Manager::BT_XP_Require_Cancel)
        .routine("hidepanel", &Sound_Manager::hidepanel);
}
