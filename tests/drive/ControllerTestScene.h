#pragma once
// A small driving scene built in code around the drive controller: the "AllScripts" object
// with GamePlayManager, the speed lever, the speed and timer labels, the banner, the
// waiting overlay, the signal icon, two station cameras and the driving-camera group.
// The command handler (GeneralFunctions, with its horn and its driving camera 0) is added
// on request, as the sequences that play the horn or end the drive need it, and with it, on
// request, the drive's panels (failure, completion, pause, exit confirmation).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"

namespace drive_test {

// How the scene is set up.
struct SceneOptions {
    int controlRating = 8;
    int topSpeed = 120;
    bool withCommands = false;                   // add GeneralFunctions with a horn and driving camera 0
    bool withPanels = false;                     // and its panels, popupBG 2 to 5 (with withCommands)
    bool firstDriveEver = false;                 // leave "First_Tutorial" at 0 (opening tutorial hold)
    std::function<void()> beforeStart = nullptr; // after the scene is built, before its first frame
};

struct ControllerScene {
    using Options = SceneOptions;

    lp::Engine engine;
    lp::log::Capture log;
    lp::GameObject* allScripts = nullptr;
    GamePlayManager* gpm = nullptr;
    GeneralFunctions* gf = nullptr;
    lp::Slider* lever = nullptr;
    lp::Label* speedLabel = nullptr;
    lp::Label* timerLabel = nullptr;
    lp::GameObject* banner = nullptr;
    lp::GameObject* waiting = nullptr;
    lp::GameObject* continuePanel = nullptr;
    lp::Image* signal = nullptr;
    lp::GameObject* signalBG = nullptr;
    lp::GameObject* drivingCameras = nullptr;
    lp::Camera* station0 = nullptr;
    lp::Camera* station1 = nullptr;
    lp::Camera* station2 = nullptr;
    lp::Camera* drivingCamera0 = nullptr;
    lp::AudioSource* horn = nullptr;
    lp::GameObject* tutorialPanel = nullptr;
    lp::GameObject* failurePanel = nullptr;
    lp::GameObject* completionPanel = nullptr;
    lp::GameObject* pausePanel = nullptr;
    lp::GameObject* exitPanel = nullptr;
    std::vector<std::string> scenesLoaded; // scenes the drive asked for, in order

    static void resetState() {
        lp::PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        lp::Ads::reset();
        // A torn-down engine of an earlier test leaves its scripts' instances behind.
        GamePlayManager::instance = nullptr;
        GeneralFunctions::instance = nullptr;
        lp::registerEngineTypes();
        lp::registerGameTypes();
    }

    lp::Camera* camera(const std::string& name, lp::GameObject* parent = nullptr) {
        auto* o = engine.createObject(name, parent);
        auto* c = o->addComponent<lp::Camera>();
        c->setEnabled(false);
        return c;
    }

    explicit ControllerScene(SceneOptions opt = SceneOptions()) {
        resetState();
        lp::PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 1);
        lp::PlayerPrefs::SetInt(Keys::trainControl(1), opt.controlRating);
        lp::PlayerPrefs::SetInt(Keys::trainSpeed(1), opt.topSpeed);
        if (!opt.firstDriveEver) {
            lp::PlayerPrefs::SetInt(Keys::First_Tutorial, 100);
            lp::PlayerPrefs::SetInt(Keys::First_Tutorial_START_TIME, 100);
        }

        allScripts = engine.createObject("AllScripts");
        gpm = allScripts->addComponent<GamePlayManager>();

        auto* leverObj = engine.createObject("SpeedSlider");
        lever = leverObj->addComponent<lp::Slider>();
        lever->maxValue = static_cast<float>(opt.topSpeed); // as the scene sets it
        lever->onValueChanged.push_back(lp::Binding{allScripts, "trainSpeedslider", {}});
        speedLabel = engine.createObject("SpeedLbl")->addComponent<lp::Label>();
        timerLabel = engine.createObject("TimerLbl")->addComponent<lp::Label>();
        banner = engine.createObject("MessageDisplay");
        banner->setActive(false);
        waiting = engine.createObject("Waiting");
        waiting->setActive(false);
        continuePanel = engine.createObject("ContinuePanel");
        signalBG = engine.createObject("SignalBG");
        signalBG->setActive(false);
        signal = engine.createObject("SignalImg")->addComponent<lp::Image>();
        signal->setEnabled(false);
        drivingCameras = engine.createObject("AllCameras");
        station0 = camera("Station0");
        station1 = camera("Station1");
        station2 = camera("Station2");
        tutorialPanel = engine.createObject("StartTutorial");
        tutorialPanel->setActive(false);

        gpm->speedUpSlider = lever;
        gpm->speedLabel = speedLabel;
        gpm->timerLbl = timerLabel;
        gpm->messageDisplayObject = banner;
        gpm->waitingObject = waiting;
        gpm->continuePanel = continuePanel;
        gpm->signalImg = signal;
        gpm->signalImg_BG_OBJ = signalBG;
        gpm->signalSprite = {"signal_red", "signal_unused", "signal_green"};
        gpm->All_Camera_Obj = drivingCameras;
        gpm->cameraObject = {station0, station1, station2};
        gpm->StartTutorial_Obj = tutorialPanel;

        if (opt.withCommands) {
            gf = allScripts->addComponent<GeneralFunctions>();
            drivingCamera0 = camera("DriveCam0", drivingCameras);
            gf->variousTrainCamera = {drivingCamera0};
            horn = engine.createObject("Horn")->addComponent<lp::AudioSource>();
            horn->clip = "horn";
            gf->hornSound = horn;
            if (opt.withPanels) {
                auto panel = [&](const char* name) {
                    lp::GameObject* p = engine.createObject(name);
                    p->setActive(false);
                    return p;
                };
                failurePanel = panel("FailurePanel");
                completionPanel = panel("CompletePanel");
                pausePanel = panel("PausePanel");
                exitPanel = panel("ExitPanel");
                gf->popupBG = {nullptr, nullptr, failurePanel, completionPanel, pausePanel, exitPanel};
                // Scenes the drive leaves for are empty here.
                engine.addSceneSource([this](lp::Engine&, const std::string& name, std::string&) {
                    scenesLoaded.push_back(name);
                    return true;
                });
            }
        }
        if (opt.beforeStart) opt.beforeStart();
    }

    static constexpr float kStep = 1.0f / 64; // exact in binary: waits end on whole frames

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.step(kStep);
    }
    // Steps until the scaled clock has reached `t` seconds.
    void runUntil(double t) {
        while (engine.time() + 1e-9 < t)
            engine.step(kStep);
    }
    void runFor(double seconds) { runUntil(engine.time() + seconds); }
    // Steps until `pred` holds (false if it did not within `maxSeconds`).
    bool runUntil(const std::function<bool()>& pred, double maxSeconds) {
        const double end = engine.time() + maxSeconds;
        while (!pred()) {
            if (engine.time() >= end) return false;
            engine.step(kStep);
        }
        return true;
    }

    bool bannerShows(const std::string& text) const {
        return banner->activeSelf() && GameManager::msgDisplay == text;
    }
    bool iconShows(const std::string& sprite) const {
        return signal->enabled() && signalBG->activeSelf() && signal->sprite == sprite;
    }
    bool iconHidden() const { return !signal->enabled() && !signalBG->activeSelf(); }
};

} // namespace drive_test
