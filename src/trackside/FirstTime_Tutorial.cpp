/*
 * Turns a zone's object name into a hint, shows the panel on the first entry of the train and
 * stores that in PlayerPrefs. Entry also puts the zone in a shared list, which closeShownHint and
 * freezingHintUp search using each zone's panel reference and show mode. A frozen hint sets the
 * time scale to 0 and Game_Start_Continue sets it back to 1. Being listed does not prove that a
 * panel is still up, so both searches check the panel itself.
 */
#include "trackside/FirstTime_Tutorial.h"

#include <algorithm>
#include <vector>

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "state/Keys.h"

namespace {

struct Hint {
    const char* zone;
    const char* key;
    FirstTime_Tutorial::Show show;
};

using S = FirstTime_Tutorial::Show;
constexpr Hint kHints[] = {
    {"Break_Tutorial", Keys::First_Tutorial_BREAK, S::Frozen},
    {"DragScreen_Tutorial", Keys::First_Tutorial_TOUCH_SC, S::Running},
    {"FirstRight", Keys::First_Tutorial_TURN, S::Frozen},
    {"LeftTurnAhead", Keys::First_Tutorial_TURN_NOTIFY, S::Notice},
    {"AITrainStart", Keys::First_Tutorial_Signal, S::Frozen},
    {"Horn_Bonus_Tutorial", Keys::First_Tutorial_ACCU_BONUS, S::Frozen},
    {"Rain_Bonus_Tutorial", Keys::First_Tutorial_Rain_BONUS, S::Frozen},
    {"Signal_Notify", Keys::First_Tutorial_Signal_Notify, S::Notice},
};

// Zones whose panel is up, for the back key (a scene has a handful).
std::vector<FirstTime_Tutorial*>& showing() {
    static std::vector<FirstTime_Tutorial*> list;
    return list;
}

// A zone that is not listed is no problem: the erased range is then empty.
void forget(FirstTime_Tutorial* t) {
    auto& l = showing();
    l.erase(std::remove(l.begin(), l.end(), t), l.end());
}

} // namespace

bool FirstTime_Tutorial::hintOf(const std::string& zoneName, const char*& key, Show& show) {
    for (const Hint& h : kHints)
        if (zoneName == h.zone) {
            key = h.key;
            show = h.show;
            return true;
        }
    return false;
}

void FirstTime_Tutorial::OnTriggerEnter(lp::Collider& other) {
    if (other.name() != "Train") return;
    const char* key = nullptr;
    Show show = Show::Frozen;
    if (!hintOf(gameObject().name(), key, show)) return;
    if (lp::PlayerPrefs::GetInt(key) != 0) return; // shown before
    // Counted as shown even without a panel.
    lp::PlayerPrefs::SetInt(key, 100);
    if (!Tutorial_Obj) return;
    Tutorial_Obj->setActive(true);
    shown_ = lp::ObjectRef(Tutorial_Obj);
    show_ = show;
    // Removing before adding keeps one entry per zone and moves it to the back, where
    // closeShownHint looks first.
    forget(this);
    showing().push_back(this);
    if (show == Show::Frozen) lp::Time::setTimeScale(0);
    if (show == Show::Notice) StartCoroutine("Delay_False_Obj");
}

void FirstTime_Tutorial::Game_Start_Continue() {
    lp::Time::setTimeScale(1);
}

lp::Routine FirstTime_Tutorial::Delay_False_Obj() {
    lp::ObjectRef panel(Tutorial_Obj); // the panel may be gone by the time the wait ends
    co_await lp::WaitForSeconds(kNoticeSeconds);
    if (lp::GameObject* o = panel.get()) o->setActive(false);
}

bool FirstTime_Tutorial::closeShownHint() {
    auto& l = showing();
    // A freezing panel first: it is the one that holds the game.
    for (int pass = 0; pass < 2; ++pass)
        for (auto it = l.rbegin(); it != l.rend(); ++it) {
            FirstTime_Tutorial* t = *it;
            lp::GameObject* panel = t->shown_.get();
            // The continue button and the notice routine leave the zone listed, so entries with a
            // hidden or destroyed panel are passed over here.
            if (!panel || !panel->activeSelf()) continue;
            // Pass 0 takes Frozen and pass 1 Running; a Notice matches neither and is left to its
            // own routine.
            if (t->show_ != (pass == 0 ? Show::Frozen : Show::Running)) continue;
            panel->setActive(false);
            if (t->show_ == Show::Frozen) t->Game_Start_Continue();
            // This erases from the list being walked and invalidates the iterator, so the return
            // must follow at once.
            forget(t);
            return true;
        }
    return false;
}

bool FirstTime_Tutorial::freezingHintUp() {
    for (FirstTime_Tutorial* t : showing())
        if (t->show_ == Show::Frozen)
            if (lp::GameObject* panel = t->shown_.get(); panel && panel->activeInHierarchy()) return true;
    return false;
}

void FirstTime_Tutorial::OnDestroy() {
    forget(this);
}

// Repeats the removal in OnDestroy, so that a zone deleted without that call leaves no dangling
// pointer in the list.
FirstTime_Tutorial::~FirstTime_Tutorial() {
    forget(this);
}

// ---- Scene binding ----

void FirstTime_Tutorial::bind() {
    lp::Registry::add<FirstTime_Tutorial>("FirstTime_Tutorial")
        .field("Tutorial_Obj", &FirstTime_Tutorial::Tutorial_Obj)
        .method("Game_Start_Continue", &FirstTime_Tutorial::Game_Start_Continue)
        .routine("Delay_False_Obj", &FirstTime_Tutorial::Delay_False_Obj);
}
