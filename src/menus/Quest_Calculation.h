#pragma once
// Quest_Calculation: the quest and rank screen of the home scene. Six running counters of each
// of train types 1 to 3 (horn bonuses, seconds driven, routes completed, kilometres driven, best
// accuracy, coaches on the last completed drive), written by the drive, become 51 quests, 17 a
// type. A complete quest pays its coins once it is claimed; every claim counts towards the
// rank, and each time the claims reach the current rank's target the rank reward (coins and free
// fortune-wheel spins) is offered and the rank goes up, up to rank 9.
//
// Quest index layout, per train type with base b = 0, 17, 34: b+0..2 horn bonuses, b+3..5
// minutes driven, b+6..8 routes completed, b+9..10 kilometres, b+11..13 best accuracy,
// b+14..16 coaches. The texts, targets and rewards are set in the scene.
//
// The list scrolls inside its frame (drag, the scroll buttons, keys); rows outside the frame are
// switched off so that they are neither drawn nor touched.
#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace lp {
class Button;
class GameObject;
class Image;
class Label;
class ParticleSystem;
} // namespace lp

class Quest_Calculation : public lp::ComponentOf<Quest_Calculation, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // The live quest screen (the inventory refreshes it after a coach purchase).
    static inline Quest_Calculation* instance = nullptr;

    // ---- Set in the scene ----
    std::vector<std::string> Quest_Info_String; // descriptions
    std::vector<int> Quest_Value;               // coin reward of each quest
    std::vector<lp::Label*> Quest_TXT;          // description and "(p/m)"
    std::vector<lp::Label*> Quest_Price_TXT;    // reward
    std::vector<lp::Image*> Quest_Progress_Bar;
    std::vector<float> progress_Min_Value;     // current progress, filled by Check_EveryTime
    std::vector<float> progress_Max_Value;     // target of each quest
    std::vector<lp::Button*> Claim_BT;         // each carries the image that shows finish_claim_img
    std::vector<std::string> finish_claim_img; // 0 claim now, 1 claimed
    lp::GameObject* Coin_particle_Prefeb = nullptr;
    lp::GameObject* PART_POS1 = nullptr;
    lp::ParticleSystem* Coin_Particle_2 = nullptr;
    float T1_Horn = 0, T1_DriveTime = 0, T1_RouteComp = 0, T1_DriveKM = 0, T1_Accuracy = 0, T1_Coach = 0;
    float T2_Horn = 0, T2_DriveTime = 0, T2_RouteComp = 0, T2_DriveKM = 0, T2_Accuracy = 0, T2_Coach = 0;
    float T3_Horn = 0, T3_DriveTime = 0, T3_RouteComp = 0, T3_DriveKM = 0, T3_Accuracy = 0, T3_Coach = 0;
    lp::GameObject* Quest_Obj = nullptr;      // the quest list
    lp::GameObject* Rank_Obj = nullptr;       // the rank panel
    std::vector<lp::GameObject*> Notify_icon; // 0 free-spin notice, 1 and 2 quest notices
    std::vector<int> Rank_Reward_coin;        // by rank number
    std::vector<int> Rank_Reward_spin;
    std::vector<float> Rank_Taget_Max; // total claims needed to claim each rank
    lp::Image* Rank_Progress_Bar = nullptr;
    lp::Image* Rank_No_Raw = nullptr;
    lp::Image* D_Rank_No_Raw = nullptr;
    lp::Image* Header_No_Raw = nullptr;
    std::vector<std::string> Rank_Number_img; // rank number pictures, index = rank (0 to 10)
    lp::Label* Rank_Coin_TXT = nullptr;
    lp::Label* Rank_Spin_TXT = nullptr;
    lp::Label* Rank_Target_TXT = nullptr;
    lp::GameObject* RankClaim_Can = nullptr;
    lp::Label* D_Rank_Coin_TXT = nullptr;
    lp::Label* D_Rank_Spin_TXT = nullptr;
    lp::Label* D_Reached_TXT = nullptr;
    lp::Button* Rank_Claim_BT = nullptr;

    // The screen itself and the scrolling list (may be left empty).
    lp::GameObject* Quest_Screen = nullptr;       // the full-screen panel
    lp::GameObject* Home_Panel = nullptr;         // the home screen, hidden while the panel is up
    lp::GameObject* Quest_List_View = nullptr;    // the frame the list is seen through
    lp::GameObject* Quest_List_Content = nullptr; // the rows and headers, moved to scroll
    float Scroll_Step = 92;                       // one row, reference pixels
    lp::GameObject* Claim_Next_BT = nullptr;      // shown while a quest waits to be claimed
    std::vector<lp::GameObject*> Tab_Mark;        // marks of the selected tab: 0 quests, 1 rank

    // Quests per train type, and the train types that have quests.
    static constexpr int kQuestsPerType = 17, kQuestTypes = 3, kQuestCount = kQuestsPerType * kQuestTypes;
    // The highest rank index from which a rank can still be claimed (it leads to rank 9).
    static constexpr int kLastClaimableRank = 8;

    // The six counters of one train type, as the drive stores them.
    struct Counters {
        float horn = 0, driveSeconds = 0, routes = 0, km = 0, accuracy = 0, coaches = 0;
    };
    // Progress of quest `index` (0 to 50) from the counters of its train type.
    static float progressOf(int index, const Counters& c);
    // The counters of train type n as stored now.
    static Counters storedCounters(int trainType);
    // A figure in plain decimal, shortest form: 5 → "5", 1.5 → "1.5".
    static std::string plainNumber(float v);
    // Quest i is complete (its progress has reached its target) / claimed.
    bool complete(int index) const;
    static bool claimed(int index);
    // Complete quests not yet claimed, lowest index first.
    std::vector<int> claimable() const;
    // The rank now and the claims its reward asks for (0 when the scene gives none).
    static int rank();
    float rankTarget() const;
    // The rank reward is due: the claims have reached the target of a rank below 9.
    bool rankDue() const;
    bool rankClaimRunning() const;
    // The screen and the rank dialog are up.
    bool screenOpen() const;
    bool rankDialogOpen() const;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;
    ~Quest_Calculation() override;

    // Re-reads the counters and refreshes every quest and the rank panel.
    void Check_EveryTime();

    // ---- Bound to buttons ----
    void BT_QUEST();
    void BT_RANK();
    void BT_Claim_Accept(int index);
    void BT_Rank_Claim();
    void BT_Open_Quests();
    void BT_Close_Quests();
    void BT_Close_RankClaim_Can();
    // Claims the first complete quest waiting (Enter on the screen), bringing it into view.
    void BT_Claim_Next();
    // Scrolls the list by whole rows (negative: up).
    void BT_Scroll_Quests(int rows);
    // A finger dragging the list (reference pixels).
    void Quest_List_Drag(float dx, float dy);

    // ---- The list's scroll position ----
    float scroll() const { return scroll_; }
    float maxScroll() const;
    void setScroll(float s);
    // Brings quest i's row to the top of the frame, unless it is wholly in view already.
    void scrollToQuest(int index);
    // Quest i's row lies wholly inside the frame (true when the list does not scroll).
    bool questInView(int index) const;

  private:
    lp::Routine openRankDialog();
    lp::Routine finishRankClaim();
    void layoutList();
    lp::GameObject* rowOf(int index) const;
    float scroll_ = 0;
    bool showHomeLater_ = false;
};
