// The quest screen's script on a small screen built in code: which counters move which quests,
// when a quest is complete, what a claim pays, and the rank rewards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "menus/Quest_Calculation.h"
#include "platform/Engine.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/Keys.h"

using lp::PlayerPrefs;

namespace {

constexpr float kStep = 1.0f / 60;

// The screen is built by hand with simple figures, so that the expected coins, targets and ranks
// can be worked out in the head.
class QuestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PlayerPrefs::DeleteAll();
        lp::registerEngineTypes();
        lp::registerGameTypes();
        auto* root = engine.createObject("Quests");
        q = root->addComponent<Quest_Calculation>();
        // The script's lists are parallel: entry i of each belongs to quest i, so every pass must
        // add exactly one entry to each list.
        for (int i = 0; i < Quest_Calculation::kQuestCount; ++i) {
            auto* row = engine.createObject("Quest_Row_" + std::to_string(i), root);
            q->Quest_TXT.push_back(engine.createObject("Quest_TXT", row)->addComponent<lp::Label>());
            q->Quest_Price_TXT.push_back(
                engine.createObject("Quest_Price_TXT", row)->addComponent<lp::Label>());
            auto* bar = engine.createObject("Quest_Progress_Bar", row)->addComponent<lp::Image>();
            bar->filled = true;
            q->Quest_Progress_Bar.push_back(bar);
            auto* claim = engine.createObject("BT_Claim_Accept_" + std::to_string(i), row);
            claim->addComponent<lp::Image>();
            auto* button = claim->addComponent<lp::Button>();
            // The click calls the method by its name on the root object with the quest's index,
            // the same path that the tests take directly with callMethod.
            button->onClick.push_back({root, "BT_Claim_Accept", lp::Arg{i}});
            q->Claim_BT.push_back(button);
            q->Quest_Info_String.push_back("Quest " + std::to_string(i));
            // Each quest has its own price, 100 for quest 0 and 200 for quest 1, so paying for the
            // wrong quest would show in the coins.
            q->Quest_Value.push_back(100 * (i + 1));
            q->progress_Max_Value.push_back(10);
        }
        // The first sprite is for a quest not yet claimed, the second for a claimed one.
        q->finish_claim_img = {"claim", "claimed"};
        // The three rank lists are indexed by rank: rank 0 needs 1 claim and pays 1000 coins and 1
        // spin, rank 1 needs 2 claims, and so on.
        q->Rank_Taget_Max = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        q->Rank_Reward_coin = {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};
        q->Rank_Reward_spin = {1, 1, 1, 2, 2, 2, 3, 3, 3, 3};
        q->RankClaim_Can = engine.createObject("RankClaim_Can", root);
        q->RankClaim_Can->setActive(false);
        // The order matters: entry 0 follows the free spins, entries 1 and 2 follow the quests
        // waiting to be claimed.
        for (const char* name : {"Spin_Notice", "Quest_Notice_Shop", "Quest_Notice_Tab"})
            q->Notify_icon.push_back(engine.createObject(name, root));
        q->Rank_Target_TXT = engine.createObject("Rank_Target_TXT", root)->addComponent<lp::Label>();
        PlayerPrefs::SetInt(Keys::TOTAL_XP, 1000);
    }

    int coins() const { return PlayerPrefs::GetInt(Keys::TOTAL_XP); }
    // Adding up a float can make the count of frames differ by one from the exact quotient, so the
    // tests keep a margin around each delay. run(kStep) is exactly one frame.
    void run(float seconds) {
        for (float t = 0; t < seconds; t += kStep)
            engine.step(kStep);
    }

    lp::Engine engine;
    Quest_Calculation* q = nullptr;
};

// The counter keys of train type n, in the order of the rows of a block.
std::string counterKey(int row, int n) {
    switch (row) {
    case 0:
        return Keys::trainQuestHorn(n);
    case 1:
        return Keys::trainQuestTotalDriveSec(n);
    case 2:
        return Keys::trainQuestRouteComplete(n);
    case 3:
        return Keys::trainQuestTotalDriveKM(n);
    case 4:
        return Keys::trainQuestMinAccuracy(n);
    default:
        return Keys::trainQuestTotalCoach(n);
    }
}

} // namespace

TEST_F(QuestTest, EachCounterMovesTheQuestsOfItsRowAndTrainType) {
    // Row r of a block covers these offsets; the driving seconds count as minutes.
    const int first[] = {0, 3, 6, 9, 11, 14}, count[] = {3, 3, 3, 2, 3, 3};
    for (int n = 1; n <= 3; ++n)
        for (int row = 0; row < 6; ++row) {
            SCOPED_TRACE("train type " + std::to_string(n) + ", row " + std::to_string(row));
            // This clears the counters of the pass before, which would otherwise still move their
            // own quests.
            PlayerPrefs::DeleteAll();
            // The seconds row gets 240, which is 4 minutes, so all six rows expect the same
            // progress of 4.
            PlayerPrefs::SetInt(counterKey(row, n), row == 1 ? 240 : 4);
            PlayerPrefs::SetInt(counterKey(row, 4), 9); // type 4 has no quests
            q->Check_EveryTime();
            // For example, train type 2 and row 3 give 17 + 9 = 26, and with a count of 2 just
            // quests 26 and 27 may move.
            const int base = (n - 1) * Quest_Calculation::kQuestsPerType + first[row];
            for (int i = 0; i < Quest_Calculation::kQuestCount; ++i) {
                const bool moved = i >= base && i < base + count[row];
                EXPECT_FLOAT_EQ(q->progress_Min_Value[static_cast<size_t>(i)], moved ? 4.0f : 0.0f)
                    << "quest " << i;
                EXPECT_EQ(q->Quest_TXT[static_cast<size_t>(i)]->text,
                          "Quest " + std::to_string(i) + (moved ? " (4/10)" : " (0/10)"));
            }
        }
}

TEST_F(QuestTest, MinutesAreRealNumbersShownRoundedWhileInProgress) {
    // 90 seconds are 1.5 minutes. The text rounds that to 2, while the bar keeps the real value,
    // 1.5 / 10 = 0.15.
    PlayerPrefs::SetInt(Keys::trainQuestTotalDriveSec(2), 90);
    q->Check_EveryTime();
    // The block of train type 2 starts at 17 and its minutes row at offset 3, which gives quest
    // 20.
    const size_t i = 17 + 3;
    EXPECT_EQ(q->Quest_TXT[i]->text, "Quest 20 (2/10)");
    EXPECT_FLOAT_EQ(q->Quest_Progress_Bar[i]->fillAmount, 0.15f);
    EXPECT_FALSE(q->Claim_BT[i]->interactable);
}

TEST_F(QuestTest, ProgressAtTheTargetIsCompleteAndWaitsToBeClaimed) {
    PlayerPrefs::SetInt(Keys::trainQuestHorn(1), 10);
    q->Check_EveryTime();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(q->Quest_TXT[i]->text, "Quest " + std::to_string(i) + " (10/10)");
        EXPECT_TRUE(q->Claim_BT[i]->interactable);
        EXPECT_EQ(q->Claim_BT[i]->gameObject().getComponent<lp::Image>()->sprite, "claim");
        EXPECT_FLOAT_EQ(q->Quest_Progress_Bar[i]->fillAmount, 1.0f);
    }
    // Quest 3 hangs on the driving time, which is still zero, so the horn counter must not
    // complete it.
    EXPECT_FALSE(q->Claim_BT[3]->interactable);
    // This is a flag and stays at 1 for three waiting quests; the number itself is in
    // REMAIN_QUEST_CLAIM.
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::QUEST_NOTIFY), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::REMAIN_QUEST_CLAIM), 3);
    EXPECT_EQ(q->claimable(), (std::vector<int>{0, 1, 2}));
}

TEST_F(QuestTest, AClaimPaysOnceAndOnlyForACompleteQuest) {
    PlayerPrefs::SetInt(Keys::trainQuestHorn(1), 10);
    q->Check_EveryTime();
    q->Claim_BT[1]->click();
    EXPECT_EQ(coins(), 1000 + 200);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::questAccept(1)), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::RANK_TARGET), 1);
    EXPECT_FALSE(q->Claim_BT[1]->interactable);
    EXPECT_EQ(q->Claim_BT[1]->gameObject().getComponent<lp::Image>()->sprite, "claimed");
    // Again through the button, and straight through the operation: nothing more.
    q->Claim_BT[1]->click();
    // The call goes past the disabled button, so the method itself has to refuse a quest already
    // claimed.
    q->callMethod("BT_Claim_Accept", lp::Arg{1});
    EXPECT_EQ(coins(), 1200);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::RANK_TARGET), 1);
    // A quest in progress, or an index that is no quest, pays nothing either.
    q->callMethod("BT_Claim_Accept", lp::Arg{5});
    // With 17 quests for each of three train types the last index is 50, so 51 and -1 lie just
    // outside the lists and must be turned away before any lookup.
    q->callMethod("BT_Claim_Accept", lp::Arg{51});
    q->callMethod("BT_Claim_Accept", lp::Arg{-1});
    EXPECT_EQ(coins(), 1200);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::questAccept(5)), 0);
}

TEST_F(QuestTest, ClaimingTheLastWaitingQuestClearsTheNotices) {
    PlayerPrefs::SetInt(Keys::trainQuestHorn(1), 10);
    PlayerPrefs::SetInt(Keys::TOTAL_SPIN, 0);
    // The raised targets keep quests 1 and 2 in progress at a horn count of 10, so quest 0 is the
    // one quest waiting.
    q->progress_Max_Value[1] = q->progress_Max_Value[2] = 50;
    q->Check_EveryTime();
    run(kStep);
    EXPECT_TRUE(q->Notify_icon[1]->activeSelf());
    EXPECT_TRUE(q->Notify_icon[2]->activeSelf());
    EXPECT_FALSE(q->Notify_icon[0]->activeSelf()); // no free spins
    q->Claim_BT[0]->click();
    run(kStep);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::QUEST_NOTIFY), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::REMAIN_QUEST_CLAIM), 0);
    EXPECT_FALSE(q->Notify_icon[1]->activeSelf());
    EXPECT_FALSE(q->Notify_icon[2]->activeSelf());
    PlayerPrefs::SetInt(Keys::TOTAL_SPIN, 2);
    run(kStep);
    EXPECT_TRUE(q->Notify_icon[0]->activeSelf());
}

TEST_F(QuestTest, ReachingTheRankTargetOffersTheRankRewardOnce) {
    PlayerPrefs::SetInt(Keys::trainQuestHorn(1), 10);
    PlayerPrefs::SetInt(Keys::TOTAL_SPIN, 0);
    q->Check_EveryTime();
    q->Claim_BT[0]->click(); // 100 coins; one claim reaches rank 0's target of 1
    // The dialog opens about one second after the claim: it is still closed at 0.9 s and open at
    // 1.1 s.
    run(0.9f);
    EXPECT_FALSE(q->rankDialogOpen());
    run(0.2f);
    EXPECT_TRUE(q->rankDialogOpen());
    EXPECT_EQ(q->Rank_Target_TXT->text, "(1/1)");
    q->BT_Rank_Claim();
    q->BT_Rank_Claim(); // a second press while the reward is paid pays nothing
    // The sum is the start, quest 0's price and rank 0's reward, paid once in spite of two
    // presses.
    EXPECT_EQ(coins(), 1000 + 100 + 1000);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_SPIN), 1);
    run(2.1f);
    EXPECT_FALSE(q->rankDialogOpen());
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::RANK_NUMBER), 1);
    // The count of claims is not reset by a new rank: the same single claim now stands against
    // rank 1's target of 2.
    EXPECT_EQ(q->Rank_Target_TXT->text, "(1/2)");
    // Rank 1 (target 2) is not reached yet: its reward is not paid.
    q->BT_Rank_Claim();
    EXPECT_EQ(coins(), 2100);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::RANK_NUMBER), 1);
}

TEST_F(QuestTest, RankNineIsTheLast) {
    PlayerPrefs::SetInt(Keys::trainQuestHorn(1), 10);
    PlayerPrefs::SetInt(Keys::RANK_NUMBER, 9);
    // 40 claims are far above the highest target of 10, so it must be the rank, not the count,
    // that holds the dialog back.
    PlayerPrefs::SetInt(Keys::RANK_TARGET, 40);
    q->Check_EveryTime();
    q->Claim_BT[0]->click();
    run(1.5f);
    EXPECT_FALSE(q->rankDialogOpen());
    q->BT_Rank_Claim();
    run(2.1f);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::RANK_NUMBER), 9);
    EXPECT_EQ(coins(), 1000 + 100);
    // From rank 8 the dialog still comes: its claim leads to rank 9.
    PlayerPrefs::SetInt(Keys::RANK_NUMBER, 8);
    q->Claim_BT[1]->click();
    run(1.1f);
    EXPECT_TRUE(q->rankDialogOpen());
}

TEST_F(QuestTest, ClosingTheScreenPutsOffTheRankRewardToTheNextClaim) {
    // SetUp leaves these two unset; here they are needed to see the home panel hide on opening and
    // return on closing.
    q->Quest_Screen = engine.createObject("Quest_Screen", &q->gameObject());
    q->Home_Panel = engine.createObject("ShopPanel");
    PlayerPrefs::SetInt(Keys::trainQuestHorn(1), 10);
    q->BT_Open_Quests();
    EXPECT_FALSE(q->Home_Panel->activeSelf());
    q->Claim_BT[0]->click();
    // The screen closes in the same frame as the claim, inside the one-second wait, and this drops
    // the pending dialog.
    q->BT_Close_Quests();
    run(1.5f);
    EXPECT_FALSE(q->rankDialogOpen());
    EXPECT_TRUE(q->Home_Panel->activeSelf());
    q->BT_Open_Quests();
    // The rank has not moved on, so this second claim, now 2 against a target of 1, starts the
    // wait again and brings the reward that was put off.
    q->Claim_BT[1]->click();
    run(1.1f);
    EXPECT_TRUE(q->rankDialogOpen());
}
