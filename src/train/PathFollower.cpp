/*
 * Moves a vehicle along parallel waypoint lists, one target per frame. Start looks up the table
 * row for the turn code and launches the routine that later replaces currentPoint with the shared
 * save point. Update first refreshes reach distance and sound, then asks the branch selection
 * which list applies, moves, turns and possibly advances the index. Speed, pause, game over and
 * the branch flags come from GameManager, so followers with the same turn code decide from the
 * same state.
 */
#include "train/PathFollower.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "train/TrainScript.h"

namespace {
// Scene units per second for one unit of speed.
constexpr float kUnitsPerSpeed = 0.5f;
} // namespace

// Speed 25 gives pitch 0.5; 50 gives 1 by the division, and anything above stays at 1.
float PathFollower::pitchFor(int speed) {
    return speed > 50 ? 1.0f : static_cast<float>(speed) / 50.0f;
}

const std::vector<lp::Vec3>& PathFollower::list(PathId id) const {
    switch (id) {
    case PathId::path:
        return path;
    case PathId::firstRightPath:
        return firstRightPath;
    case PathId::firstLeftPath:
        return firstLeftPath;
    case PathId::secondRightPath:
        return secondRightPath;
    case PathId::secondLeftPath:
        return secondLeftPath;
    case PathId::thirdLeftPath:
        return thirdLeftPath;
    case PathId::thirdRightPath:
        return thirdRightPath;
    case PathId::fourthRightPath:
        return fourthRightPath;
    }
    // Reached only for a value outside the eight named lists; the main list is the fallback.
    return path;
}

void PathFollower::Start() {
    // The row is looked up once, so changing totalTurns after this has no effect on the branch
    // selection.
    row_ = findTurnCode(totalTurns);
    rowLooked_ = true;
    StartCoroutine("Delay_SavePoint");
}

lp::Routine PathFollower::Delay_SavePoint() {
    // A LastSave_Station started in the same frame may write SavePoint before or after this
    // follower's Start; the wait makes that order irrelevant. Until it ends, Update works with the
    // currentPoint set in the scene.
    co_await lp::WaitForSeconds(1);
    currentPoint = TrainScript::SavePoint;
}

void PathFollower::runningSound(int s) {
    const bool soundOn = lp::PlayerPrefs::GetInt(Keys::SoundOnOff) == 0;
    // isSoundOn keeps play() from being called again every frame. A pause clears it below, so the
    // first moving frame after the pause starts the sound again.
    if (s > 0 && !isSoundOn && soundOn && !GameManager::isGamePause && !GameManager::isGameOver) {
        isSoundOn = true;
        if (trainSound) trainSound->play();
    } else if (lp::PlayerPrefs::GetInt(Keys::SoundOnOff) == 1 || GameManager::isGamePause ||
               GameManager::isGameOver) {
        // Repeats every frame while the condition holds.
        isSoundOn = false;
        if (trainSound) trainSound->stop();
    }
    // Otherwise the sound is left as it is: a standing train keeps it running at pitch 0.
}

void PathFollower::Update() {
    const int s = GameManager::speed;

    // This and the sound come before the early returns, so that a game over still stops the sound
    // and a vehicle that holds or has finished its route keeps its pitch up to date.
    reachDistance = reachDistanceAt(s);
    if (trainSound) trainSound->pitch = pitchFor(s);
    runningSound(s);

    if (GameManager::isGameOver) return;
    // The main list bounds the index whichever branch is in use: past its last waypoint the
    // vehicle stands still.
    if (currentPoint < 0 || currentPoint >= static_cast<int>(path.size())) return;

    if (!rowLooked_) { // a follower updated without having started (never in a scene)
        row_ = findTurnCode(totalTurns);
        rowLooked_ = true;
    }
    // A turn code without a table row holds the vehicle in place instead of guessing a list.
    BranchChoice choice = row_ ? selectBranch(*row_, BranchFlags::fromGameManager()) : BranchChoice::hold();
    if (choice.kind == BranchChoice::Kind::advance) {
        ++currentPoint; // a frame without movement whose distance counts as 0
        return;
    }
    if (choice.kind == BranchChoice::Kind::hold) return;

    const std::vector<lp::Vec3>& L = list(choice.path);
    if (currentPoint >= static_cast<int>(L.size())) {
        // The scene's branch list is shorter than the main list: stand rather than run off it.
        if (!warnedShortList_) {
            warnedShortList_ = true;
            const std::string typeName = type() ? type()->name : std::string("follower");
            lp::log::warn(typeName + " on '" + gameObject().name() + "': list " + pathName(choice.path) +
                          " has no waypoint " + std::to_string(currentPoint));
        }
        return;
    }

    lp::Transform& t = transform();
    const lp::Vec3 target = L[static_cast<size_t>(currentPoint)];
    // Measured before the move, so a waypoint that this frame's step brings within reach is
    // counted in the next frame.
    const float d = lp::distance(t.position(), target);
    // At speed 60 and a frame of 0.02 s the step is 0.02 * 60 * 0.5 = 0.6 units. A negative speed
    // counts as 0, so the vehicle does not back away from its target.
    const float step = lp::Time::deltaTime() * static_cast<float>(s > 0 ? s : 0) * kUnitsPerSpeed;
    t.setPosition(lp::moveTowards(t.position(), target, step));

    switch (choice.path) {
    case PathId::path:
        M_path();
        break;
    case PathId::firstRightPath:
        M_firstRightPath();
        break;
    case PathId::firstLeftPath:
        M_firstLeftPath();
        break;
    case PathId::secondRightPath:
        M_secondRightPath();
        break;
    case PathId::secondLeftPath:
        M_secondLeftPath();
        break;
    case PathId::thirdLeftPath:
        M_thirdLeftPath();
        break;
    case PathId::thirdRightPath:
        M_thirdRightPath();
        break;
    case PathId::fourthRightPath:
        M_fourthRightPath();
        break;
    }

    // Advancing comes last, so that moving and facing use the same waypoint within a frame. The
    // index rises by at most one per frame.
    if (d <= reachDistance) ++currentPoint;
}

void PathFollower::faceTowards(const std::vector<lp::Vec3>& L) {
    if (currentPoint < 0 || currentPoint >= static_cast<int>(L.size())) return;
    const lp::Vec3 target = L[static_cast<size_t>(currentPoint)];
    lp::Transform& t = transform();
    // The helper is put at the vehicle's position and aimed straight at the target; its rotation
    // is then the goal that the vehicle eases towards. Without a helper the vehicle snaps to the
    // target direction, even when standing.
    if (Look_Obj) {
        lp::Transform& look = Look_Obj->transform();
        look.setPosition(t.position());
        look.lookAt(target, lp::Vec3::up());
        if (GameManager::speed >= 1) {
            // With TurnSpeed 3 and a frame of 0.02 s the vehicle covers 0.06 of the remaining
            // turn. The clamp keeps a long frame from turning it past the goal.
            const float f = lp::clamp01(lp::Time::deltaTime() * TurnSpeed);
            t.setRotation(lp::lerp(t.rotation(), look.rotation(), f));
        }
    } else {
        t.lookAt(target, lp::Vec3::up());
    }
}

void PathFollower::M_path() {
    faceTowards(path);
}
void PathFollower::M_firstRightPath() {
    faceTowards(firstRightPath);
}
void PathFollower::M_firstLeftPath() {
    faceTowards(firstLeftPath);
}
void PathFollower::M_secondRightPath() {
    faceTowards(secondRightPath);
}
void PathFollower::M_secondLeftPath() {
    faceTowards(secondLeftPath);
}
void PathFollower::M_thirdLeftPath() {
    faceTowards(thirdLeftPath);
}
void PathFollower::M_thirdRightPath() {
    faceTowards(thirdRightPath);
}
void PathFollower::M_fourthRightPath() {
    faceTowards(fourthRightPath);
}
