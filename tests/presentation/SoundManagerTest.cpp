// The sound manager on "SOUND": every operation gated by the sound and music settings, the
// stop operations that stop whatever the setting, the drag sound that never plays over itself,
// a second copy removed at once, the paid retry and its two dialogs; the home scene's music
// player; and where a placed sound sits between the two ears.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "presentation/MusicPlayer.h"
#include "presentation/Sound_Manager.h"
#include "state/GameManager.h"
#include "state/Keys.h"

using lp::PlayerPrefs;

namespace {

constexpr float kStep = 1.0f / 64;

// The sources of the manager, by field name, each on a child of "SOUND" named after it.
struct SourceField {
    const char* name;
    lp::AudioSource* Sound_Manager::*field;
};
const SourceField kSources[] = {
    {"BT_Sound", &Sound_Manager::BT_Sound},
    {"BT_Sound_2", &Sound_Manager::BT_Sound_2},
    {"BT_Buy_Sound", &Sound_Manager::BT_Buy_Sound},
    {"Unlock_LVL_Sound", &Sound_Manager::Unlock_LVL_Sound},
    {"Loading_Sound", &Sound_Manager::Loading_Sound},
    {"Reward_Sound", &Sound_Manager::Reward_Sound},
    {"Not_Enough_XP_Sound", &Sound_Manager::Not_Enough_XP_Sound},
    {"LVL_Complete", &Sound_Manager::LVL_Complete},
    {"Rain_Sound", &Sound_Manager::Rain_Sound},
    {"Station_Sou", &Sound_Manager::Station_Sou},
    {"SliderDrag_S", &Sound_Manager::SliderDrag_S},
    {"Playarea_BG", &Sound_Manager::Playarea_BG},
};

void resetState() {
    lp::registerEngineTypes();
    lp::registerGameTypes();
    PlayerPrefs::DeleteAll();
    GameManager::resetAll();
    lp::Time::setTimeScale(1);
    lp::AudioClips::clear();
}

// A game with a "SOUND" object made in code (its sources and dialogs as children) and scenes
// "Loading", "level0" and "Other" that hold nothing.
struct SoundGame {
    lp::Engine engine;
    Sound_Manager* manager = nullptr;

    SoundGame() {
        engine.addSceneSource([](lp::Engine& e, const std::string& name, std::string&) {
            if (name == "WithSound") { // a scene that holds a "SOUND" of its own
                makeSound(e);
                return true;
            }
            if (name != "Loading" && name != "level0" && name != "Other") return false;
            e.createObject("Marker_" + name);
            return true;
        });
        manager = makeSound(engine);
    }

    static Sound_Manager* makeSound(lp::Engine& e) {
        auto* sound = e.createObject("SOUND");
        std::vector<lp::GameObject*> children;
        for (const SourceField& f : kSources) {
            auto* src = e.createObject(f.name, sound)->addComponent<lp::AudioSource>();
            src->clip = std::string("clip_") + f.name;
            src->loop = std::string(f.name) == "Rain_Sound" || std::string(f.name) == "Station_Sou" ||
                        std::string(f.name) == "Playarea_BG";
        }
        auto* retry = e.createObject("LVL_Require_XP_Canvas", sound);
        auto* shortOf = e.createObject("Not_Enough_Can", sound);
        retry->setActive(false);
        shortOf->setActive(false);
        // The script last, as a scene file wakes it: with its references already set.
        auto* m = sound->addComponent<Sound_Manager>();
        for (const SourceField& f : kSources)
            m->*f.field = sound->transform().find(f.name)->gameObject().getComponent<lp::AudioSource>();
        m->LVL_Require_XP_Canvas = retry;
        m->Not_Enough_Can = shortOf;
        return m;
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.step(kStep);
    }
    lp::AudioSource* source(const char* name) const { return manager->*fieldOf(name); }
    static lp::AudioSource* Sound_Manager::*fieldOf(const std::string& name) {
        for (const SourceField& f : kSources)
            if (name == f.name) return f.field;
        return nullptr;
    }
    bool retryShown() const { return manager->LVL_Require_XP_Canvas->activeSelf(); }
    bool shortShown() const { return manager->Not_Enough_Can->activeSelf(); }
};

void setSound(bool on) {
    GameManager::setSoundOnOff(on ? 0 : 1);
}
void setMusic(bool on) {
    GameManager::setMusicOnOff(on ? 0 : 1);
}

} // namespace

// ---- Effects and ambience -------------------------------------------------------------------------

TEST(SoundManager, EveryEffectPlaysOnlyWhileSoundIsOn) {
    struct Case {
        void (Sound_Manager::*op)();
        const char* source;
    };
    const Case cases[] = {
        {&Sound_Manager::BT_CLICK_Sound, "BT_Sound"},
        {&Sound_Manager::Alert_Open_Sound, "BT_Sound_2"},
        {&Sound_Manager::BT_BUY_CLICK_Sound, "BT_Buy_Sound"},
        {&Sound_Manager::BT_Unlock_LVL_Sound, "Unlock_LVL_Sound"},
        {&Sound_Manager::Loading_SC_Sound, "Loading_Sound"},
        {&Sound_Manager::Rain_Sound_Start, "Rain_Sound"},
        {&Sound_Manager::Station_Sound_Start, "Station_Sou"},
        {&Sound_Manager::SliderDrag_Sound, "SliderDrag_S"},
        {&Sound_Manager::BT_GetReward_Sound, "Reward_Sound"},
        {&Sound_Manager::BT_XP_NOT_Sound, "Not_Enough_XP_Sound"},
        {&Sound_Manager::LVL_Complete_Sound, "LVL_Complete"},
        {&Sound_Manager::NOT_XP_DIALOG_OPEN, "BT_Sound"},
        {&Sound_Manager::BT_FreeXP, "BT_Sound"},
        {&Sound_Manager::BT_XP_Require_For_LVL_OPEN, "BT_Sound"},
    };
    for (bool on : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.source) + (on ? " with sound on" : " with sound off"));
            resetState();
            setSound(on);
            SoundGame g;
            const uint64_t before = lp::AudioSource::soundsStarted();
            (g.manager->*c.op)();
            EXPECT_EQ(g.source(c.source)->isPlaying(), on);
            // Nothing else sounds: one source at most, none with sound off.
            EXPECT_EQ(lp::AudioSource::soundsStarted() - before, on ? 1u : 0u);
        }
    }
    // The sound of a lost drive is no sound.
    resetState();
    SoundGame g;
    const uint64_t before = lp::AudioSource::soundsStarted();
    g.manager->GameOver_Sound();
    EXPECT_EQ(lp::AudioSource::soundsStarted(), before);
}

TEST(SoundManager, RainStationAndMusicStopWhateverTheSettingButTheLoadingSoundOnlyWithSoundOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "sound on" : "sound off");
        resetState();
        SoundGame g;
        for (const char* s : {"Rain_Sound", "Station_Sou", "Playarea_BG", "Loading_Sound"})
            g.source(s)->play(); // started while the sound was on
        setSound(on);
        setMusic(on);
        g.manager->Rain_Sound_Stop();
        g.manager->Station_Sound_Stop();
        g.manager->Game_PlaySound_Stop();
        g.manager->Loading_SC_Sound_Stop();
        EXPECT_FALSE(g.source("Rain_Sound")->isPlaying());
        EXPECT_FALSE(g.source("Station_Sou")->isPlaying());
        EXPECT_FALSE(g.source("Playarea_BG")->isPlaying());
        // With the sound off the loading sound is left alone.
        EXPECT_EQ(g.source("Loading_Sound")->isPlaying(), !on);
    }
}

TEST(SoundManager, DrivingMusicFollowsTheMusicSettingAtVolumeTwoTenths) {
    resetState();
    SoundGame g;
    lp::AudioSource* bg = g.source("Playarea_BG");
    setMusic(false);
    setSound(true);
    g.manager->Game_PlaySound_Start();
    EXPECT_FALSE(bg->isPlaying());
    setMusic(true);
    setSound(false); // the music does not ask the sound setting
    g.manager->Game_PlaySound_Start();
    EXPECT_TRUE(bg->isPlaying());
    EXPECT_FLOAT_EQ(bg->volume, Sound_Manager::kDrivingMusicVolume);
}

TEST(SoundManager, TheDragSoundPlaysOnceUntilItEndsNeverOverItself) {
    resetState();
    lp::AudioClips::define("clip_SliderDrag_S", 0.25f);
    SoundGame g;
    lp::AudioSource* drag = g.source("SliderDrag_S");
    for (int i = 0; i < 8; ++i) { // the lever moved every frame for 1/8 s
        g.manager->SliderDrag_Sound();
        g.step();
    }
    EXPECT_EQ(drag->playCount(), 1);
    g.step(16); // past its end
    g.manager->SliderDrag_Sound();
    EXPECT_EQ(drag->playCount(), 2);
}

TEST(SoundManager, ASecondCopyGoesAtOnceAndTheFirstPlaysOn) {
    resetState();
    SoundGame g;
    Sound_Manager* first = g.manager;
    g.source("Rain_Sound")->play();
    g.engine.loadSceneNow("Other");
    // The scene being loaded holds "SOUND" too.
    Sound_Manager* second = SoundGame::makeSound(g.engine);
    EXPECT_EQ(Sound_Manager::instance, first);
    EXPECT_FALSE(second->gameObject().activeSelf()); // no call finds it any more
    g.step();
    int copies = 0;
    g.engine.forEachObject([&](lp::GameObject& o) { copies += o.name() == "SOUND"; });
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(lp::findObject("SOUND"), &first->gameObject());
    EXPECT_TRUE(g.source("Rain_Sound")->isPlaying());
    g.engine.loadSceneNow("level0");
    EXPECT_EQ(Sound_Manager::instance, first);
    EXPECT_TRUE(g.source("Rain_Sound")->isPlaying());
    // A scene that holds one, loaded twice: still the first, alone.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(g.engine.loadSceneNow("WithSound"));
        g.step();
    }
    copies = 0;
    g.engine.forEachObject([&](lp::GameObject& o) { copies += o.name() == "SOUND"; });
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(Sound_Manager::instance, first);
    EXPECT_TRUE(g.source("Rain_Sound")->isPlaying());
}

// ---- The paid retry -------------------------------------------------------------------------------

TEST(SoundManagerRetry, PaysTheFuelAgainWhenTheCoinsCoverItElseSaysTheyAreShort) {
    struct Case {
        const char* what;
        int coins, fuel;
        bool accepted;
        int coinsAfter;
    };
    const Case cases[] = {
        {"more than enough", 5000, 1200, true, 3800},
        {"exactly the fuel price", 1200, 1200, true, 0},
        {"one coin short", 1199, 1200, false, 1199},
        {"no fuel was paid", 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetState();
        SoundGame g;
        g.engine.loadSceneNow("level0");
        PlayerPrefs::SetInt(Keys::TOTAL_XP, c.coins);
        PlayerPrefs::SetInt(Keys::LAST_FUEL_VALUE, c.fuel);
        PlayerPrefs::SetInt(Keys::ROUTE_COMP_OR_NOT_CHK, 0);

        g.manager->BT_XP_Require_For_LVL_OPEN(); // RETRY on the failure panel
        EXPECT_EQ(g.retryShown(), c.accepted);
        EXPECT_EQ(g.shortShown(), !c.accepted);
        if (!c.accepted) {
            // Paying anyway changes nothing; the not-enough dialog closes with its button.
            g.manager->BT_XP_Require_Claim();
            g.step(30);
            EXPECT_EQ(g.engine.sceneName(), "level0");
            EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), c.coins);
            EXPECT_EQ(PlayerPrefs::GetInt(Keys::ROUTE_COMP_OR_NOT_CHK), 0);
            g.manager->BT_FreeXP();
            EXPECT_FALSE(g.shortShown());
            continue;
        }
        g.manager->BT_XP_Require_Claim();
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), c.coinsAfter);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::ROUTE_COMP_OR_NOT_CHK), 1);
        g.step(); // the loading scene comes in at the end of the frame
        EXPECT_EQ(g.engine.sceneName(), "Loading");
        // The dialog goes with the manager into the loading scene and is hidden there.
        g.step(static_cast<int>(Sound_Manager::kHidePollSeconds / kStep) + 1);
        EXPECT_FALSE(g.retryShown());
    }
}

TEST(SoundManagerRetry, ASecondTapBeforeTheDialogHidesDoesNotPayTwice) {
    resetState();
    SoundGame g;
    g.engine.loadSceneNow("level0");
    PlayerPrefs::SetInt(Keys::TOTAL_XP, 5000);
    PlayerPrefs::SetInt(Keys::LAST_FUEL_VALUE, 1000);
    g.manager->BT_XP_Require_For_LVL_OPEN();
    g.manager->BT_XP_Require_Claim();
    g.step(); // now in "Loading", the dialog still up for a moment
    ASSERT_EQ(g.engine.sceneName(), "Loading");
    ASSERT_TRUE(g.retryShown());
    g.manager->BT_XP_Require_Claim();
    g.step(40);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 4000);
    EXPECT_FALSE(g.retryShown());
    // A later retry pays again.
    g.engine.loadSceneNow("level0");
    g.manager->BT_XP_Require_For_LVL_OPEN();
    g.manager->BT_XP_Require_Claim();
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 3000);
}

TEST(SoundManagerRetry, TheBackKeyClosesEitherDialogWithoutPaying) {
    resetState();
    SoundGame g;
    PlayerPrefs::SetInt(Keys::TOTAL_XP, 5000);
    PlayerPrefs::SetInt(Keys::LAST_FUEL_VALUE, 1000);
    EXPECT_FALSE(g.manager->closeOpenDialog());
    g.manager->BT_XP_Require_For_LVL_OPEN();
    ASSERT_TRUE(g.manager->dialogOpen());
    EXPECT_TRUE(g.manager->closeOpenDialog());
    EXPECT_FALSE(g.retryShown());
    g.manager->NOT_XP_DIALOG_OPEN();
    EXPECT_TRUE(g.manager->closeOpenDialog());
    EXPECT_FALSE(g.shortShown());
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 5000);
}

// ---- The menu music -------------------------------------------------------------------------------

namespace {

struct Home {
    lp::Engine engine;
    lp::AudioSource* rain = nullptr;
    MusicPlayer* player = nullptr;

    explicit Home(std::vector<std::string> clips = {"menu", "loading"}) {
        rain = SoundGame::makeSound(engine)->Rain_Sound;
        rain->play();
        // Woken once its fields are set, as a scene file wakes it.
        auto* o = engine.createObject("MusicPlayer");
        o->setActive(false);
        auto* src = o->addComponent<lp::AudioSource>();
        src->clip = "menu";
        src->loop = true;
        player = o->addComponent<MusicPlayer>();
        player->totalMusic = std::move(clips);
        o->setActive(true);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.step(kStep);
    }
};

} // namespace

TEST(MusicPlayer, PlaysTheMenuMusicStopsTheRainAndKeepsSilentWhenMusicIsOff) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "music on" : "music off");
        resetState();
        setMusic(on);
        Home h;
        EXPECT_EQ(MusicPlayer::instance, h.player);
        EXPECT_FALSE(h.rain->isPlaying()); // rain never carries over into the menus
        h.step();                          // every object awake: the setting is applied
        EXPECT_EQ(h.player->source()->isPlaying(), on);
        // The switch turns it the other way, and back.
        setMusic(!on);
        h.player->musicPlayerOnOff();
        EXPECT_EQ(h.player->source()->isPlaying(), !on);
        setMusic(on);
        h.player->musicPlayerOnOff();
        EXPECT_EQ(h.player->source()->isPlaying(), on);
        EXPECT_EQ(h.player->source()->clip, "menu");
    }
}

TEST(MusicPlayer, LoadingMusicIsTheSecondClipAndAShortListStillObeysTheSetting) {
    resetState();
    Home h;
    h.step();
    h.player->loadingSceneMusic();
    EXPECT_EQ(h.player->source()->clip, "loading");
    EXPECT_TRUE(h.player->source()->isPlaying());
    h.player->musicPlayerOnOff(); // back to the menu music
    EXPECT_EQ(h.player->source()->clip, "menu");
    EXPECT_TRUE(h.player->source()->isPlaying());

    // No clips listed: the music that is off is still paused, and nothing reaches past the list.
    resetState();
    setMusic(false);
    lp::log::Capture log;
    Home empty(std::vector<std::string>{});
    EXPECT_TRUE(log.contains("totalMusic needs two clips")); // validate reports such a scene
    empty.step();
    EXPECT_FALSE(empty.player->source()->isPlaying());
    empty.player->loadingSceneMusic();
    EXPECT_FALSE(empty.player->source()->isPlaying());
    setMusic(true);
    empty.player->loadingSceneMusic();
    EXPECT_TRUE(empty.player->source()->isPlaying());
    EXPECT_EQ(empty.player->source()->clip, "menu");
}

// ---- Stereo placement -----------------------------------------------------------------------------

TEST(StereoPlacement, APlacedSoundSitsOnItsSideAndFadesWithDistance) {
    lp::AudioSource::Voice v;
    v.minDistance = 10;
    v.maxDistance = 800;
    const lp::Vec3 ear{0, 0, 0}, right{1, 0, 0};
    auto at = [&](lp::Vec3 p, float blend) {
        v.position = p;
        v.spatialBlend = blend;
        return lp::stereoPlacement(v, ear, right);
    };
    // Not placed: the same on both sides wherever it is.
    lp::StereoGains flat = at({300, 0, 0}, 0);
    EXPECT_FLOAT_EQ(flat.left, 1);
    EXPECT_FLOAT_EQ(flat.right, 1);
    // Straight ahead and near: both sides alike, at full level.
    lp::StereoGains ahead = at({0, 0, 5}, 1);
    EXPECT_NEAR(ahead.left, 1, 1e-5);
    EXPECT_NEAR(ahead.right, 1, 1e-5);
    // Beside the track on the right: louder on the right, never silent on the left.
    lp::StereoGains side = at({8, 0, 0}, 1);
    EXPECT_GT(side.right, 1.2f);
    EXPECT_GT(side.left, 0.1f);
    EXPECT_LT(side.left, 0.5f);
    lp::StereoGains mirrored = at({-8, 0, 0}, 1);
    EXPECT_NEAR(mirrored.left, side.right, 1e-5);
    // Farther off: fainter, and beyond its reach not heard.
    EXPECT_NEAR(at({0, 0, 40}, 1).left, 0.25f, 1e-4);
    EXPECT_FLOAT_EQ(at({0, 0, 900}, 1).right, 0);
    // A source at no finite place is not heard placed (and never turns the mix into noise).
    lp::StereoGains nowhere = at({std::nanf(""), 0, 0}, 1);
    EXPECT_FLOAT_EQ(nowhere.left, 0);
    EXPECT_FLOAT_EQ(nowhere.right, 0);
}
