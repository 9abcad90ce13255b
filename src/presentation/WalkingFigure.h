#pragma once
// The pattern shared by the people on the platforms (Character_Animation, NEW_Anim_Char_1..5)
// and the road vehicles (MoveCar): a list of pose flags set in the scene, of which the first
// set one picks the clip played at start; with the walk flag set the figure walks along its
// own forward axis and turns back at a fixed period, its model mirrored to face the way it
// goes.
//
// Each class gives its flags in priority order with their clips (poses()), its fallback and
// walk clips, its speed and its reversal period.
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/Media.h"
#include "platform/Object.h"
#include "platform/Registry.h"

// What every figure lets a drawing front end know (through the game's view).
class SceneryFigure : public lp::Behaviour {
  public:
    using lp::Behaviour::Behaviour;
    virtual bool isVehicle() const = 0;
    virtual bool walking() const = 0;
    virtual bool goingForward() const = 0;
    // The clip the figure plays ("" for a vehicle).
    virtual std::string pose() const = 0;
};

template <class D> class WalkingFigure : public lp::ComponentOf<D, SceneryFigure> {
  public:
    struct Pose {
        const char* flag;
        bool D::*member;
        const char* clip; // nullptr: the walk flag (plays the walk clip)
    };

    bool isVehicle() const override { return D::kVehicle; }
    bool walking() const override { return self().*D::kWalkFlag; }
    bool goingForward() const override { return isForward; }
    std::string pose() const override {
        auto* a = this->gameObject().template getComponent<lp::Animation>();
        return a ? a->currentClip() : std::string();
    }

    void Start() override {
        characterPos = this->transform().localPosition();
        Get_Scale = this->transform().localScale().z;
        choosePose(true);
        if constexpr (D::kVehicle) this->StartCoroutine("waitFor_Walk");
    }

    void Update() override {
        if (!walking()) return;
        lp::Transform& t = this->transform();
        lp::Vec3 dir = isForward ? t.forward() : -t.forward();
        t.translate(dir * (D::kSpeed * lp::Time::deltaTime()));
        float s = Get_Scale;
        t.setLocalScale({s, s, isForward ? s : -s});
    }

    lp::Routine waitFor_Walk() {
        co_await lp::WaitForSeconds(D::kReversalSeconds);
        isForward = !isForward;
        this->StartCoroutine("waitFor_Walk");
    }

    // Fields of the pose flags and the reversal routine, for the class's bind().
    static void bindFigure(lp::TypeBuilder<D> b) {
        for (const Pose& p : D::poses())
            b.field(p.flag, p.member);
        b.routine("waitFor_Walk", &D::waitFor_Walk);
    }

  protected:
    // Plays the clip of the first flag set (the walk flag also starts the reversals when
    // `startWalk`), or the fallback clip.
    void choosePose(bool startWalk) {
        auto* anim = this->gameObject().template getComponent<lp::Animation>();
        for (const Pose& p : D::poses()) {
            if (!(self().*p.member)) continue;
            if (!p.clip) {
                if (anim && D::kWalkClip[0]) anim->play(D::kWalkClip);
                if (startWalk && !D::kVehicle) this->StartCoroutine("waitFor_Walk");
            } else if (anim) {
                anim->play(p.clip);
            }
            return;
        }
        if (anim && D::kFallbackClip[0]) anim->play(D::kFallbackClip);
    }

    lp::Vec3 characterPos{};
    bool isForward = true;
    float Get_Scale = 1;

  private:
    const D& self() const { return static_cast<const D&>(*this); }
};
