#include "drive/Loading_Script.h"

#include <random>
#include <sstream>

#include "drive/SceneCalls.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"

using lp::PlayerPrefs;

namespace {

const char* const kHomeScene = "HomeScene";
const char* const kProgressRoutine = "progressCounter";
const char* const kSignalRoutine = "signalAnimation";

// Wait between two steps of the counter (scaled seconds; one frame at any usual frame rate).
constexpr double kProgressStepSeconds = 0.003;
// Wait between two signal frames.
constexpr double kSignalFrameSeconds = 0.3;
// The signal shows frames 0 to 3.
constexpr int kLastSignalFrame = 3;

// "1", "42", "99": the counter as the label shows it.
std::string counterText(float counter) {
    std::ostringstream s;
    s << counter << " %";
    return s.str();
}

} // namespace

std::string Loading_Script::chooseDestination() {
    if (PlayerPrefs::GetInt(Keys::NEXT_LVL_CLICK) == 1) return kHomeScene;
    if (PlayerPrefs::GetInt(Keys::HOME_BTN_CLICK) == 1) {
        PlayerPrefs::SetInt(Keys::HOME_BTN_CLICK, 0);
        return kHomeScene;
    }
    const int level = GameManager::levelNo;
    // Levels 9 to 11 have route details but no driving scene; a level below 0 (a damaged saved
    // selection) has none either. Both go home rather than leave the screen waiting for a scene
    // that does not exist.
    if (level < 0 || level > kLastDrivingLevel) return kHomeScene;
    return "level" + std::to_string(level);
}

int Loading_Script::drawTip() {
    if (tipDraw) return tipDraw();
    static std::mt19937 rng{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, static_cast<int>(kTips.size()) - 1)(rng);
}

void Loading_Script::Start() {
    lp::Time::setTimeScale(1);
    sig_index = 0;
    StartCoroutine(kSignalRoutine);

    SceneCalls::sound("Rain_Sound_Stop");
    SceneCalls::sound("Loading_SC_Sound");
    SceneCalls::sound("Game_PlaySound_Stop");

    const int tip = drawTip();
    if (Tips_TXT && tip >= 0 && tip < static_cast<int>(kTips.size()))
        Tips_TXT->text = kTips[static_cast<size_t>(tip)];

    const std::string destination = chooseDestination();
    if (lp::Engine* e = lp::Engine::current()) {
        async = e->loadSceneAsync(destination);
        async->allowSceneActivation = false;
    }

    GameManager::speed = 0;
    GameManager::isGameOver = false;
    GameManager::isTrainStop = false;

    StartCoroutine(kProgressRoutine);
}

void Loading_Script::Update() {
    if (Count_TXT) Count_TXT->text = counterText(counter);
    if (Fill_Bar) Fill_Bar->setFillAmount(counter / 100);
}

lp::Routine Loading_Script::progressCounter() {
    co_await lp::WaitForSeconds(kProgressStepSeconds);
    counter += 1;
    if (counter >= kFullCounter) {
        letDestinationIn();
        co_return;
    }
    StartCoroutine(kProgressRoutine);
}

lp::Routine Loading_Script::signalAnimation() {
    co_await lp::WaitForSeconds(kSignalFrameSeconds);
    if (Signal_Raw && sig_index >= 0 && sig_index < static_cast<int>(Signal_Img.size()))
        Signal_Raw->texture = Signal_Img[static_cast<size_t>(sig_index)];
    sig_index = (sig_index >= 0 && sig_index < kLastSignalFrame) ? sig_index + 1 : 0;
    StartCoroutine(kSignalRoutine);
}

void Loading_Script::letDestinationIn() {
    if (!async) return;
    async->allowSceneActivation = true;
    // A destination that could not be built (the engine has already said why) leaves the player
    // on this screen; say so once, where the switch would have been.
    if (async->failed)
        lp::log::warn("LOADING: cannot open the scene '" + async->sceneName + "' (" + async->error +
                      "); the loading screen stays");
}

// ---- Scene binding ----

void Loading_Script::bind() {
    lp::Registry::add<Loading_Script>("Loading_Script")
        .field("Fill_Bar", &Loading_Script::Fill_Bar)
        .field("counter", &Loading_Script::counter)
        .field("Count_TXT", &Loading_Script::Count_TXT)
        .field("Signal_Raw", &Loading_Script::Signal_Raw)
        .field("Signal_Img", &Loading_Script::Signal_Img)
        .field("sig_index", &Loading_Script::sig_index)
        .field("Tips_TXT", &Loading_Script::Tips_TXT)
        .routine("progressCounter", &Loading_Script::progressCounter)
        .routine("signalAnimation", &Loading_Script::signalAnimation);
}
