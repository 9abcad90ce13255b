/*
 * Adds the scene fields, facing methods and save-point routine declared in PathFollower to the
 * registration of a concrete follower type, under the names that scene files use. A follower's
 * bind() passes in the builder it got from Registry::add and receives a builder back, so it can
 * chain further entries, as TrainCoach1 does with Follow_Obj.
 */
#pragma once
// The fields and operations every follower has, the engine's and the coaches': each follower
// type's bind() starts from these.
#include "platform/Media.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "train/PathFollower.h"

// T must derive from PathFollower, because every entry below points at a PathFollower member.
template <class T> lp::TypeBuilder<T> bindFollower(lp::TypeBuilder<T> type) {
    // The builder's type depends on T, so each call that names a field type needs the template
    // keyword to parse. A C++ member can be renamed without touching its string, but a changed
    // string no longer matches existing scenes. "Delay_SavePoint" must also stay equal to the name
    // that PathFollower::Start passes to StartCoroutine.
    type.template field<lp::AudioSource*>("trainSound", &PathFollower::trainSound)
        .template field<std::string>("totalTurns", &PathFollower::totalTurns)
        .template field<std::vector<lp::Vec3>>("path", &PathFollower::path)
        .template field<std::vector<lp::Vec3>>("firstRightPath", &PathFollower::firstRightPath)
        .template field<std::vector<lp::Vec3>>("firstLeftPath", &PathFollower::firstLeftPath)
        .template field<std::vector<lp::Vec3>>("secondRightPath", &PathFollower::secondRightPath)
        .template field<std::vector<lp::Vec3>>("secondLeftPath", &PathFollower::secondLeftPath)
        .template field<std::vector<lp::Vec3>>("thirdLeftPath", &PathFollower::thirdLeftPath)
        .template field<std::vector<lp::Vec3>>("thirdRightPath", &PathFollower::thirdRightPath)
        .template field<std::vector<lp::Vec3>>("fourthRightPath", &PathFollower::fourthRightPath)
        .template field<int>("currentPoint", &PathFollower::currentPoint)
        .template field<float>("reachDistance", &PathFollower::reachDistance)
        .template field<bool>("isSoundOn", &PathFollower::isSoundOn)
        .template field<lp::GameObject*>("Look_Obj", &PathFollower::Look_Obj)
        .template field<float>("TurnSpeed", &PathFollower::TurnSpeed)
        .method("M_path", &PathFollower::M_path)
        .method("M_firstRightPath", &PathFollower::M_firstRightPath)
        .method("M_firstLeftPath", &PathFollower::M_firstLeftPath)
        .method("M_secondRightPath", &PathFollower::M_secondRightPath)
        .method("M_secondLeftPath", &PathFollower::M_secondLeftPath)
        .method("M_thirdLeftPath", &PathFollower::M_thirdLeftPath)
        .method("M_thirdRightPath", &PathFollower::M_thirdRightPath)
        .method("M_fourthRightPath", &PathFollower::M_fourthRightPath)
        .routine("Delay_SavePoint", &PathFollower::Delay_SavePoint);
    return type;
}
