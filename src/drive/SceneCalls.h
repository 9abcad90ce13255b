#pragma once
// Calls into scripts that are reached by the name of their scene object ("SOUND") or by their
// type name ("MusicPlayer"), through the methods those scripts register. A call whose object,
// script or method is not there is skipped quietly: the sound manager, the music player and the
// route screen are optional in a scene, and a scene without them plays no sound.
#include <string>

#include "platform/Behaviour.h"

namespace SceneCalls {

// The sound manager's object: its effects, ambience, music and the paid retry.
inline constexpr const char* kSoundObject = "SOUND";

// Calls `method` on the first behaviour of the active object `objectName` that registers it.
// False when there is no such object or no behaviour on it registers the method.
bool callOnObject(const std::string& objectName, const std::string& method, const lp::Arg& arg = {});

// Calls `method` on the first behaviour of the registered type `typeName` found on an active
// object of the loaded scenes. False when there is none.
bool callOnType(const std::string& typeName, const std::string& method, const lp::Arg& arg = {});

// The sound manager on "SOUND" (skipped when absent).
inline bool sound(const std::string& method) {
    return callOnObject(kSoundObject, method);
}

} // namespace SceneCalls
