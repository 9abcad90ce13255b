/*
 * Moves one vehicle along its waypoints, keeps its coaches' run flags in step with it and blinks a
 * signal lamp. Update passes the start flag on to the coaches, then lp::ai::advance does the
 * movement and raises currentPoint, which in the end stops the run. The lamp has its own routine,
 * which reads signal_index on each pass, so a change by signalOnForUserTrain shows without
 * restarting it.
 */
#include "train/AITrainScript.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "state/GameManager.h"
#include "train/AI_Coach.h"

void AITrainScript::Awake() {
    instance = this;
    isAITrainStart = false;
    if (Signal_Obj) {
        if (auto* r = Signal_Obj->getComponent<lp::Renderer>()) mats = r->getMaterials();
        StartCoroutine("Matirial_DELAY");
    }
}

void AITrainScript::OnDestroy() {
    // A mover created later may already have taken the slot, and its pointer must survive.
    if (instance == this) instance = nullptr;
}

void AITrainScript::setCoaches(bool run) {
    for (lp::GameObject* c : Coach)
        if (c)
            if (auto* coach = c->getComponent<AI_Coach>()) coach->isAIStart = run;
}

void AITrainScript::Update() {
    const int n = static_cast<int>(path.size());
    if (isAITrainStart) setCoaches(true);
    // The start flag stays set at the end of the list, so this call has to come after the one
    // above and overrule it.
    if (currentPoint >= n) setCoaches(false);
    if (GameManager::isGameOver) {
        isAITrainStart = false;
        setCoaches(false);
    }
    if (!isAITrainStart || currentPoint >= n) return;
    // With a frame of 0.02 s, a list of 4 waypoints gives a step of 75 × 0.02 = 1.5 units and a
    // list of 5 gives 0.7.
    const float pace = n <= 4 ? kFastPace : kPace;
    lp::ai::advance(gameObject(), path, currentPoint, lp::Time::deltaTime() * pace, reachDistance, Look_Obj,
                    TurnSpeed);
}

void AITrainScript::signalOnForUserTrain() {
    signal_index = 2;
    lp::log::info("Green_Light");
    if (redLight) redLight->setActive(false);
    if (greenLight) greenLight->setActive(true);
}

void AITrainScript::M_path() {
    if (currentPoint >= 0 && currentPoint < static_cast<int>(path.size()))
        lp::ai::face(gameObject(), path[static_cast<size_t>(currentPoint)], Look_Obj, TurnSpeed);
}

void AITrainScript::showLamp(int index) {
    if (!Signal_Obj || index < 0 || index >= static_cast<int>(Sig_NEW_Matirial.size())) return;
    // Element 0 must exist before it is written, even when the renderer gave no materials.
    if (mats.empty()) mats.resize(1);
    mats[0] = Sig_NEW_Matirial[static_cast<size_t>(index)];
    if (auto* r = Signal_Obj->getComponent<lp::Renderer>()) r->setMaterials(mats);
}

lp::Routine AITrainScript::Matirial_DELAY() {
    co_await lp::WaitForSeconds(0.5);
    showLamp(0);
    co_await lp::WaitForSeconds(0.5);
    showLamp(signal_index);
    // Each pass starts the next one by name, which keeps the blinking going.
    StartCoroutine("Matirial_DELAY");
}

// ---- Scene binding ----

void AITrainScript::bind() {
    lp::Registry::add<AITrainScript>("AITrainScript")
        .field("path", &AITrainScript::path)
        .field("redLight", &AITrainScript::redLight)
        .field("greenLight", &AITrainScript::greenLight)
        .field("isAITrainStart", &AITrainScript::isAITrainStart)
        .field("currentPoint", &AITrainScript::currentPoint)
        .field("reachDistance", &AITrainScript::reachDistance)
        .field("Look_Obj", &AITrainScript::Look_Obj)
        .field("TurnSpeed", &AITrainScript::TurnSpeed)
        .field("Coach", &AITrainScript::Coach)
        .field("Signal_Obj", &AITrainScript::Signal_Obj)
        .field("Sig_NEW_Matirial", &AITrainScript::Sig_NEW_Matirial)
        .field("signal_index", &AITrainScript::signal_index)
        .method("signalOnForUserTrain", &AITrainScript::signalOnForUserTrain)
        .method("M_path", &AITrainScript::M_path)
        .routine("Matirial_DELAY", &AITrainScript::Matirial_DELAY);
}
