/*
 * Starts the rain once if sound is on, then sets the sky's angle every frame.
 */
#include "presentation/Sky_Rotation.h"

#include "drive/SceneCalls.h"
#include "platform/Engine.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "state/Keys.h"

void Sky_Rotation::Start() {
    // A stored 0 means sound is on.
    if (lp::findObject(SceneCalls::kSoundObject) && lp::PlayerPrefs::GetInt(Keys::SoundOnOff) == 0)
        SceneCalls::sound("Rain_Sound_Start");
}

void Sky_Rotation::Update() {
    // Computed from total time, not added up per frame, so frame rate does not matter: 45 s gives
    // 90 degrees.
    if (auto* r = gameObject().getComponent<lp::Renderer>())
        r->material().setFloat("_Rotation", static_cast<float>(2 * lp::Time::time()));
}

// ---- Scene binding ----

void Sky_Rotation::bind() {
    lp::Registry::add<Sky_Rotation>("Sky_Rotation");
}
