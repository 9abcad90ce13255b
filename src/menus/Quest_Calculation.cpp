/*
 * Runs the quest list and the rank rewards on top of saved counters. Check_EveryTime is the
 * central refresh: it turns the counters into progress values, works out which quests can be
 * claimed and repaints the rows and the rank panel. Claims go through BT_Claim_Accept, which pays
 * the quest and counts it towards the next rank; when that rank is due, openRankDialog offers its
 * reward, BT_Rank_Claim pays it and finishRankClaim raises the rank. The list keeps its position
 * in scroll_, which layoutList applies to the content and its rows. complete() and claimable()
 * rely on the values of the last refresh.
 */
#include "menus/Quest_Calculation.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "drive/SceneCalls.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Media.h"
#include "platform/Object.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/Keys.h"
#include "state/SavedNumbers.h"

using lp::PlayerPrefs;

namespace {

// These names tie together starting, stopping and querying the routines as well as their
// registration in bind, so each use must go through the constant.
const char* const kRankDialogRoutine = "openRankDialog";
const char* const kRankClaimRoutine = "finishRankClaim";
// How long a claimed quest's coin burst stays, seconds.
constexpr float kBurstSeconds = 1.2f;

void show(lp::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

// An active object under an inactive parent counts as not shown.
bool shown(const lp::GameObject* o) {
    return o && o->activeInHierarchy();
}

void setText(lp::Label* l, const std::string& text) {
    if (l) l->text = text;
}

// Gives null for a negative or too large index, so lists of different lengths can be read with one
// index. For a list of pointers the entry itself may still be null, which is why callers test
// twice. The result points into the list and does not survive a resize.
template <class T> const T* at(const std::vector<T>& list, long i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? &list[static_cast<size_t>(i)] : nullptr;
}

// An index without a picture leaves the current one in place.
void setPicture(lp::Image* img, const std::vector<std::string>& pictures, long i) {
    if (const std::string* p = at(pictures, i); img && p) img->sprite = *p;
}

lp::RectTransform* rectOf(const lp::GameObject* o) {
    return o ? o->getComponent<lp::RectTransform>() : nullptr;
}

// A rectangle's y is its lower edge and y grows upwards, which the scrolling sums below depend on.
float top(const lp::Rect& r) {
    return r.y + r.h;
}

} // namespace

// ---- Figures ----

float Quest_Calculation::progressOf(int index, const Counters& c) {
    // The remainder drops the train type, so every type has the same order of quests. Neighbouring
    // cases that return one counter are steps of the same goal and differ just in their target:
    // quests 0, 1 and 2 all follow the horn counter.
    switch (index % kQuestsPerType) {
    case 0:
    case 1:
    case 2:
        return c.horn;
    case 3:
    case 4:
    case 5:
        // Drive time is saved in seconds but measured against targets in minutes: 90 seconds count
        // as 1.5.
        return c.driveSeconds / 60.0f;
    case 6:
    case 7:
    case 8:
        return c.routes;
    case 9:
    case 10:
        return c.km;
    case 11:
    case 12:
    case 13:
        return c.accuracy;
    default:
        return c.coaches;
    }
}

// Reads the saved counters of train type n, which counts from 1, while the arrays in this class
// count from 0.
Quest_Calculation::Counters Quest_Calculation::storedCounters(int n) {
    auto get = [](const std::string& key) { return static_cast<float>(PlayerPrefs::GetInt(key)); };
    Counters c;
    c.horn = get(Keys::trainQuestHorn(n));
    c.driveSeconds = get(Keys::trainQuestTotalDriveSec(n));
    c.routes = get(Keys::trainQuestRouteComplete(n));
    c.km = get(Keys::trainQuestTotalDriveKM(n));
    c.accuracy = get(Keys::trainQuestMinAccuracy(n));
    c.coaches = get(Keys::trainQuestTotalCoach(n));
    return c;
}

// Writes the shortest text that reads back as the same value, so 5 appears as "5" and not
// "5.000000", and 2.5 as "2.5".
std::string Quest_Calculation::plainNumber(float v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

bool Quest_Calculation::complete(int index) const {
    const float* p = at(progress_Min_Value, index);
    const float* m = at(progress_Max_Value, index);
    // Reaching the target exactly is enough. A quest with no progress value or no target is not
    // complete.
    return p && m && !(*p < *m);
}

bool Quest_Calculation::claimed(int index) {
    return PlayerPrefs::GetInt(Keys::questAccept(index)) == 1;
}

// Lists complete, unclaimed quests in ascending order, so front() is the one nearest the start of
// the list.
std::vector<int> Quest_Calculation::claimable() const {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(Quest_Price_TXT.size()); ++i)
        if (complete(i) && !claimed(i)) out.push_back(i);
    return out;
}

int Quest_Calculation::rank() {
    return PlayerPrefs::GetInt(Keys::RANK_NUMBER);
}

// Returns 0 when the rank has no target; the rank panel then shows a full bar, whereas rankDue
// treats the missing target as not due.
float Quest_Calculation::rankTarget() const {
    const float* t = at(Rank_Taget_Max, rank());
    return t ? *t : 0;
}

bool Quest_Calculation::rankDue() const {
    const int r = rank();
    const float* t = at(Rank_Taget_Max, r);
    // RANK_TARGET holds the claims made, and paying a rank does not lower it here, so targets
    // compare with the running total. With targets of 5 and 12, the second rank is due at 12
    // claims, not at 12 more.
    return t && r <= kLastClaimableRank && *t <= static_cast<float>(PlayerPrefs::GetInt(Keys::RANK_TARGET));
}

bool Quest_Calculation::rankClaimRunning() const {
    return isRoutineRunning(kRankClaimRoutine);
}

bool Quest_Calculation::screenOpen() const {
    return shown(Quest_Screen);
}

bool Quest_Calculation::rankDialogOpen() const {
    return shown(RankClaim_Can);
}

// ---- Lifecycle ----

void Quest_Calculation::Awake() {
    instance = this;
    // The refresh fills the progress values before a claim or a look-up can ask for them.
    Check_EveryTime();
    layoutList();
}

void Quest_Calculation::OnDestroy() {
    // Cleared only if it still points here, so that tearing down an old object does not wipe out a
    // newer one's entry. The destructor repeats this for an object that goes without OnDestroy.
    if (instance == this) instance = nullptr;
}

Quest_Calculation::~Quest_Calculation() {
    if (instance == this) instance = nullptr;
}

void Quest_Calculation::Update() {
    const bool questWaits = PlayerPrefs::GetInt(Keys::QUEST_NOTIFY) == 1;
    // Icons 1 and 2 tell of a waiting quest, while icon 0 below tells of a free spin. The active
    // state is compared first, so an icon is switched only on a change.
    for (size_t i = 1; i < Notify_icon.size() && i <= 2; ++i)
        if (Notify_icon[i] && Notify_icon[i]->activeSelf() != questWaits)
            Notify_icon[i]->setActive(questWaits);
    const bool spins = PlayerPrefs::GetInt(Keys::TOTAL_SPIN) > 0;
    if (!Notify_icon.empty() && Notify_icon[0] && Notify_icon[0]->activeSelf() != spins)
        Notify_icon[0]->setActive(spins);
    show(Claim_Next_BT, questWaits);
    // While the screen is open the list is laid out again each frame, which picks up changed sizes
    // and turns rows on or off as they enter or leave the frame.
    if (screenOpen()) {
        layoutList();
        const bool rankTab = shown(Rank_Obj);
        if (!Tab_Mark.empty()) show(Tab_Mark[0], !rankTab);
        if (Tab_Mark.size() > 1) show(Tab_Mark[1], rankTab);
    }
}

void Quest_Calculation::LateUpdate() {
    // The home screen comes back after every script has seen this frame's back key, so that
    // the key that closed this screen does not also offer to leave the game.
    if (showHomeLater_) {
        showHomeLater_ = false;
        // The screen may have been opened again since the close was asked for; the home panel then
        // stays hidden.
        if (!screenOpen()) show(Home_Panel, true);
    }
}

// ---- The refresh ----

void Quest_Calculation::Check_EveryTime() {
    const Counters types[kQuestTypes] = {storedCounters(1), storedCounters(2), storedCounters(3)};
    T1_Horn = types[0].horn, T1_DriveTime = types[0].driveSeconds, T1_RouteComp = types[0].routes;
    T1_DriveKM = types[0].km, T1_Accuracy = types[0].accuracy, T1_Coach = types[0].coaches;
    T2_Horn = types[1].horn, T2_DriveTime = types[1].driveSeconds, T2_RouteComp = types[1].routes;
    T2_DriveKM = types[1].km, T2_Accuracy = types[1].accuracy, T2_Coach = types[1].coaches;
    T3_Horn = types[2].horn, T3_DriveTime = types[2].driveSeconds, T3_RouteComp = types[2].routes;
    T3_DriveKM = types[2].km, T3_Accuracy = types[2].accuracy, T3_Coach = types[2].coaches;

    // The list only ever grows here, so the writes below are in range even if the scene supplied a
    // shorter one.
    if (progress_Min_Value.size() < static_cast<size_t>(kQuestCount))
        progress_Min_Value.resize(static_cast<size_t>(kQuestCount), 0);
    // The quotient selects the train type and progressOf takes the remainder as the quest within
    // it.
    for (int i = 0; i < kQuestCount; ++i)
        progress_Min_Value[static_cast<size_t>(i)] = progressOf(i, types[i / kQuestsPerType]);

    // Reset first, because the loop writes the count only when it finds a quest waiting; with
    // none, 0 remains.
    PlayerPrefs::SetInt(Keys::REMAIN_QUEST_CLAIM, 0);
    int waiting = 0;
    for (int i = 0; i < static_cast<int>(Quest_Price_TXT.size()); ++i) {
        // Rows past the last counted quest borrow its progress as a number to show, which keeps
        // the index in range; the first branch below keeps them from being claimed.
        const float p = progress_Min_Value[static_cast<size_t>(std::min(i, kQuestCount - 1))];
        const float* mp = at(progress_Max_Value, i);
        const float m = mp ? *mp : 0;
        lp::Button* const* bp = at(Claim_BT, i);
        lp::Button* button = bp ? *bp : nullptr;
        lp::Image* picture = button ? button->gameObject().getComponent<lp::Image>() : nullptr;
        std::string progressText;
        // This case has to come first: a missing target is read as 0, and progress of 0 or more
        // would otherwise pass as complete.
        if (i >= kQuestCount || !mp) {
            // A quest the counters do not cover, or one without a target: never complete.
            progressText = std::to_string(std::lround(p));
            if (button) button->interactable = false;
        } else if (p < m) {
            // Just the text is rounded: a drive of 1.4 minutes shows as 1, while the comparison
            // above uses 1.4.
            progressText = std::to_string(std::lround(p));
            if (button) button->interactable = false;
        } else {
            // A complete quest shows its target instead of the overshoot: 57 horns against a
            // target of 50 read 50/50.
            progressText = plainNumber(m);
            if (claimed(i)) {
                if (button) button->interactable = false;
                setPicture(picture, finish_claim_img, 1);
            } else {
                if (button) button->interactable = true;
                setPicture(picture, finish_claim_img, 0);
                // The refresh raises this flag but does not lower it. BT_Claim_Accept clears it
                // and then refreshes, so it comes back if another quest is waiting.
                PlayerPrefs::SetInt(Keys::QUEST_NOTIFY, 1);
                ++waiting;
                PlayerPrefs::SetInt(Keys::REMAIN_QUEST_CLAIM, waiting);
            }
        }
        const std::string* desc = at(Quest_Info_String, i);
        if (lp::Label* const* l = at(Quest_TXT, i))
            setText(*l, (desc ? *desc : std::string()) + " (" + progressText + "/" + plainNumber(m) + ")");
        if (lp::Label* const* l = at(Quest_Price_TXT, i)) {
            const int* reward = at(Quest_Value, i);
            setText(*l, std::to_string(reward ? *reward : 0));
        }
        // The test on m avoids dividing by a target of 0.
        if (lp::Image* const* bar = at(Quest_Progress_Bar, i); bar && *bar)
            (*bar)->setFillAmount(m > 0 ? p / m : 0);
    }

    // The rank panel.
    const int r = rank();
    const int claims = PlayerPrefs::GetInt(Keys::RANK_TARGET);
    // The panel and the dialog picture the rank being worked towards, the header the one held: at
    // rank 0 they use pictures 1 and 0.
    setPicture(Rank_No_Raw, Rank_Number_img, r + 1);
    setPicture(D_Rank_No_Raw, Rank_Number_img, r + 1);
    setPicture(Header_No_Raw, Rank_Number_img, r);
    const int* coins = at(Rank_Reward_coin, r);
    const int* spins = at(Rank_Reward_spin, r);
    const float target = rankTarget();
    setText(Rank_Coin_TXT, std::to_string(coins ? *coins : 0));
    setText(D_Rank_Coin_TXT, std::to_string(coins ? *coins : 0));
    setText(Rank_Spin_TXT, std::to_string(spins ? *spins : 0) + " FREE SPIN");
    setText(D_Rank_Spin_TXT, std::to_string(spins ? *spins : 0) + " FREE SPIN");
    setText(Rank_Target_TXT, "(" + std::to_string(claims) + "/" + plainNumber(target) + ")");
    // Without a target there is nothing left to fill, so the bar is shown full.
    if (Rank_Progress_Bar)
        Rank_Progress_Bar->setFillAmount(target > 0 ? static_cast<float>(claims) / target : 1);
    setText(D_Reached_TXT, "YOU HAVE REACHED RANK " + std::to_string(r + 1));
}

// ---- Tabs and the screen ----

void Quest_Calculation::BT_QUEST() {
    if (Quest_Obj) {
        Quest_Obj->setActive(true);
        Quest_Obj->transform().setLocalPosition({0, 0, 0});
    }
    show(Rank_Obj, false);
    Check_EveryTime();
    layoutList();
}

// The quest object stays active and is moved 256 units to the right instead of being hidden; the
// state of Rank_Obj is what tells the tabs apart, and Update marks the tab from it.
void Quest_Calculation::BT_RANK() {
    if (Quest_Obj) {
        Quest_Obj->setActive(true);
        Quest_Obj->transform().setLocalPosition({256, 0, 0});
    }
    show(Rank_Obj, true);
    Check_EveryTime();
    layoutList();
}

void Quest_Calculation::BT_Open_Quests() {
    SceneCalls::sound("BT_CLICK_Sound");
    // Cancels a close made earlier in the same frame, whose LateUpdate step is still to come.
    showHomeLater_ = false;
    show(Quest_Screen, true);
    show(Home_Panel, false);
    // BT_QUEST refreshes the progress and lays out the list, both of which the look-up and the
    // scroll below build on.
    BT_QUEST();
    // The first quest waiting to be claimed is in view.
    if (const std::vector<int> waiting = claimable(); !waiting.empty()) scrollToQuest(waiting.front());
}

void Quest_Calculation::BT_Close_Quests() {
    if (!screenOpen()) return;
    SceneCalls::sound("BT_CLICK_Sound");
    // A rank reward about to be offered waits for the next claim: over the home screen it would
    // lie where the home screen's back key does not know it.
    StopCoroutine(kRankDialogRoutine);
    show(RankClaim_Can, false);
    show(Quest_Screen, false);
    // Home_Panel is not shown here but in LateUpdate, once the frame's Update calls are over.
    showHomeLater_ = true;
}

void Quest_Calculation::BT_Close_RankClaim_Can() {
    if (!rankDialogOpen()) return;
    SceneCalls::sound("BT_CLICK_Sound");
    show(RankClaim_Can, false);
}

// ---- Claims ----

void Quest_Calculation::BT_Claim_Accept(int v) {
    // A quest pays once, and only when complete: a second press, or a press reaching the
    // operation some other way than through its button, pays nothing.
    Check_EveryTime();
    if (v < 0 || v >= kQuestCount || !complete(v) || claimed(v)) return;
    // The claim is recorded before the reward is added, so from here on claimed(v) turns down a
    // repeat.
    PlayerPrefs::SetInt(Keys::questAccept(v), 1);
    const int* reward = at(Quest_Value, v);
    SavedNumbers::addInt(Keys::TOTAL_XP, reward ? *reward : 0);
    // Lowered before the refresh further down, which raises it again if other quests can still be
    // claimed.
    PlayerPrefs::SetInt(Keys::QUEST_NOTIFY, 0);

    lp::Engine* e = lp::Engine::current();
    // The burst is decoration: without an engine, a prefab or a place for it, the claim goes on
    // and pays all the same.
    if (e && Coin_particle_Prefeb && PART_POS1) {
        lp::GameObject* burst = e->instantiate(*Coin_particle_Prefeb, PART_POS1->transform().position(),
                                               PART_POS1->transform().rotation(), PART_POS1);
        if (burst) {
            burst->transform().setLocalScale({1, 1, 1});
            burst->setActive(true);
            e->destroy(burst, kBurstSeconds);
        }
    }
    SceneCalls::sound("BT_GetReward_Sound");

    SavedNumbers::addInt(Keys::RANK_TARGET, 1);
    // A dialog already on its way is not started twice. If closing the screen cancelled it, the
    // rank is still due, so the next claim offers it again.
    if (rankDue() && !isRoutineRunning(kRankDialogRoutine))
        StartCoroutine(openRankDialog(), kRankDialogRoutine);
    // The second refresh turns off the button of the quest just paid, updates the rank panel and
    // leaves the quest out of the search below.
    Check_EveryTime();
    // With nothing waiting left in view, the next quest waiting comes into view.
    const std::vector<int> waiting = claimable();
    // If another waiting quest is fully in view the list keeps its place, so it does not jump
    // while the player claims neighbouring rows.
    if (!waiting.empty() &&
        std::none_of(waiting.begin(), waiting.end(), [this](int i) { return questInView(i); }))
        scrollToQuest(waiting.front());
}

void Quest_Calculation::BT_Claim_Next() {
    const std::vector<int> waiting = claimable();
    if (waiting.empty()) return;
    scrollToQuest(waiting.front());
    // Goes through the normal claim, which refreshes and tests the quest again, so an outdated
    // list cannot pay it wrongly.
    BT_Claim_Accept(waiting.front());
}

// The one-second wait gives the claim's own effect time to be seen. BT_Close_Quests stops this
// routine by name, and the dialog then does not open.
lp::Routine Quest_Calculation::openRankDialog() {
    co_await lp::WaitForSeconds(1);
    show(RankClaim_Can, true);
}

void Quest_Calculation::BT_Rank_Claim() {
    // One reward per rank: not again while this one is being paid, nor for a rank not reached.
    if (rankClaimRunning() || !rankDue()) return;
    SceneCalls::sound("BT_GetReward_Sound");
    if (Rank_Claim_BT) Rank_Claim_BT->interactable = false;
    if (Coin_Particle_2) {
        // Stopping first makes the effect start over if it is still playing.
        Coin_Particle_2->stop();
        Coin_Particle_2->play();
        if (auto* anim = Coin_Particle_2->gameObject().getComponent<lp::Animation>()) anim->play();
    }
    const int r = rank();
    // The reward belongs to the rank held before the raise. A rank missing from a list adds 0 for
    // that part.
    const int* coins = at(Rank_Reward_coin, r);
    const int* spins = at(Rank_Reward_spin, r);
    SavedNumbers::addInt(Keys::TOTAL_XP, coins ? *coins : 0);
    SavedNumbers::addInt(Keys::TOTAL_SPIN, spins ? *spins : 0);
    StartCoroutine(finishRankClaim(), kRankClaimRoutine);
}

lp::Routine Quest_Calculation::finishRankClaim() {
    co_await lp::WaitForSeconds(2);
    show(RankClaim_Can, false);
    if (Rank_Claim_BT) Rank_Claim_BT->interactable = true;
    // Raised before the refresh, so that the panel, the header and the target move on to the next
    // rank together. The button is enabled again just above for that next reward.
    SavedNumbers::addInt(Keys::RANK_NUMBER, 1);
    Check_EveryTime();
}

// ---- The scrolling list ----

float Quest_Calculation::maxScroll() const {
    const lp::RectTransform* view = rectOf(Quest_List_View);
    const lp::RectTransform* content = rectOf(Quest_List_Content);
    if (!view || !content) return 0;
    // Content 1500 high in a view of 600 can scroll by 900; content that fits gives 0.
    return std::max(0.0f, content->size.y - view->size.y);
}

// Every scroll request ends here and is held within range: with a limit of 900, asking for 1000
// gives 900.
void Quest_Calculation::setScroll(float s) {
    scroll_ = std::clamp(s, 0.0f, maxScroll());
    layoutList();
}

void Quest_Calculation::layoutList() {
    lp::RectTransform* content = rectOf(Quest_List_Content);
    const lp::RectTransform* view = rectOf(Quest_List_View);
    if (!content || !view) return;
    // Clamped again because the sizes may have changed since scroll_ was set.
    scroll_ = std::clamp(scroll_, 0.0f, maxScroll());
    // The content has to be moved before the rows are measured, since their canvas rectangles are
    // compared with the frame below.
    content->position.y = scroll_;
    // Rows wholly outside the frame are off: not drawn, not touched.
    const lp::Rect frame = view->canvasRect();
    for (lp::GameObject* child : Quest_List_Content->transform().children()) {
        const lp::RectTransform* rt = rectOf(child);
        if (!rt) continue;
        const lp::Rect r = rt->canvasRect();
        // A row partly inside stays on; one that merely touches an edge of the frame is off.
        const bool inside = r.y < top(frame) && top(r) > frame.y;
        if (child->activeSelf() != inside) child->setActive(inside);
    }
}

// The row is taken to be the direct parent of the quest's claim button, so the button must not be
// nested deeper.
lp::GameObject* Quest_Calculation::rowOf(int index) const {
    lp::Button* const* b = at(Claim_BT, index);
    if (!b || !*b) return nullptr;
    lp::Transform* parent = (*b)->gameObject().transform().parent();
    return parent ? &parent->gameObject() : nullptr;
}

bool Quest_Calculation::questInView(int index) const {
    const lp::RectTransform* view = rectOf(Quest_List_View);
    const lp::RectTransform* row = rectOf(rowOf(index));
    // When nothing can be measured the row counts as in view, which keeps callers from trying to
    // scroll to it.
    if (!view || !row || !rectOf(Quest_List_Content)) return true;
    const lp::Rect f = view->canvasRect(), r = row->canvasRect();
    // The whole row must fit, with half a unit of slack at either edge.
    return r.y >= f.y - 0.5f && top(r) <= top(f) + 0.5f;
}

void Quest_Calculation::scrollToQuest(int index) {
    const lp::RectTransform* view = rectOf(Quest_List_View);
    const lp::RectTransform* row = rectOf(rowOf(index));
    if (!view || !row || !rectOf(Quest_List_Content)) return;
    // Applies the current scroll first, so that the rectangles measured below match scroll_.
    layoutList();
    if (questInView(index)) return;
    // The row comes to the top of the frame, with the quests after it (often the next steps of
    // the same row of quests) below it.
    constexpr float kMargin = 8;
    const lp::Rect f = view->canvasRect(), r = row->canvasRect();
    // A larger scroll lifts the rows. With the frame's top at 600 and the row's at 200, the scroll
    // grows by 392 and the row ends 8 below the top, unless the end of the list stops it earlier.
    setScroll(scroll_ + (top(f) - kMargin - top(r)));
}

// A positive count reveals rows further down, a negative one goes back up; Scroll_Step is the
// distance for one row.
void Quest_Calculation::BT_Scroll_Quests(int rows) {
    setScroll(scroll_ + static_cast<float>(rows) * Scroll_Step);
}

void Quest_Calculation::Quest_List_Drag(float /*dx*/, float dy) {
    // The list follows the finger: dragging up brings the rows below into view.
    setScroll(scroll_ + dy);
}

// ---- Scene binding ----

void Quest_Calculation::bind() {
    using Q = Quest_Calculation;
    // Scene files refer to these strings, so a renamed member has to keep its registered name. The
    // two routines are entered under the same constants that start and stop them.
    lp::Registry::add<Q>("Quest_Calculation")
        .field("Quest_Info_String", &Q::Quest_Info_String)
        .field("Quest_Value", &Q::Quest_Value)
        .field("Quest_TXT", &Q::Quest_TXT)
        .field("Quest_Price_TXT", &Q::Quest_Price_TXT)
        .field("Quest_Progress_Bar", &Q::Quest_Progress_Bar)
        .field("progress_Min_Value", &Q::progress_Min_Value)
        .field("progress_Max_Value", &Q::progress_Max_Value)
        .field("Claim_BT", &Q::Claim_BT)
        .field("finish_claim_img", &Q::finish_claim_img)
        .field("Coin_particle_Prefeb", &Q::Coin_particle_Prefeb)
        .field("PART_POS1", &Q::PART_POS1)
        .field("Coin_Particle_2", &Q::Coin_Particle_2)
        .field("T1_Horn", &Q::T1_Horn)
        .field("T1_DriveTime", &Q::T1_DriveTime)
        .field("T1_RouteComp", &Q::T1_RouteComp)
        .field("T1_DriveKM", &Q::T1_DriveKM)
        .field("T1_Accuracy", &Q::T1_Accuracy)
        .field("T1_Coach", &Q::T1_Coach)
        .field("T2_Horn", &Q::T2_Horn)
        .field("T2_DriveTime", &Q::T2_DriveTime)
        .field("T2_RouteComp", &Q::T2_RouteComp)
        .field("T2_DriveKM", &Q::T2_DriveKM)
        .field("T2_Accuracy", &Q::T2_Accuracy)
        .field("T2_Coach", &Q::T2_Coach)
        .field("T3_Horn", &Q::T3_Horn)
        .field("T3_DriveTime", &Q::T3_DriveTime)
        .field("T3_RouteComp", &Q::T3_RouteComp)
        .field("T3_DriveKM", &Q::T3_DriveKM)
        .field("T3_Accuracy", &Q::T3_Accuracy)
        .field("T3_Coach", &Q::T3_Coach)
        .field("Quest_Obj", &Q::Quest_Obj)
        .field("Rank_Obj", &Q::Rank_Obj)
        .field("Notify_icon", &Q::Notify_icon)
        .field("Rank_Reward_coin", &Q::Rank_Reward_coin)
        .field("Rank_Reward_spin", &Q::Rank_Reward_spin)
        .field("Rank_Taget_Max", &Q::Rank_Taget_Max)
        .field("Rank_Progress_Bar", &Q::Rank_Progress_Bar)
        .field("Rank_No_Raw", &Q::Rank_No_Raw)
        .field("D_Rank_No_Raw", &Q::D_Rank_No_Raw)
        .field("Header_No_Raw", &Q::Header_No_Raw)
        .field("Rank_Number_img", &Q::Rank_Number_img)
        .field("Rank_Coin_TXT", &Q::Rank_Coin_TXT)
        .field("Rank_Spin_TXT", &Q::Rank_Spin_TXT)
        .field("Rank_Target_TXT", &Q::Rank_Target_TXT)
        .field("RankClaim_Can", &Q::RankClaim_Can)
        .field("D_Rank_Coin_TXT", &Q::D_Rank_Coin_TXT)
        .field("D_Rank_Spin_TXT", &Q::D_Rank_Spin_TXT)
        .field("D_Reached_TXT", &Q::D_Reached_TXT)
        .field("Rank_Claim_BT", &Q::Rank_Claim_BT)
        .field("Quest_Screen", &Q::Quest_Screen)
        .field("Home_Panel", &Q::Home_Panel)
        .field("Quest_List_View", &Q::Quest_List_View)
        .field("Quest_List_Content", &Q::Quest_List_Content)
        .field("Scroll_Step", &Q::Scroll_Step)
        .field("Claim_Next_BT", &Q::Claim_Next_BT)
        .field("Tab_Mark", &Q::Tab_Mark)
        .method("Check_EveryTime", &Q::Check_EveryTime)
        .method("BT_QUEST", &Q::BT_QUEST)
        .method("BT_RANK", &Q::BT_RANK)
        .method("BT_Claim_Accept", &Q::BT_Claim_Accept)
        .method("BT_Rank_Claim", &Q::BT_Rank_Claim)
        .method("BT_Open_Quests", &Q::BT_Open_Quests)
        .method("BT_Close_Quests", &Q::BT_Close_Quests)
        .method("BT_Close_RankClaim_Can", &Q::BT_Close_RankClaim_Can)
        .method("BT_Claim_Next", &Q::BT_Claim_Next)
        .method("BT_Scroll_Quests", &Q::BT_Scroll_Quests)
        .method("Quest_List_Drag", lp::dragMethod(&Q::Quest_List_Drag))
        .routine(kRankDialogRoutine, &Q::openRankDialog)
        .routine(kRankClaimRoutine, &Q::finishRankClaim);
}
